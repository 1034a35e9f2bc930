#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The rules between the folders of src/ that linkage cannot state, read from the includes:
# arrows point down only (ui -> instance, cli -> backends -> the core and its seam; in the
# system services, the services -> synth, ports -> jack -> common), the engine module
# alone includes FluidSynth, ui/platform is a leaf, and only the program's entry point
# picks an implementation of the seam. Names each include that breaks a rule and fails;
# the build runs it whenever a source changes.
#   check_layers.sh <src folder>
set -uo pipefail
cd "$1" || exit 1

# Files (a Perl regex on the path below src/), what they may not include (a Perl regex on
# the included name, "<...>" around a system header's), the rule.
RULES='
^(piano|midi|demo)/                ^(backends|instance|cli|ui)/                 the core includes nothing above it
^(piano|midi|demo)/                ^<Q                                          the core links no Qt
^midi/services/                    ^(?!midi/services/)[^<]                      the seam includes nothing but itself
^backends/                         ^(instance|cli|ui)/                          the backends include nothing above them
^backends/                         ^<Q                                          the backends link no Qt
^backends/windows/                 ^backends/system/                            one backend never includes another
^backends/system/                  ^backends/windows/                           one backend never includes another
^backends/system/\w+/              ^backends/system/system_midi_                the system services are above their parts
^backends/system/common/           ^backends/system/(?!common/)                 common/ is below every part of the services
^backends/system/jack/             ^backends/system/(ports|synth|synth_engine)/ jack/ is below the ports and the synthesizer
^backends/system/ports/            ^backends/system/synth(_engine)?/            the ports know nothing of the synthesizer
^backends/system/synth/            ^backends/system/ports/                      the synthesizer knows nothing of the ports
^backends/system/synth/            ^backends/system/synth_engine/(?!(synth_engine|soundfont_riff)\.h$) the synthesizer sees of its engine the headers without FluidSynth alone
^backends/system/synth_engine/     ^backends/(?!system/synth_engine/)           the engine module includes nothing of the services
^(?!backends/system/synth_engine/) ^<fluidsynth                                 the engine module alone includes FluidSynth
^instance/                         ^(?!instance/)[^<]                           the channel includes nothing of the program
^instance/                         ^<Qt(Gui|Widgets)/                           the channel links Qt Core alone
^cli/                              ^(ui|instance|backends)/                     the command line includes nothing of the windows or backends
^cli/                              ^<Qt(Gui|Widgets)/                           the command line links Qt Core alone
^i18n/                             ^(ui|instance|cli|backends)/                 the translations include nothing of the windows, the command line or the backends
^i18n/                             ^<Qt(Gui|Widgets)/                           the translations link Qt Core alone
^ui/(?!main\.cpp$)                 ^backends/                                   the entry point alone picks the MIDI services
^ui/platform/                      ^(?!ui/platform/)[^<]                        ui/platform includes nothing else of the program
'

violations=$(
    find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -printf '%P\n' | sort |
        xargs grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' |
        RULES="$RULES" perl -ne '
            BEGIN {
                for (split /\n/, $ENV{RULES}) {
                    next unless /\S/;
                    my ($where, $what, $why) = /^(\S+)\s+(\S+)\s+(.*\S)/;
                    push @rules, [$where, $what, $why];
                }
            }
            my ($file, $line, $text) = /^([^:]+):(\d+):(.*)$/;
            my ($open, $name) = $text =~ /#\s*include\s*([<"])([^>"]+)[>"]/ or next;
            my $shown = $open eq "<" ? "<$name>" : $name;
            for my $r (@rules) {
                my ($where, $what, $why) = @$r;
                next unless $file =~ /$where/;
                print "$file:$line: includes $shown: $why\n" if $shown =~ /$what/;
            }'
)
if [ -n "$violations" ]; then
    echo "$violations" >&2
    echo "FAIL: $(echo "$violations" | wc -l) includes cross the folders of src/ against their rules" >&2
    exit 1
fi
