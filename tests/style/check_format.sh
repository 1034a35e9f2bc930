#!/usr/bin/env bash
# Fails on any deviation from the root .clang-format in the C and C++ sources of src/,
# tests/ and bench/, naming each file and the first lines that differ. The style is the
# one Debian 12's clang-format (14) gives; another major version formats some constructs
# differently, so it is refused rather than trusted.
#   check_format.sh <source root> <clang-format>
set -uo pipefail
ROOT=$1
CLANG_FORMAT=$2
major=$("$CLANG_FORMAT" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$major" != 14 ]; then
    echo "FAIL: $CLANG_FORMAT is version $major; the house style is checked with clang-format 14 (Debian 12)" >&2
    exit 1
fi
cd "$ROOT" || exit 1
mapfile -t files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
deviating=0
for file in "${files[@]}"; do
    if ! "$CLANG_FORMAT" --dry-run --Werror "$file" >/dev/null 2>&1; then
        deviating=$((deviating + 1))
        echo "--- $file (clang-format -i $file)"
        "$CLANG_FORMAT" "$file" | diff "$file" - | head -12
    fi
done
if [ "$deviating" -ne 0 ]; then
    echo "FAIL: $deviating of ${#files[@]} files deviate from .clang-format" >&2
    exit 1
fi
echo "PASS: ${#files[@]} files follow .clang-format"
