#!/bin/sh
# The libraries call downward only, also where a low header declares what a higher library defines
# (which the include check cannot see): no function or object a library needs is defined by a library
# above it. The libraries are given from the lowest up.
#   layers_symbols.sh <library> <library> ...
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for low in "$@"; do
    shift
    nm -C -u "$low" | sed 's/^ *U //' | sort -u > "$work/needed"
    [ -s "$work/needed" ] || { echo "no symbols read from $low"; exit 1; }
    for high in "$@"; do
        nm -C --defined-only "$high" | awk '$2 ~ /^[TDBRVW]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u > "$work/defined"
        found=$(comm -12 "$work/needed" "$work/defined")
        if [ -n "$found" ]; then
            echo "$(basename "$low") needs what $(basename "$high") above it defines:"
            echo "$found" | head -20
            failed=1
        fi
    done
done
exit $failed
