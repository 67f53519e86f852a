# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run tools test bench fuzz clean

# Both first install what the machine lacks (quietly, only what is missing).
# Optimised with debug information; a window when a display is present, KQ_HEADLESS=1 for none.
# A headless run (asked for, or without a display) given no input script plays the one that presses
# power after the first menu frames, so that it ends by itself.
KQ_RUNHEADLESS = $(or $(filter-out 0,$(KQ_HEADLESS)),$(if $(DISPLAY)$(WAYLAND_DISPLAY),,1))
KQ_RUNINPUT = $(or $(KQ_INPUT),$(if $(KQ_RUNHEADLESS),tests/fixtures/game/headless_run.txt))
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
