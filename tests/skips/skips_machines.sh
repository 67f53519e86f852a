#!/bin/sh
# The processor tiers' skips end to end as on another machine: the tests of the wider tiers (named
# after their tier, tests/support/kq_hostcpu.h) of the programs given run through CTest as CI runs
# them, with KQ_CPUINFO naming the machine's flags (a file in /proc/cpuinfo's form, which the
# processor's detection reads, platform/hostcpu.h), beside a planted skip no x86-64 machine makes.
# .ci/skips, reading the same file, must accept every skip but the planted one, which must fail CI;
# and the tests skipped must be exactly those the file's line "# must skip: <filter>" names (a
# GoogleTest filter without exclusions). A machine this processor cannot stand in for, having fewer
# flags, is skipped with the reason its tiers' skips give.
#   skips_machines.sh <ctest> <cpuinfo> <test program>...
set -eu
ctest=$1
cpuinfo=$(realpath "$2")
shift 2
repository=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The flags the programs find: the machine's, less those a KQ_CPUINFO of the whole run lacks.
detected=$cpuinfo
if [ -n "${KQ_CPUINFO:-}" ]; then
    detected="$work/cpuinfo"
    awk -F: '$1 !~ /^flags[[:space:]]*$/ { if (NR != FNR) print; next }
             NR == FNR { n = split($2, flags, " "); for (i = 1; i <= n; i++) held[flags[i]]; next }
             { line = $1 ":"; n = split($2, flags, " ")
               for (i = 1; i <= n; i++) if (flags[i] in held) line = line " " flags[i]
               print line }' "$KQ_CPUINFO" "$cpuinfo" >"$detected"
fi

for program; do
    name=$(basename "$program")
    echo "add_test($name \"$program\" \"--gtest_filter=*Avx2*:*Avx512*\" \"--gtest_output=xml:$work/$name.xml\")"
    echo "set_tests_properties($name PROPERTIES SKIP_RETURN_CODE 77)"
done >"$work/CTestTestfile.cmake"
cat >>"$work/CTestTestfile.cmake" <<'EOF'
add_test(planted sh -c "echo 'skipped: the processor lacks one of the flags sse2'; exit 77")
set_tests_properties(planted PROPERTIES SKIP_RETURN_CODE 77)
EOF
if ! KQ_CPUINFO=$detected "$ctest" --test-dir "$work" --output-junit "$work/ctest.xml" >"$work/ctest.log" 2>&1; then
    cat "$work/ctest.log"
    echo "the tiers' tests failed"
    exit 1
fi

# .ci/skips in CI with the flags of a file: its verdicts, "<test>: <reason> (<mark>)" a line, into
# the file given, and its status.
verdicts() {
    status=0
    CI=true KQ_CPUINFO=$1 "$repository/.ci/skips" "$work/ctest.xml" >"$work/skips" || status=$?
    sed -n 's/^  //p' "$work/skips" >"$2"
    return $status
}
if verdicts "$cpuinfo" "$work/verdicts"; then
    cat "$work/skips"
    echo "CI passed over the planted skip"
    exit 1
fi
planted="planted: the processor lacks one of the flags sse2 (not expected on CI's machine)"
grep -qxF "$planted" "$work/verdicts" || { cat "$work/skips"; echo "the planted skip was not refused"; exit 1; }

# A skip the machine's flags do not hold came from this processor, where it lacks one of the flags
# named: this processor cannot stand in for that machine.
if grep -v "^planted: " "$work/verdicts" | grep -q "(not expected on CI's machine)$"; then
    verdicts "${KQ_CPUINFO:-/proc/cpuinfo}" "$work/here" || true
    lacking=$(grep -v "^planted: " "$work/here" | sed -n 's/.*: \(the processor lacks one of the flags [a-z0-9_ ]*\) (expected)$/\1/p' | head -1)
    if [ -n "$lacking" ]; then
        echo "skipped: $lacking"
        exit 77
    fi
    cat "$work/skips"
    echo "a tier skipped where the machine has its flags"
    exit 1
fi

# Every tier test that reported, and those skipped (the test program's entry left out of its name).
cat "$work"/test_*.xml 2>/dev/null | sed -n 's/.*<testcase name="\([^"]*\)".* classname="\([^"]*\)".*/\2.\1/p' |
    sort >"$work/tests"
[ -s "$work/tests" ] || { cat "$work/ctest.log"; echo "no test of a wider tier ran"; exit 1; }
grep -v "^planted: " "$work/verdicts" | sed 's/^[^ ]* \([^:]*\): .*/\1/' | sort >"$work/skipped"
filter=$(sed -n 's/^# must skip:[[:space:]]*//p' "$cpuinfo")
while read -r test; do
    (
        IFS=:
        for pattern in $filter; do
            case $test in $pattern) echo "$test"; exit ;; esac
        done
    )
done <"$work/tests" >"$work/expected"
if ! cmp -s "$work/expected" "$work/skipped"; then
    echo "the tests skipped on $(basename "$cpuinfo") differ from those that must skip there (< must, > did):"
    diff "$work/expected" "$work/skipped" || true
    exit 1
fi
echo "$(basename "$cpuinfo"): $(wc -l <"$work/tests") tests of the wider tiers, $(wc -l <"$work/skipped") skipped as the machine must, the planted skip refused"
