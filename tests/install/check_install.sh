#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_install.sh CMAKE BUILD_DIR APP_ID TITLE VERSION README [ENGINE_DIR]
# Installs BUILD_DIR into a fresh temporary prefix, then checks that the program, its .desktop
# entry, its icons and its AppStream metainfo are where desktops look for them, that they name
# each other correctly and that Debian's validators accept them; that the manual page is
# where man looks, reads without warnings, and that it and README describe every option the
# installed program's --help lists; that --version prints the version on its first line and
# the licence's notice after it, with the holders the manual page's COPYRIGHT names; and,
# when the program plays through the built-in synthesizer, that the synthesizer's engine
# library lies in ENGINE_DIR (relative to the prefix, where the program looks for it) with
# every library it needs found.
set -euo pipefail
cmake_command=$1 build_dir=$2 app_id=$3 title=$4 version=$5 readme=$6 engine_dir=${7:-}

prefix=$(mktemp -d "${TMPDIR:-/tmp}/zelbrin-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$cmake_command" --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

binary=$prefix/bin/zelbrin
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
[ -x "$binary" ] || fail "no program at $binary"
[ -f "$desktop" ] || fail "no .desktop file at $desktop"
[ -f "$metainfo" ] || fail "no metainfo at $metainfo"

if [ -n "$engine_dir" ]; then
    engine=$prefix/$engine_dir/zelbrin-synth.so
    if [ ! -f "$engine" ]; then
        fail "no synthesizer engine at $engine"
    elif ldd "$engine" | grep -q 'not found'; then
        fail "the synthesizer engine lacks libraries: $(ldd "$engine" | grep 'not found' | tr '\n' ' ')"
    fi
    # The program itself no longer needs FluidSynth to start.
    if readelf -d "$binary" | grep -q 'libfluidsynth'; then
        fail "the program links FluidSynth itself"
    fi
fi

if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    key() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
    [ "$(key Name)" = "$title" ] || fail "Name is '$(key Name)', not '$title'"
    exec_program=$(key Exec | cut -d' ' -f1)
    [ -x "$prefix/bin/$exec_program" ] || fail "Exec names '$exec_program', which is not installed in bin/"
    for category in Audio Midi Music; do
        key Categories | tr ';' '\n' | grep -qx "$category" || fail "category $category missing"
    done
    icon=$(key Icon)
    [ "$icon" = "$app_id" ] || fail "Icon is '$icon', not the program's id '$app_id'"
    for size in 16 22 24 32 48 64 128 256; do
        png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
        if [ ! -f "$png" ]; then
            fail "no ${size}x${size} icon"
            continue
        fi
        actual=$(identify -format '%wx%h' "$png")
        [ "$actual" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $actual"
    done
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
fi

if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate rejects $metainfo"
    # The tree check also finds the .desktop file that the metainfo launches.
    appstreamcli validate-tree --no-net --strict "$prefix" || fail "appstreamcli validate-tree rejects $prefix"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not list release $version"
    grep -q "<name>$title</name>" "$metainfo" || fail "the metainfo's name is not $title"
    license=$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' "$metainfo")
    [ "$license" = GPL-3.0-or-later ] || fail "the metainfo's project licence is '$license', not GPL-3.0-or-later"
fi

manual=$prefix/share/man/man1/zelbrin.1
if [ ! -f "$manual" ]; then
    fail "no manual page at $manual"
elif [ -x "$binary" ]; then
    warnings=$(groff -man -ww -z "$manual" 2>&1) || fail "groff cannot read $manual"
    [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
    [ "$(lexgrog "$manual" 2>&1)" = "$manual: \"zelbrin - a 32-key virtual MIDI piano\"" ] ||
        fail "man's index reads the manual page's name as: $(lexgrog "$manual" 2>&1)"
    grep -q "^\.TH ZELBRIN 1 .*\"$title $version\"" "$manual" || fail "the manual page does not name version $version"
    # The installed program prints its options without a display.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --help) || fail "the installed program's --help failed"
    # Its first line is what scripts read; the GPL's notice follows, as GNU programs print it.
    version_text=$(env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --version) || fail "the installed program's --version failed"
    [ "$(head -n 1 <<<"$version_text")" = "$title $version" ] ||
        fail "--version's first line is '$(head -n 1 <<<"$version_text")', not '$title $version'"
    grep -qxF "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>." <<<"$version_text" ||
        fail "--version does not name the licence: $version_text"
    # The manual page's lines, indentation dropped: each option heads an entry of its own.
    rendered=$(MANWIDTH=200 man -l "$manual" 2>/dev/null | col -b | sed 's/^ *//')
    # Its COPYRIGHT section names the holders and the licence as --version does.
    holders=$(sed -n 's/^Copyright (C) //p' <<<"$version_text")
    [ -n "$holders" ] || fail "--version names no copyright: $version_text"
    copyright=$(sed -n '/^COPYRIGHT$/,/^[A-Z][A-Z ]*$/p' <<<"$rendered")
    grep -qF -- "$holders" <<<"$copyright" || fail "the manual page's COPYRIGHT does not name '$holders'"
    grep -qF -- "GPLv3+" <<<"$copyright" || fail "the manual page's COPYRIGHT does not name the GPL"
    # Markdown tables write a | inside a cell as \|.
    readme_text=$(sed 's/\\|/|/g' "$readme")
    options=$(grep -oE '^ +(-[a-z], )?--[a-z-]+( [A-Z|]+)*' <<<"$help" | sed 's/^ *//')
    [ "$(wc -l <<<"$options")" -ge 8 ] || fail "--help lists only: $options"
    while IFS= read -r option; do
        long=$(grep -oE -- '--[a-z-]+.*' <<<"$option")
        grep -qxF -- "$option" <<<"$rendered" || fail "the manual page does not describe '$option'"
        grep -qF -- "$long" <<<"$readme_text" || fail "README does not describe '$long'"
    done <<<"$options"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the installed tree"
    exit 1
fi
echo "installed tree is complete and valid"
