#!/bin/sh
# A test program's run at the baseline (<program>.baseline, cmake/kq_sources.cmake): only its tests
# that compared frames with goldens, as its shards' GoogleTest reports mark them (the property
# "golden", tests/support/kq_goldenmark.h), wherever the comparison is reached from; no run at all
# where none did, and its report then gone, so that no earlier one is taken for it.
#   kq_goldenrun.sh <program> <report> <shard's report>...
set -eu
program=$1
report=$2
shift 2
for shard; do
    [ -f "$shard" ] || { echo "no report $shard: the program's shards run before its run at the baseline"; exit 1; }
done
filter=$(awk '
/<testcase / {
    name = $0; sub(/.* name="/, "", name); sub(/".*/, "", name)
    suite = $0; sub(/.* classname="/, "", suite); sub(/".*/, "", suite)
}
/<property name="golden" / && !((suite "." name) in marked) {
    marked[suite "." name]
    printf "%s%s", (count++ ? ":" : ""), suite "." name
}' "$@")
rm -f "$report"
if [ -z "$filter" ]; then
    echo "no test of $(basename "$program") compared a golden"
    exit 0
fi
exec "$program" --gtest_filter="$filter" --gtest_output="xml:$report"
