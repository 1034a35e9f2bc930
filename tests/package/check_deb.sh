#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_deb.sh DEB APP_ID TITLE VERSION MARKER
# Installs the Debian package DEB with apt as a user would (apt-get install ./DEB), then
# checks what is on disk: the program on PATH printing "TITLE VERSION", its .desktop entry
# and metainfo accepted by Debian's validators, the entry's command starting the program
# until its main window shows (under an Xvfb of its own), the manual page, the engine
# module with every library it needs, the copyright file in Debian's machine-readable
# format and the changelog; then removes it with apt-get remove --purge and checks that
# nothing of what dpkg listed is left.
# Safe on a developer's machine: it needs root (and skips without), and it never replaces
# a zelbrin package it did not install itself (it skips then). MARKER records that a run
# of this test installed the package, so that a run cut short is cleaned up by the next.
set -uo pipefail
deb=$1 app_id=$2 title=$3 version=$4 marker=$5
skip() { echo "SKIP: $*"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$deb" ] || skip "no Debian package at $deb (scripts/package builds it)"
[ "$(id -u)" -eq 0 ] || skip "installing a Debian package needs root"
deb=$(realpath "$deb")
package=$(dpkg-deb -f "$deb" Package)
deb_version=$(dpkg-deb -f "$deb" Version)

# One run at a time on this machine, whichever build tree it comes from.
exec 9>/run/lock/zelbrin-deb-test.lock
flock -w 900 9 || skip "another run of this test held its lock for 15 minutes"

status() { dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | tr -d ' '; }
apt() {
    DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=600 "$@"
}
installed_status=$(status)
if [ -n "$installed_status" ] && [ "$installed_status" != un ]; then
    if [ -f "$marker" ]; then
        echo "a run of this test left $package installed: removing it first"
        apt remove --purge "$package" >/dev/null || { echo "FAIL: apt-get cannot remove the package a run left"; exit 1; }
    else
        skip "a $package package ($(dpkg-query -W -f='${Version}' "$package"), status $installed_status) is installed, not by this test; it is left as it is"
    fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zelbrin-deb-test.XXXXXX")
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    # Never leave the package installed: a failed step still removes it.
    if [ -f "$marker" ] && [ "$(status)" != "" ] && [ "$(status)" != un ]; then
        apt remove --purge "$package" >/dev/null 2>&1
    fi
    [ "$(status)" = "" ] || [ "$(status)" = un ] && rm -f "$marker"
    rm -rf "$work"
}
trap cleanup EXIT

# The folders the package holds that are there already (shared ones such as /usr/share)
# stay after removal; any other path of the package must go.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' | grep -vx '/' >"$work/paths"
while IFS= read -r path; do
    [ -d "$path" ] && echo "$path"
done <"$work/paths" >"$work/existing-dirs"

touch "$marker"
if ! apt install --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log"
    echo "FAIL: apt-get install $deb failed"
    exit 1
fi
[ "$(status)" = ii ] || fail "dpkg reports the package as '$(status)', not installed (ii)"
installed_version=$(dpkg-query -W -f='${Version}' "$package")
[ "$installed_version" = "$deb_version" ] || fail "version $installed_version is installed, not $deb_version"
case $deb_version in "$version"-*) ;; *) fail "the package's version $deb_version is not the program's $version" ;; esac

# What Depends asks: the libraries the binaries link (dpkg-shlibdeps) and a SoundFont.
depends=$(dpkg-query -W -f='${Depends}' "$package")
grep -qF 'fluid-soundfont-gm | timgm6mb-soundfont' <<<"$depends" || fail "Depends names no General MIDI SoundFont: $depends"
grep -q 'libfluidsynth' <<<"$depends" || fail "Depends lacks FluidSynth, which the engine links: $depends"
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks Qt Widgets, which the program links: $depends"

program=$(command -v zelbrin) || fail "zelbrin is not on PATH after the install"
[ "${program:-}" = /usr/bin/zelbrin ] || fail "zelbrin on PATH is ${program:-nothing}, not /usr/bin/zelbrin"
printed=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/zelbrin --version 2>&1) || fail "zelbrin --version failed: $printed"
# The first line is what scripts read; the licence's notice follows it.
[ "$(head -n 1 <<<"$printed")" = "$title $version" ] ||
    fail "zelbrin --version's first line is '$(head -n 1 <<<"$printed")', not '$title $version'"
grep -qF "License GPLv3+" <<<"$printed" || fail "zelbrin --version does not name the licence: $printed"

engine=$(dpkg -L "$package" | grep '/zelbrin-synth\.so$' | head -n 1)
if [ -z "$engine" ] || [ ! -f "$engine" ]; then
    fail "the package installs no synthesizer engine (zelbrin-synth.so)"
elif ldd "$engine" | grep -q 'not found'; then
    fail "the installed engine lacks libraries: $(ldd "$engine" | grep 'not found' | tr '\n' ' ')"
fi
manual=$(man -w zelbrin 2>/dev/null)
[ "$manual" = /usr/share/man/man1/zelbrin.1.gz ] || fail "man finds the manual page at '$manual', not /usr/share/man/man1/zelbrin.1.gz"

desktop=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
if [ -f "$desktop" ]; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects $desktop: $out"
else
    fail "no .desktop entry at $desktop"
fi
if [ -f "$metainfo" ]; then
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate rejects $metainfo: $out"
else
    fail "no metainfo at $metainfo"
fi
icon=$(sed -n 's/^Icon=//p' "$desktop" 2>/dev/null | head -n 1)
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    [ -f "/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon /usr/share/icons/hicolor/$size/apps/$icon.png"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon for '$icon'"

doc=/usr/share/doc/$package
if [ -f "$doc/copyright" ]; then
    head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$doc/copyright is not in Debian's machine-readable format: $(head -n 1 "$doc/copyright")"
    grep -qx 'License: GPL-3+' "$doc/copyright" || fail "$doc/copyright names no GPL-3+ licence"
else
    fail "no copyright file at $doc/copyright"
fi
if [ -f "$doc/changelog.Debian.gz" ]; then
    zcat "$doc/changelog.Debian.gz" >"$work/changelog"
    logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)
    [ "$logged" = "$deb_version" ] || fail "the changelog's latest version is '$logged', not $deb_version"
else
    fail "no changelog at $doc/changelog.Debian.gz"
fi

# Started as the desktop menu starts it: the entry's command, in an X server of the test's
# own (and a runtime folder of its own, so that no other copy is handed over to), until
# the main window shows; SIGTERM then ends it.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" 2>/dev/null | head -n 1 | sed 's/ %[fFuUik]//g')
if [ -n "$exec_line" ]; then
    mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" </dev/null >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 40); do [ -s "$work/display" ] && break; sleep 0.25; done
    if [ -s "$work/display" ]; then
        export DISPLAY=":$(head -n 1 "$work/display")"
        (cd "$work/home" && exec env -u WAYLAND_DISPLAY HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
            sh -c "exec $exec_line") >"$work/app.log" 2>&1 &
        app_pid=$!
        # Start-up boxes (no sound server or MIDI port here, say) come before the
        # window: each is closed with Enter, as a user would.
        window= boxes=0
        for _ in $(seq 120); do
            window=$(xdotool search --onlyvisible --name '^MIDI Zelbrin by Orvad$' 2>/dev/null | head -n 1)
            [ -n "$window" ] && break
            kill -0 "$app_pid" 2>/dev/null || break
            box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | tail -n 1)
            if [ -n "$box" ]; then
                xdotool windowfocus --sync "$box" key --window "$box" Return 2>/dev/null && boxes=$((boxes + 1))
                for _ in $(seq 20); do
                    xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$box" || break
                    sleep 0.25
                done
            fi
            sleep 0.25
        done
        if [ -z "$window" ]; then
            fail "the entry's command '$exec_line' showed no main window in 30 s ($boxes start-up box(es) closed): $(cat "$work/app.log")"
        fi
        kill -TERM "$app_pid" 2>/dev/null
        for _ in $(seq 40); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
        kill -0 "$app_pid" 2>/dev/null && fail "the installed program did not end on SIGTERM within 10 s"
    else
        fail "Xvfb gave no display"
    fi
else
    fail "the .desktop entry has no Exec line"
fi

dpkg -L "$package" >"$work/listed"
if ! apt remove --purge "$package" >"$work/apt-remove.log" 2>&1; then
    cat "$work/apt-remove.log"
    fail "apt-get remove --purge $package failed"
fi
[ -z "$(status)" ] || [ "$(status)" = un ] || fail "after the purge dpkg still reports the package as '$(status)'"
cat "$work/listed" "$work/paths" | sort -u | grep -vxF -f "$work/existing-dirs" | grep -vx '/\.' >"$work/must-go"
left=()
while IFS= read -r path; do
    [ -e "$path" ] || [ -L "$path" ] && left+=("$path")
done <"$work/must-go"
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
rm -f "$marker"

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) with the Debian package $deb"
    exit 1
fi
echo "PASS: $deb installed with apt ($(wc -l <"$work/listed") paths), '$printed', entry and metainfo valid, main window shown from the entry's command after $boxes start-up box(es), purged with none of its $(wc -l <"$work/must-go") files and folders left"
