#!/bin/sh
# The game program carries no tool: none of the functions the tools library defines is linked into it.
#   velmora_notools.sh <velmora> <tools library>
set -eu
defined() { nm --defined-only -C "$1" 2>/dev/null | awk '$2 == "T" { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u; }
tools=$(mktemp)
trap 'rm -f "$tools"' EXIT
defined "$2" > "$tools"
[ -s "$tools" ] || { echo "no functions read from $2"; exit 1; }
found=$(defined "$1" | comm -12 - "$tools")
if [ -n "$found" ]; then
    echo "$1 carries tool functions:"
    echo "$found" | head -20
    exit 1
fi
