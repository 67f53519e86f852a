#!/bin/sh
# The desktop window's tests under a virtual X server (Debian's xvfb), then the program itself:
# it opens its window, starts the game and ends by the console's power button. Exits 77,
# which CTest counts as skipped, with a line "skipped: <reason>", where Xvfb is missing.
#   run_xvfb.sh <test_platform_host> <velmora>
set -eu
tests=$1
program=$2
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "skipped: xvfb-run not found (Debian's xvfb): the window is not tested"
    exit 77
fi
export SDL_AUDIODRIVER=dummy
# The X libraries SDL loads and unloads at run time leave blocks LeakSanitizer cannot trace back
# (no module to suppress by name): leaks are checked by the headless runs of the same code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Wider than 4:3, so that full screen shows bars beside the picture.
screen="-screen 0 1920x1200x24"

xvfb-run -a -s "$screen" "$tests" --gtest_filter='HostWindow*'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "240 power" >"$work/input"
mkdir "$work/frames"
KQ_INPUT="$work/input" KQ_FRAMEDIR="$work/frames" xvfb-run -a -s "$screen" "$program" >"$work/out"
grep -q "^Kestrune Kq 3d game engine" "$work/out" || { echo "the program did not start"; cat "$work/out"; exit 1; }
shown=$(ls "$work/frames" | wc -l)
# The game's start-up screens go on until the power button.
[ "$shown" -ge 3 ] || { echo "the program showed $shown frames"; exit 1; }
echo "the program showed $shown frames and ended by the power button"
