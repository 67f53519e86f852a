#!/bin/sh
# Tests cannot slip out of CI's run: the small tree of tests/skips/planted is built and run with
# CTest as the repository's tests are, and each fault planted there must show. A golden test
# reached through a fixture runs again at the baseline, and fails there where its frame differs,
# while a test comparing no golden does not run again; the shard in which one test skips beside one
# that passes is reported passed, not skipped; and .ci/skips fails CI on the skip no machine may make,
# the GoogleTest DISABLED_ test and the CTest entry marked DISABLED, naming these and nothing else.
#   skips_planted.sh <cmake> <ctest> <ninja>
set -eu
cmake=$1
ctest=$2
ninja=$3
repository=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build="$work/build"
if ! { "$cmake" -S "$repository/tests/skips/planted" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" \
           -DKQ_REPOSITORY="$repository" && "$cmake" --build "$build"; } >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "the planted tree did not build"
    exit 1
fi
# The golden, drawn as the wider paths draw it.
KQ_UPDATE_GOLDEN=1 "$build/test_planted" --gtest_filter='PlantedFrames.*' >/dev/null || [ $? -eq 77 ]

failed=0
fail() { echo "$1"; failed=1; }
# Each entry's status in CTest's report.
status() { sed -n "s/.*<testcase name=\"$1\" .*status=\"\([a-z]*\)\".*/\1/p" "$build/testresults/ctest.xml"; }

# Where the baseline draws the golden's frame otherwise, the shard's run at the baseline fails, on
# the golden test alone.
PLANTED_BASELINE_STRAYS=1 KQ_GOLDENS_AT_BASELINE=1 "$ctest" --test-dir "$build" --output-junit "$build/testresults/ctest.xml" >"$work/ctest.log" 2>&1 || true
[ "$(status 'test_planted\.1of1')" = fail ] || fail "the run at the baseline did not fail on the golden reached through its fixture"
sed -n '/<testcase name="test_planted\.1of1"/,/<\/testcase>/p' "$build/testresults/ctest.xml" |
    sed -n '/again with every processor path at the baseline/,$p' >"$work/baseline"
grep -q "PlantedFrames.ComparesItsFrameWithItsGolden" "$work/baseline" ||
    fail "the run at the baseline does not name the golden test reached through its fixture"
! grep -q "Planted\.Passes" "$work/baseline" || fail "the run at the baseline ran a test that compares no golden"

# Where it draws the same, the shard in which one test skips beside one that passes is reported
# passed, and .ci/skips lists the three planted faults, nothing else, and fails CI.
KQ_GOLDENS_AT_BASELINE=1 "$ctest" --test-dir "$build" --output-junit "$build/testresults/ctest.xml" >>"$work/ctest.log" 2>&1 || true
[ "$(status 'test_planted\.1of1')" = run ] || fail "the shard with a skip beside a pass is not reported passed"
CI=true "$repository/.ci/skips" "$build/testresults/ctest.xml" >"$work/skips" && fail "CI passed over the planted faults"
cat >"$work/planted" <<'EOF'
  planted_disabled: disabled (a test disabled checks nothing)
  test_planted.1of1 Planted.DISABLED_IsForgotten: disabled (a test disabled checks nothing)
  test_planted.1of1 Planted.SkipsWhereCIRunsEverything: the planted reason (not expected on CI's machine)
EOF
grep '^  ' "$work/skips" | diff "$work/planted" - >"$work/listed" ||
    fail ".ci/skips listed other than the planted faults (< planted, > listed): $(cat "$work/listed")"
[ $failed -eq 0 ] || { cat "$work/ctest.log" "$work/baseline" "$work/skips"; exit 1; }
echo "each planted fault shows: the golden reached through its fixture failed at the baseline, the shard with a skip passed, and CI failed on the skip and both tests disabled"
