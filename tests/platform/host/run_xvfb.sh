#!/bin/sh
# The desktop window's tests under a virtual X server (Debian's xvfb), then the program itself:
# it opens its window, starts the game and ends by the console's power button; on a disc without
# its data it shows the line it ends with in a message box, which a person closes, unless it runs
# headless. Exits 77, which CTest counts as skipped, with a line "skipped: <reason>", where Xvfb or
# xdotool is missing; the window's tests write their GoogleTest report, which lists those skipped
# (.ci/skips reads it).
#   run_xvfb.sh <test_platform_host> <velmora> <report>
set -eu
tests=$1
program=$2
report=$3
rm -f "$report"
for tool in Xvfb xauth xdotool; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "skipped: $tool not found (Debian's xvfb, xauth, xdotool)"
        exit 77
    fi
done
export SDL_AUDIODRIVER=dummy
# The X libraries SDL loads and unloads at run time leave blocks LeakSanitizer cannot trace back
# (no module to suppress by name): leaks are checked by the headless runs of the same code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
. "$(dirname "$0")/../../support/kq_ownx.sh"
# Wider than 4:3, so that full screen shows bars beside the picture.
screen=1920x1200x24

ownx_run "$screen" "$tests" --gtest_filter='HostWindow*' --gtest_output="xml:$report"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "240 power" >"$work/input"
mkdir "$work/frames"
ownx_run "$screen" env KQ_INPUT="$work/input" KQ_FRAMEDIR="$work/frames" "$program" >"$work/out"
grep -q "^Kestrune Kq 3d game engine" "$work/out" || { echo "the program did not start"; cat "$work/out"; exit 1; }
shown=$(ls "$work/frames" | wc -l)
# The game's start-up screens go on until the power button.
[ "$shown" -ge 3 ] || { echo "the program showed $shown frames"; exit 1; }
echo "the program showed $shown frames and ended by the power button"

# A disc without the game's pack: the program ends with status 2 and its one line on standard error,
# in a window's run shown in a message box too (found by its title among the top windows, closed
# with Return) and in a headless run not at all. SDL draws the box with the X server's core fonts:
# without them (Debian's xfonts-base) the program says that no box could be shown.
mkdir "$work/nodata" "$work/flash"
line="cannot use the game data in $work/nodata (KQ_DISC): Pelvora.dat is missing"
if [ -e /usr/share/fonts/X11/misc/fonts.dir ]; then
    boxed="box status 2"
else
    echo "no X core fonts (Debian's xfonts-base): the window's run is expected to say it shows no box"
    boxed="status 2"
fi
export program work
# nodata_run <what> <how it should end> <KQ_HEADLESS>
nodata_run() {
    KQ_HEADLESS=$3
    export KQ_HEADLESS
    ownx_run "$screen" sh -c '
        KQ_DISC="$work/nodata" KQ_FLASH="$work/flash" timeout 120 "$program" >/dev/null 2>"$work/errors" &
        pid=$!
        box=
        while [ -z "$box" ] && kill -0 $pid 2>/dev/null; do
            sleep 0.2
            for window in $(xdotool search --maxdepth 1 "" 2>/dev/null); do
                [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "velmora cannot start" ] && box=$window
            done
        done
        [ -z "$box" ] || xdotool windowfocus --sync "$box" key Return
        status=0
        wait $pid || status=$?
        echo "${box:+box }status $status" >"$work/ended"'
    grep -qxF "$line" "$work/errors" || { echo "$1: the line is missing"; cat "$work/errors"; exit 1; }
    [ "$(cat "$work/ended")" = "$2" ] || { echo "$1: ended with $(cat "$work/ended"), not $2"; cat "$work/errors"; exit 1; }
}
nodata_run "in a window" "$boxed" 0
[ "$boxed" != "status 2" ] || grep -q "^no message box (" "$work/errors" || { echo "no word of the missing box"; exit 1; }
nodata_run "headless" "status 2" 1
echo "without its data the program ended with status 2, its line shown in a box only in a window"
