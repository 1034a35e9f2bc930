#!/usr/bin/env bash
# check_install.sh CMAKE BUILD_DIR APP_ID TITLE VERSION [ENGINE_DIR]
# Installs BUILD_DIR into a fresh temporary prefix, then checks that the program, its .desktop
# entry, its icons and its AppStream metainfo are where desktops look for them, that they name
# each other correctly and that Debian's validators accept them; and, when the program plays
# through the built-in synthesizer, that the synthesizer's engine library lies in ENGINE_DIR
# (relative to the prefix, where the program looks for it) with every library it needs found.
set -euo pipefail
cmake_command=$1 build_dir=$2 app_id=$3 title=$4 version=$5 engine_dir=${6:-}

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
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the installed tree"
    exit 1
fi
echo "installed tree is complete and valid"
