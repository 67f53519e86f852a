# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run tools test bench fuzz clean

# Both first install what the machine lacks (quietly, only what is missing).
# Optimised with debug information; a window when a display is present, KQ_HEADLESS=1 for none.
# A headless run given no input script plays the one that presses power after the first menu frames.
KQ_RUNINPUT = $(or $(KQ_INPUT),$(if $(filter-out 0,$(KQ_HEADLESS)),tests/fixtures/game/headless_run.txt))
run:
	.ci/deps test
	cmake --preset run >/dev/null
	cmake --build --preset run -j $(JOBS) --target velmora
	$(if $(KQ_RUNINPUT),KQ_INPUT=$(KQ_RUNINPUT)) ./build/run/bin/velmora

# Every program of the README's Tools list, optimised as `make run` builds them, into build/run/bin/.
KQ_TOOLS = kqpack kqheader kqresource kqdesktop datagen
tools:
	.ci/deps test
	cmake --preset run >/dev/null
	cmake --build --preset run -j $(JOBS) --target velmora $(KQ_TOOLS)

# The test build's configure, build and test phases, each timed.
test:
	.ci/deps test
	.ci/phases $(JOBS)

bench:
	.ci/deps bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)

fuzz:
	.ci/deps fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
