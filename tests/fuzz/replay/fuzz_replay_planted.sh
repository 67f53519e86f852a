#!/bin/sh
# The replay catches a reproducer that crashes its target: with a harmless reproducer planted it
# passes; with one added that reads past its input, the same run must fail, name the target and the
# file, and show the sanitizer's report, while the other target given still passes.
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

printf 'overrun' >"$planted/overrun"
if "$replay" "$work/reproducers" "$work/run" kq_fuzzreplay_planted kq_files_load >"$work/report" 2>&1; then
    cat "$work/report"
    echo "the replay passed over a reproducer that crashes"
    exit 1
fi
failed=0
for line in "kq_fuzzreplay_planted: FAILED" "$planted/overrun (7 bytes)" "heap-buffer-overflow" \
            "kq_files_load: passed" "2 targets replayed, 1 failed"; do
    grep -qF -- "$line" "$work/report" || { echo "missing from the replay's report: $line"; failed=1; }
done
[ $failed -eq 0 ] || cat "$work/report"
exit $failed
