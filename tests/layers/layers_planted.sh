#!/bin/sh
# The layer checks catch each kind of fault: the small tree of tests/layers/planted is built with
# Ninja, and each check of .ci/layers, run on it as on the repository, must fail, name every fault
# planted for it and none of the files that break no rule.
#   layers_planted.sh <cmake> <ninja>
set -eu
cmake=$1
export NINJA="$2"
repository=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$repository/tests/layers/planted/." "$work"
mkdir "$work/.ci"
cp "$repository/.ci/layers" "$work/.ci/layers"
"$cmake" -S "$work" -B "$work/build" -G Ninja -DCMAKE_MAKE_PROGRAM="$NINJA" -DKQ_REPOSITORY="$repository" >/dev/null
"$cmake" --build "$work/build" >/dev/null

failed=0
# Runs one check, which must fail; its report must hold each line of "found", and none of its lines
# may blame a file or library of "clean" (its first word after "layers: ").
expect() {
    title=$1 found=$2 clean=$3
    shift 3
    if "$@" >"$work/report" 2>&1; then
        echo "$title: passed"
        failed=1
    fi
    echo "$found" | while IFS= read -r line; do
        grep -qF -- "$line" "$work/report" || { echo "$title: missed \"$line\""; echo missed >>"$work/missed"; }
    done
    for name in $clean; do
        ! sed -n 's/^layers: \([^ ]*\).*/\1/p' "$work/report" | grep -qF -- "$name" ||
            { echo "$title: blamed $name"; echo blamed >>"$work/missed"; }
    done
    [ ! -e "$work/missed" ] || { failed=1; rm "$work/missed"; sed 's/^/    /' "$work/report"; }
}

clean="platform/os engine/core/clock engine/core/call engine/level/actor engine/toolkit/window engine/editor/editor
    framework/screen framework/beside framework/upward game/game game/main driver/video"
expect "the includes as written" "\
engine/core/angled.cpp (runtime) includes engine/level/actor.h (level)
engine/core/relative.cpp (runtime) includes engine/level/actor.h (level)
engine/core/dotted.cpp (runtime) includes engine/level/actor.h (level)
engine/core/macro.cpp (runtime) includes KQ_ACTOR_HEADER, not a name written out
framework/console.cpp (framework) includes platform/os.h (platform) past the engine and the driver" \
    "$clean" "$work/.ci/layers"
expect "the compiler's dependencies" "\
engine/core/angled.cpp.o (runtime) was compiled from engine/level/actor.h (level)
engine/core/relative.cpp.o (runtime) was compiled from engine/level/actor.h (level)
engine/core/dotted.cpp.o (runtime) was compiled from engine/level/actor.h (level)
engine/core/macro.cpp.o (runtime) was compiled from engine/level/actor.h (level)" \
    "$clean framework/console" "$work/.ci/layers" --deps "$work/build"
expect "the symbols" "\
kq_runtime needs what kq_level, not below it, defines:
kq_actor_count()
kq_framework needs what kq_toolkit, not below it, defines:
kq_window_count()
kq_framework needs what kq_game, not below it, defines:
kq_game_score()" \
    "kq_platform kq_level kq_toolkit kq_tools kq_game" \
    "$work/.ci/layers" --symbols "$work"/build/libkq_*.a
expect "the symbols of a library left out" "layers: no library of the game layer given" "" \
    "$work/.ci/layers" --symbols "$work"/build/libkq_[!g]*.a
exit $failed
