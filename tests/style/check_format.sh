#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on any deviation from the root .clang-format in the C and C++ sources of src/,
# tests/ and bench/ (every folder below them), naming each file and the first lines that
# differ; and on any source of the tree (C, C++, CMake, shell, Python) whose first line,
# or second after a shebang, is not the licence's SPDX line. The style is the one Debian
# 12's clang-format (14) gives; another major version formats some constructs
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

ID="SPDX-License-Identifier: GPL-3.0-or-later"
mapfile -t scripts < <(find src tests bench cmake scripts data .ci -type f \( -name CMakeLists.txt -o \
    -name '*.cmake' -o -name '*.sh' -o -name '*.py' -o -name '*.h.in' -o -name wine-run.in -o \
    -path 'scripts/*' -o -path '.ci/*' \) | sort)
unlicensed=0
licensed=0
for file in CMakeLists.txt "${scripts[@]}" "${files[@]}"; do
    # Its own text keys the cached Qt for Windows, which a line added would build anew.
    [ "$file" = scripts/windows-qt ] && continue
    case "$file" in
        *.cpp | *.h | *.c | *.h.in) line="// $ID" ;;
        *) line="# $ID" ;;
    esac
    first=$(head -n 1 "$file")
    [[ "$first" == "#!"* ]] && first=$(sed -n 2p "$file")
    if [ "$first" != "$line" ]; then
        unlicensed=$((unlicensed + 1))
        echo "--- $file does not open with: $line"
    else
        licensed=$((licensed + 1))
    fi
done

if [ "$deviating" -ne 0 ]; then
    echo "FAIL: $deviating of ${#files[@]} files deviate from .clang-format" >&2
fi
if [ "$unlicensed" -ne 0 ]; then
    echo "FAIL: $unlicensed sources lack the SPDX line" >&2
fi
[ "$deviating" -eq 0 ] && [ "$unlicensed" -eq 0 ] || exit 1
echo "PASS: ${#files[@]} files follow .clang-format; $licensed sources open with the SPDX line"
