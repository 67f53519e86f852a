#!/bin/sh
# The replay catches each fault planted: with a harmless reproducer planted it passes; with one added
# that reads past its input, the same run must fail, name the target and the file, and show the
# sanitizer's report, while the other target given still passes. A target that writes no seed, and a
# reproducer folder named after no target, must fail the replay too.
#   fuzz_replay_planted.sh <replay program>
set -eu
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
planted="$work/reproducers/kq_fuzzreplay_planted"
mkdir -p "$planted"
printf 'harmless' >"$planted/harmless"

if ! "$replay" "$work/reproducers" "$work/run" kq_fuzzreplay_planted kq_files_load >"$work/report" 2>&1; then
    cat "$work/report"
    echo "the replay failed on harmless reproducers"
    exit 1
fi
grep -q "kq_fuzzreplay_planted: passed" "$work/report" || { cat "$work/report"; echo "the planted target did not run"; exit 1; }

failed=0
# Runs the replay of the two targets, which must fail with each line given in its report.
expect() {
    title=$1
    shift
    missed=0
    if "$replay" "$work/reproducers" "$work/run" kq_fuzzreplay_planted kq_files_load >"$work/report" 2>&1; then
        echo "$title: the replay passed"
        missed=1
    fi
    for line in "$@"; do
        grep -qF -- "$line" "$work/report" || { echo "$title: missing from the replay's report: $line"; missed=1; }
    done
    [ $missed -eq 0 ] || { cat "$work/report"; failed=1; }
}

printf 'overrun' >"$planted/overrun"
expect "a reproducer that crashes" "kq_fuzzreplay_planted: FAILED" "$planted/overrun (7 bytes)" "heap-buffer-overflow" \
    "kq_files_load: passed" "2 targets replayed, 1 failed"
rm "$planted/overrun"

export KQ_FUZZREPLAY_NOSEED=1
expect "a target without seeds" "kq_fuzzreplay_planted: FAILED" "kq_fuzzreplay_planted: no seed written" \
    "kq_files_load: passed"
unset KQ_FUZZREPLAY_NOSEED

mkdir "$work/reproducers/kq_files_laod"
printf 'kept' >"$work/reproducers/kq_files_laod/kept"
expect "a misnamed reproducer folder" "$work/reproducers/kq_files_laod: named after no target" \
    "kq_fuzzreplay_planted: passed" "kq_files_load: passed" "2 targets replayed, 0 failed"
exit $failed
