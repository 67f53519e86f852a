#!/bin/sh
# The engine desktop in its window under a virtual X server (Debian's xvfb), driven by real X input
# events (xdotool's XTEST): the desk shown on its first 1024 x 768 screen, the window made 640 x 480
# and the desk following it, a level made, a light placed, the level saved through the selector
# (its name typed as the selector opens, with no click on its line, and Enter pressed) and the
# desktop left; a second run loads the level and shows the light; a third draws a box in the paint
# program, closes the window there (the quit question comes at once, naming the picture;
# cancelled) and saves the picture; a fourth types a file name holding an H (the keyboard is the
# desk's: no Home Menu ends the session), closes the window over a level changed since (the quit
# question names it; cancelled), closes that level (asked first), and opens a damaged level, a
# damaged picture in the paint program and a damaged sound in the sound editor, the paint
# program's and the sound editor's Load asking first over their unsaved work, each failure shown
# by the console; a fifth imports an OBJ crate over a new level (seen framed), cycles the views (no
# stale gutter), draws a box in a palette colour and reads the picture back.
# The frame shown after each phase is compared with its golden (KQ_UPDATE_GOLDEN=1 writes them) and kept in the frames
# folder. Exits 77, which CTest counts as skipped, with a line "skipped: <reason>", where Xvfb or
# xdotool is missing.
#   run_xvfb.sh <kqdesktop> <fixtures folder> <frames folder>
set -eu
program=$1
fixtures=$2
frames=$3
mkdir -p "$frames"
for tool in Xvfb xauth xdotool python3; do
    command -v $tool >/dev/null 2>&1 || { echo "skipped: $tool not found: the desktop's window is not tested"; exit 77; }
done
export SDL_AUDIODRIVER=dummy
# As for the game's window test: the X libraries' blocks are beyond LeakSanitizer's reach.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
# What a window manager sends when its close box is clicked (xdotool has no such command).
cat >"$work/close.py" <<'CLOSE'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
display = x11.XOpenDisplay(None)
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, int(sys.argv[1]), 0, 0, ctypes.byref(event))
x11.XFlush(display)
CLOSE
# Whether a frame shows the desk's menu bar (its blue at the bar's middle, top row): the start-up
# picture before it holds still for a time, not a number of frames, so that a run on a busy machine
# stands still on it long enough to look ready.
cat >"$work/deskshown.py" <<'DESK'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
width = struct.unpack(">I", data[16:20])[0]
idat, pos = b"", 8
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IDAT":
        idat += data[pos + 8:pos + 8 + length]
    pos += 12 + length
raw, stride = zlib.decompress(idat), width * 3  # 8-bit RGB rows, each after its filter byte
previous = bytearray(stride)
for row in range(4):
    kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
    for i in range(stride):
        a, b, c = (line[i - 3] if i >= 3 else 0), previous[i], (previous[i - 3] if i >= 3 else 0)
        if kind == 4:
            p = a + b - c
            a = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
        line[i] = (line[i] + (0, a, b, (a + b) // 2, a)[kind]) & 255
    previous = line
x = 300 * 3
sys.exit(0 if tuple(previous[x:x + 3]) == (40, 76, 168) else 1)
DESK
cat >"$work/session.sh" <<'SESSION'
set -eu
program=$1
work=$2
failed=0
# Every presented frame is written, frame<n>.png, n counting the frames; the waits follow them, so
# that a step takes as long as the desktop needs to answer it, on a fast machine as on a busy one.
# The newest frame written (a whole file: the sink renames it into place) and its number, found
# without a process started, since the waits look for them often.
findnewest() {
    newest=
    for path in "$work"/frames/frame*.png; do [ ! -e "$path" ] || newest=${path##*/}; done
    number=${newest#frame}
    number=${number%.png}
    while [ "${number#0}" != "$number" ]; do number=${number#0}; done
    number=${number:-0}
}
# Until n more frames have been shown, the desktop having looked at the input meanwhile, or it has
# ended. A long step (an import, a save) holds the frames back: a minute at most.
waitframes() {
    findnewest
    until=$((number + $1))
    waited=0
    while findnewest; [ "$number" -lt $until ]; do
        kill -0 "$desktop" 2>/dev/null || return 0
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -lt 1200 ] || { echo "the desktop showed no new frame"; cat "$work/out.txt"; exit 1; }
    done
}
# One desktop run in the background (on a screen of KQ_SCREEN's size where one is given), its
# window found.
start() {
    rm -rf "$work/frames"
    mkdir "$work/frames"
    KQ_FRAMEDIR="$work/frames" "$program" "$work/home" >"$work/out.txt" 2>&1 &
    desktop=$!
    window=$(xdotool search --sync --onlyvisible --name '^kqdesktop$' | head -1)
    # Ready once the desk stands still, its menu bar shown: a click on the start-up picture is lost.
    waited=0
    while settle; ! python3 "$work/deskshown.py" "$work/frames/$newest"; do
        sleep 0.2
        waited=$((waited + 1))
        [ $waited -lt 300 ] || { echo "the desktop showed no desk"; cat "$work/out.txt"; exit 1; }
    done
}
# Until the screen stands still, the desktop waiting for the user: the newest frame and one shown
# some frames later hold the same pixels (the sink writes the same file for the same pixels).
settle() {
    tries=0
    while [ $tries -lt 200 ]; do
        # The older frames go, so that the folder stays small.
        ls "$work/frames" | grep '\.png$' | head -n -2 | sed "s#^#$work/frames/#" | xargs -r rm -f
        findnewest
        before=$newest
        waitframes 6
        cmp -s "$work/frames/$before" "$work/frames/$newest" && return 0
        tries=$((tries + 1))
    done
}
# A press of a mouse button as a hand makes it: held over frames the desktop shows, even on a busy
# machine where the sanitized desktop draws slowly (the desk reads the buttons once a frame) and
# where the X server passes the events on late.
press() {
    xdotool mousemove --window "$window" "$2" "$3"
    waitframes 2
    xdotool mousedown "$1"
    sleep 0.1
    waitframes 3
    xdotool mouseup "$1"
    sleep 0.1
    waitframes 3
}
click() { press 1 "$1" "$2"; }
rightclick() { press 3 "$1" "$2"; }
menu() { click "$1" 5; click "$(($1 + 15))" "$((33 + 12 * $2))"; }
# Typed into the line that has the keys, then Enter.
typename() {
    xdotool type --delay 80 "$1"
    xdotool key --delay 100 Return
    settle
}
# Typed into the line under the pointer, then Enter.
typeline() {
    click "$1" "$2"
    typename "$3"
}
# The newest frame, kept under a name.
lastframe() {
    findnewest
    cp "$work/frames/$newest" "$frames/$1.png"
}
# The frame shown now against its golden: the same pixels give the same file from the same sink.
keep() {
    settle
    lastframe "$1"
    if [ -n "${KQ_UPDATE_GOLDEN:-}" ]; then
        cp "$frames/$1.png" "$fixtures/editor/kqdesktop_$1.png"
    elif ! cmp -s "$frames/$1.png" "$fixtures/editor/kqdesktop_$1.png"; then
        echo "the frame shown after '$1' differs from its golden (kept in $frames)"
        failed=1
    fi
}
# File "Exit" and its question answered "Ok": the run ends with status 0 within seconds.
leave() {
    menu 32 23
    click 50 306
    waited=0
    while kill -0 "$desktop" 2>/dev/null; do
        sleep 0.5
        waited=$((waited + 1))
        [ $waited -lt 40 ] || { kill "$desktop"; lastframe stuck; echo "the desktop did not leave (its frame kept in $frames)"; cat "$work/out.txt"; exit 1; }
    done
    wait "$desktop" || { echo "the desktop ended with status $?"; cat "$work/out.txt"; exit 1; }
    # Its window gone too, so that the next run's search finds that run's own.
    waited=0
    while xdotool search --onlyvisible --name '^kqdesktop$' >/dev/null 2>&1; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 100 ] || { echo "the desktop's window stayed"; exit 1; }
    done
}
# The frame shown once it has settled, against its golden: a step that runs long under the
# sanitizers (an import) is looked at again until it matches, or a minute has passed.
keepsettled() {
    tries=0
    while [ $tries -lt 30 ]; do
        settle
        lastframe "$1"
        [ -z "${KQ_UPDATE_GOLDEN:-}" ] || break
        ! cmp -s "$frames/$1.png" "$fixtures/editor/kqdesktop_$1.png" || break
        sleep 1
        tries=$((tries + 1))
    done
    keep "$1"
}
# Until the desktop has written the file: a save packs the picture first, slowly under the sanitizers.
waitfile() {
    waited=0
    until [ -s "$work/home/kestrune/$1" ]; do
        sleep 0.5
        waited=$((waited + 1))
        [ $waited -lt 120 ] || { echo "$1 was not written"; ls -R "$work/home"; exit 1; }
    done
    settle
}
# A click, then the screen left to stand still.
calmclick() { click "$1" "$2"; settle; }
file=32 edit=91 tools=327

start
keep desk1024                               # the first screen, the window's size
xdotool windowsize "$window" 640 480        # the desk follows the window
keep desk640
menu $file 0                                # "New base"
click $edit 5; click 106 57; click 209 60   # Edit, "Light", "Insert": its property window
keep light
click 614 167                               # the property window closed
menu $file 5                                # "Save as base": the selector
xdotool type --delay 80 lit.bse             # typed as it opens, no click on its line
keep typedname                              # the name in its line
xdotool key Return
settle
leave
[ -s "$work/home/kestrune/lit.bse" ] || { echo "the level was not saved"; ls -R "$work/home"; exit 1; }
grep -q "Base saved: lit.bse" "$work/out.txt" || { echo "no console line for the save"; cat "$work/out.txt"; exit 1; }

export KQ_SCREEN=640x480                     # from here on the window opens at that size
start
menu $file 2                                # "Load base"
typeline 100 437 lit.bse
keep loaded
leave

start
menu $tools 6                               # "Quill" on a new picture
click 20 238                                # "Draw box"
click 100 120; click 220 200                # two corners
xdotool key Escape
settle
keep painted
python3 "$work/close.py" "$window"          # the window's close box, inside the paint program
keep quillclose                             # answered at once, naming the picture
click 558 306                               # "Cancel": the painting goes on
kill -0 "$desktop" 2>/dev/null || { echo "closing the window ended the paint program unasked"; cat "$work/out.txt"; exit 1; }
click 46 114                                # "Save": the selector
typeline 100 437 box.qlx
click 200 223                               # the crunch level: the default
click 20 62                                 # "Quit", and its question
click 50 306
settle
leave
[ -s "$work/home/kestrune/box.qlx" ] || { echo "the picture was not saved"; ls -R "$work/home"; exit 1; }

start
menu $file 0                                # "New base"
menu $file 5                                # "Save as base": a name with an H in it
typeline 100 437 shapes.bse
xdotool key h                               # and at the desk itself
keep typedh                                 # the desk, no Home Menu over it
kill -0 "$desktop" 2>/dev/null || { echo "the desktop ended on an H typed"; cat "$work/out.txt"; exit 1; }
[ -s "$work/home/kestrune/shapes.bse" ] || { echo "the level typed with an H was not saved"; ls -R "$work/home"; exit 1; }
click $edit 5; click 106 57; click 209 60   # a light inserted: the level changed since its save
click 614 167
python3 "$work/close.py" "$window"          # the window's close box
keep closing                                # the quit question, naming the level
click 558 306                               # "Cancel": the session goes on
kill -0 "$desktop" 2>/dev/null || { echo "closing the window ended the desktop unasked"; cat "$work/out.txt"; exit 1; }
menu $file 9                                # "Close base" over the changed level
keep closebase                              # asks before the work is lost
click 50 306                                # "Ok": discarded
menu $tools 1                               # "Console": cleared, so that the build's date and
click 36 427                                # time printed at the start stay out of the frame
click 576 427
printf 'not a level at all' >"$work/home/kestrune/damaged.bse"
printf 'not a picture at all' >"$work/home/kestrune/damaged.qlx"
printf 'not a sound at all' >"$work/home/kestrune/damaged.snd"
menu $file 2                                # "Load base": the damaged level
typeline 100 437 damaged.bse
keep damaged                                # the console window with the loader's lines
click 576 427                               # the console's "Close"
menu $tools 6                               # "Quill", "Load" over its new picture: asked first
click 20 114
keep quillload                              # the question, naming the picture
click 50 306                                # "Ok": the selector, and the damaged picture
typeline 100 437 damaged.qlx
keep damagedpicture                         # shown over the paint program
click 576 427
click 20 62; click 50 306                   # "Quit", and its question
menu $tools 12                              # "Sound editor", "Load" over its new sound: asked first
click 170 405
keep soundload                              # the question, naming the sound
click 50 306                                # "Ok": the selector, and the damaged sound
typeline 100 437 damaged.snd
keep damagedsound                           # shown over the sound editor
click 576 427
click 581 67; click 50 306                  # its close box, and its question
leave
# What the run printed is all there once it has ended.
grep -q "Level not saved: shapes.bse" "$work/out.txt" || { echo "the quit question named no level"; cat "$work/out.txt"; exit 1; }
for kind in Level Picture Sound; do
    grep -q "$kind not loaded: damaged" "$work/out.txt" || { echo "no console line for the damaged $kind"; cat "$work/out.txt"; exit 1; }
    [ $kind = Level ] || grep -qx "$kind not saved" "$work/out.txt" || { echo "the $kind's Load asked nothing"; cat "$work/out.txt"; exit 1; }
done

view=218 scene=278

# A crate two units wide, its faces quads under an "o" line, imported while a level is open: it
# shows over the level, framed in the four views. The views cycled through the whole screen and
# back, nothing of that view stays in the gutter beside the desktop's window.
mkdir -p "$work/home/kestrune"
cat >"$work/home/kestrune/crate.obj" <<'OBJ'
o Crate
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
f 1 4 3 2
f 5 6 7 8
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
OBJ
start
menu $file 0; settle                        # "New base"
menu $scene 4; settle                       # "Import": the selector
typeline 100 437 crate.obj
keepsettled imported
for cycle in 1 2 3; do menu $view 9; settle; done # "Change view": one view, the whole screen, four again
keep viewcycle

# Then a colour picked from the paint program's palette draws (the new picture's palette has no
# alpha); the picture saved, then read back into a new run of the program, shows the box, and its
# palette bar the colours of a new picture, not black.
menu $tools 6; settle                       # "Quill" on a new picture
calmclick 373 451                           # the palette's red, entry 224
calmclick 20 244                            # "Draw box"
click 100 120; click 220 200                # two corners
rightclick 300 300                          # the tool ends
keep palettebox
calmclick 46 114                            # "Save": the selector
typeline 100 437 red.qlx
calmclick 200 223                           # the crunch level: the default
waitfile red.qlx
calmclick 20 62; calmclick 50 306           # "Quit", and its question
menu $tools 6; settle                       # the program again
calmclick 20 114                            # "Load", over the new picture
calmclick 50 306                            # "Ok": the selector
typeline 100 437 red.qlx
keep readback
calmclick 20 62; calmclick 50 306
leave
exit $failed
SESSION
. "$(dirname "$0")/../../support/kq_ownx.sh"
ownx_run 1024x768x24 env fixtures="$fixtures" frames="$frames" sh "$work/session.sh" "$program" "$work"
echo "the desktop made, saved (its name typed into a freshly opened selector) and loaded a level with a light in its window, saved a painted picture, answered a close inside the paint program, kept its session through a typed H, asked before closing a changed level and before loading over the paint program's and sound editor's work, and showed a damaged level's, picture's and sound's failures"
# Goldens written were not compared: reported skipped, never passed.
if [ -n "${KQ_UPDATE_GOLDEN:-}" ]; then
    echo "skipped: wrote $fixtures/editor/kqdesktop_*.png"
    exit 77
fi
