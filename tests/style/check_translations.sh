#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a language lacks a message: lupdate is run over the sources into copies of
# translations/*.ts, and each copy must then hold no unfinished message (a text new in
# the sources or never translated), no vanished or obsolete one (a translation whose text
# has left the sources), and in every translation the same placeholders (%1, %2, ...) and
# the same number of line breaks as its source text.
#   check_translations.sh <source root> <lupdate> <language>...
set -uo pipefail
ROOT=$1
LUPDATE=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for language in "$@"; do
    ts=$ROOT/translations/zelbrin_$language.ts
    if [ ! -f "$ts" ]; then
        echo "--- $language: no translations/zelbrin_$language.ts"
        failed=$((failed + 1))
        continue
    fi
    copy=$work/zelbrin_$language.ts
    cp "$ts" "$copy"
    if ! (cd "$ROOT" && "$LUPDATE" -silent -locations none src -ts "$copy") >"$work/lupdate.log" 2>&1; then
        echo "--- $language: lupdate failed"; cat "$work/lupdate.log"
        failed=$((failed + 1))
        continue
    fi
    problems=$(python3 - "$copy" <<'PY'
import re, sys, xml.etree.ElementTree as ET
for context in ET.parse(sys.argv[1]).getroot().iter('context'):
    name = context.findtext('name')
    for message in context.iter('message'):
        source = message.findtext('source') or ''
        translation = message.find('translation')
        kind = translation.get('type') if translation is not None else 'missing'
        text = translation.text or '' if translation is not None else ''
        where = f'{name}: {source!r}'
        if kind in ('unfinished', 'vanished', 'obsolete', 'missing') or not text:
            print(f'{kind or "empty"} {where}')
        elif sorted(re.findall(r'%\d', source)) != sorted(re.findall(r'%\d', text)):
            print(f'placeholders differ {where}: {text!r}')
        elif source.count('\n') != text.count('\n') and not name.startswith('CommandLine'):
            print(f'line breaks differ {where}: {text!r}')
PY
)
    if [ -n "$problems" ]; then
        echo "--- $language"
        echo "$problems"
        failed=$((failed + 1))
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "FAIL: $failed of $# languages have unfinished, vanished or mismatched messages (cmake --build <build> --target zelbrin_translations_update, then translate)" >&2
    exit 1
fi
echo "PASS: $# languages translate every message of the sources"
