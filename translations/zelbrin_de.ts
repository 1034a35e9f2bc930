<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CommandLine</name>
    <message>
        <source>print this help and exit</source>
        <translation>diese Hilfe ausgeben und beenden</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>die Version ausgeben und beenden</translation>
    </message>
    <message>
        <source>print the MIDI devices, one a line, and exit</source>
        <translation>die MIDI-Geräte ausgeben, eines je Zeile, und beenden</translation>
    </message>
    <message>
        <source>start on that device instead of entry 0</source>
        <translation>mit diesem Gerät statt Eintrag 0 starten</translation>
    </message>
    <message>
        <source>start on that instrument (0-127) instead of 0</source>
        <translation>mit diesem Instrument (0-127) statt 0 starten</translation>
    </message>
    <message>
        <source>light keys for the MIDI input, pass nothing on</source>
        <translation>Tasten zum MIDI-Eingang leuchten lassen, nichts weitergeben</translation>
    </message>
    <message>
        <source>play on MIDI channel N (1-16) instead of 1</source>
        <translation>auf MIDI-Kanal N (1-16) statt 1 spielen</translation>
    </message>
    <message>
        <source>shift the keys N octaves (-4 to 3) instead of 0</source>
        <translation>die Tasten um N Oktaven (-4 bis 3) statt 0 verschieben</translation>
    </message>
    <message>
        <source>play with velocity N (1-127) instead of 127</source>
        <translation>mit Anschlagstärke N (1-127) statt 127 spielen</translation>
    </message>
    <message>
        <source>print the demos and their keys and exit</source>
        <translation>die Demos und ihre Schlüssel ausgeben und beenden</translation>
    </message>
    <message>
        <source>write that demo as a MIDI file and exit</source>
        <translation>diese Demo als MIDI-Datei schreiben und beenden</translation>
    </message>
    <message>
        <source>with --export-demo random: draw from seed N</source>
        <translation>mit --export-demo random: aus Startwert N ziehen</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>nach &apos;%1&apos; fehlt der Wert</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; and &apos;--%2&apos; cannot be used together</source>
        <translation>&apos;--%1&apos; und &apos;--%2&apos; können nicht zusammen verwendet werden</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos; after &apos;--export-demo&apos; (the demos: %2)</source>
        <translation>unbekannte Demo &apos;%1&apos; nach &apos;--export-demo&apos; (die Demos: %2)</translation>
    </message>
    <message>
        <source>&apos;--export-demo %1&apos; needs the file to write</source>
        <translation>&apos;--export-demo %1&apos; braucht die zu schreibende Datei</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;--seed&apos; applies to &apos;--export-demo random&apos; only</source>
        <translation>&apos;--seed&apos; gilt nur für &apos;--export-demo random&apos;</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--seed&apos;: a whole number from 0 to 18446744073709551615</source>
        <translation>ungültiger Wert &apos;%1&apos; für &apos;--seed&apos;: eine ganze Zahl von 0 bis 18446744073709551615</translation>
    </message>
    <message>
        <source>&apos;--no-midi-through&apos; applies only when the window starts</source>
        <translation>&apos;--no-midi-through&apos; gilt nur, wenn das Fenster startet</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; applies only when the window starts</source>
        <translation>&apos;--%1&apos; gilt nur, wenn das Fenster startet</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--%2&apos;: a whole number from %3 to %4</source>
        <translation>ungültiger Wert &apos;%1&apos; für &apos;--%2&apos;: eine ganze Zahl von %3 bis %4</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; needs a name or a number</source>
        <translation>&apos;--%1&apos; braucht einen Namen oder eine Nummer</translation>
    </message>
    <message>
        <source>Usage: zelbrin [OPTION]...
  or:  zelbrin --export-demo KEY FILE [--seed N]
A 32-key virtual MIDI piano, played with the mouse or the computer keyboard
through the built-in General MIDI synthesizer or any ALSA or JACK MIDI port.
</source>
        <translation>Aufruf: zelbrin [OPTION]...
  oder:  zelbrin --export-demo KEY FILE [--seed N]
Ein virtuelles MIDI-Klavier mit 32 Tasten, gespielt mit der Maus oder der
Computertastatur über den eingebauten General-MIDI-Synthesizer oder einen
beliebigen ALSA- oder JACK-MIDI-Port.
</translation>
    </message>
    <message>
        <source>A NAME picks the entry of exactly that text, else the one entry that holds it
as a part (letters of either case); a NUMBER is the entry&apos;s number in the
list. The demo keys are those --list-demos prints. Qt&apos;s own options, such as
-platform and -style, go to Qt.

Exit status: 0 on success; 1 when there is no display or the file cannot be
written; 2 for a wrong option, value or name.
</source>
        <translation>Ein NAME wählt den Eintrag mit genau diesem Text, sonst den einen Eintrag, der
ihn enthält (Groß- und Kleinschreibung egal); eine NUMBER ist die Nummer des
Eintrags in der Liste. Die Demo-Schlüssel gibt --list-demos aus. Qts eigene
Optionen wie -platform und -style gehen an Qt.

Rückgabewert: 0 bei Erfolg; 1, wenn es keine Anzeige gibt oder die Datei nicht
geschrieben werden kann; 2 bei einer falschen Option, einem falschen Wert oder
Namen.
</translation>
    </message>
    <message>
        <source>Try &apos;zelbrin --help&apos; for more information.</source>
        <translation>Weitere Informationen mit &apos;zelbrin --help&apos;.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device to choose from</source>
        <translation>&apos;%1&apos;: es gibt kein Gerät zur Auswahl</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 devices; give its number or more of its name:</source>
        <translation>&apos;%1&apos; passt auf %2 Geräte; geben Sie die Nummer oder mehr vom Namen an:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device %2; the devices are:</source>
        <translation>&apos;%1&apos;: es gibt kein Gerät %2; die Geräte sind:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no device; the devices are:</source>
        <translation>&apos;%1&apos; passt auf kein Gerät; die Geräte sind:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument to choose from</source>
        <translation>&apos;%1&apos;: es gibt kein Instrument zur Auswahl</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 instruments; give its number or more of its name:</source>
        <translation>&apos;%1&apos; passt auf %2 Instrumente; geben Sie die Nummer oder mehr vom Namen an:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument %2; the instruments are:</source>
        <translation>&apos;%1&apos;: es gibt kein Instrument %2; die Instrumente sind:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no instrument; the instruments are:</source>
        <translation>&apos;%1&apos; passt auf kein Instrument; die Instrumente sind:</translation>
    </message>
    <message>
        <source>Filename refers to a socket</source>
        <translation>Dateiname bezeichnet einen Socket</translation>
    </message>
    <message>
        <source>Filename refers to a block device</source>
        <translation>Dateiname bezeichnet ein blockorientiertes Gerät</translation>
    </message>
    <message>
        <source>Filename refers to no regular file</source>
        <translation>Dateiname bezeichnet keine normale Datei</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos;</source>
        <translation>unbekannte Demo &apos;%1&apos;</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>kann nicht in die Standardausgabe schreiben: %1</translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation>kann &apos;%1&apos; nicht schreiben: %2</translation>
    </message>
    <message>
        <source>nothing to do without a device or a window</source>
        <translation>ohne Gerät oder Fenster gibt es nichts zu tun</translation>
    </message>
    <message>
        <source>no MIDI output device</source>
        <translation>kein MIDI-Ausgabegerät</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>Hinweis: %1</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY ist nicht gesetzt</translation>
    </message>
    <message>
        <source>the X11 display &apos;%1&apos; does not answer</source>
        <translation>die X11-Anzeige &apos;%1&apos; antwortet nicht</translation>
    </message>
    <message>
        <source>WAYLAND_DISPLAY is not set</source>
        <translation>WAYLAND_DISPLAY ist nicht gesetzt</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY</source>
        <translation>XDG_RUNTIME_DIR ist für WAYLAND_DISPLAY nicht gesetzt</translation>
    </message>
    <message>
        <source>the Wayland socket path &apos;%1&apos; is too long</source>
        <translation>der Wayland-Socket-Pfad &apos;%1&apos; ist zu lang</translation>
    </message>
    <message>
        <source>no Wayland compositor answers at &apos;%1&apos;</source>
        <translation>kein Wayland-Compositor antwortet unter &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Qt has no platform plugin %1 (it has %2)</source>
        <translation>Qt hat kein Plattform-Plugin %1 (es hat %2)</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>none</source>
        <translation>keines</translation>
    </message>
    <message>
        <source>no display to open the window on: %1</source>
        <translation>keine Anzeige, auf der das Fenster öffnen könnte: %1</translation>
    </message>
    <message>
        <source>, and </source>
        <translation> und </translation>
    </message>
</context>
<context>
    <name>Demo</name>
    <message>
        <source>     with %1</source>
        <translation>     mit %1</translation>
    </message>
    <message>
        <source>&amp;Swanee River</source>
        <translation>&amp;Swanee River</translation>
    </message>
    <message>
        <source>&amp;Mocking Bird</source>
        <translation>&amp;Mocking Bird</translation>
    </message>
    <message>
        <source>&amp;Dueling Banjos</source>
        <translation>&amp;Dueling Banjos</translation>
    </message>
    <message>
        <source>&amp;Polka</source>
        <translation>&amp;Polka</translation>
    </message>
    <message>
        <source>&amp;Random Voice</source>
        <translation>&amp;Zufälliger Klang</translation>
    </message>
    <message>
        <source>DEMO: Swanee River</source>
        <translation>DEMO: Swanee River</translation>
    </message>
    <message>
        <source>DEMO: Mockingbird Song</source>
        <translation>DEMO: Mockingbird Song</translation>
    </message>
    <message>
        <source>DEMO: Dueling Banjos</source>
        <translation>DEMO: Dueling Banjos</translation>
    </message>
    <message>
        <source>DEMO: Beer Barrel Polka</source>
        <translation>DEMO: Rosamunde</translation>
    </message>
    <message>
        <source>     with String Ensemble</source>
        <translation>     mit Streicherensemble</translation>
    </message>
    <message>
        <source>     with Music Box &amp; Effects</source>
        <translation>     mit Spieluhr &amp; Effekten</translation>
    </message>
    <message>
        <source>     with Banjo &amp; Guitar</source>
        <translation>     mit Banjo &amp; Gitarre</translation>
    </message>
    <message>
        <source>     with Accordian</source>
        <translation>     mit Akkordeon</translation>
    </message>
    <message>
        <source>CLICK HERE TO STOP DEMO</source>
        <translation>ZUM STOPPEN HIER KLICKEN</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>The MIDI operation succeeded.</source>
        <translation>Der MIDI-Vorgang ist gelungen.</translation>
    </message>
    <message>
        <source>The MIDI system did not take the message. Choose the device again, or choose another device.</source>
        <translation>Das MIDI-System hat die Nachricht nicht angenommen. Wählen Sie das Gerät erneut oder ein anderes Gerät.</translation>
    </message>
    <message>
        <source>There is no MIDI device with that number. Choose a device from the list.</source>
        <translation>Es gibt kein MIDI-Gerät mit dieser Nummer. Wählen Sie ein Gerät aus der Liste.</translation>
    </message>
    <message>
        <source>The MIDI device is not enabled.</source>
        <translation>Das MIDI-Gerät ist nicht aktiviert.</translation>
    </message>
    <message>
        <source>The MIDI port is busy: it is open already or refused the connection. Close the program using it, or choose another.</source>
        <translation>Der MIDI-Port ist belegt: Er ist schon geöffnet oder hat die Verbindung abgelehnt. Schließen Sie das Programm, das ihn verwendet, oder wählen Sie einen anderen.</translation>
    </message>
    <message>
        <source>No MIDI device is open. Choose a device from the list.</source>
        <translation>Kein MIDI-Gerät ist geöffnet. Wählen Sie ein Gerät aus der Liste.</translation>
    </message>
    <message>
        <source>No MIDI driver is installed.</source>
        <translation>Es ist kein MIDI-Treiber installiert.</translation>
    </message>
    <message>
        <source>There is not enough memory for the MIDI device. Close other programs and try again.</source>
        <translation>Für das MIDI-Gerät ist nicht genug Speicher frei. Schließen Sie andere Programme und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The MIDI device does not support this operation.</source>
        <translation>Das MIDI-Gerät unterstützt diesen Vorgang nicht.</translation>
    </message>
    <message>
        <source>An invalid flag was passed to the MIDI services.</source>
        <translation>Den MIDI-Diensten wurde ein ungültiges Flag übergeben.</translation>
    </message>
    <message>
        <source>An invalid parameter was passed to the MIDI services, such as a word that is no MIDI message.</source>
        <translation>Den MIDI-Diensten wurde ein ungültiger Parameter übergeben, etwa ein Wort, das keine MIDI-Nachricht ist.</translation>
    </message>
    <message>
        <source>The MIDI port has gone since the device list was read. Reconnect it and choose it again, or restart Zelbrin.</source>
        <translation>Der MIDI-Port ist verschwunden, seit die Geräteliste gelesen wurde. Schließen Sie ihn wieder an und wählen Sie ihn erneut, oder starten Sie Zelbrin neu.</translation>
    </message>
    <message>
        <source>The built-in synthesizer found no General MIDI SoundFont. Install the package fluid-soundfont-gm, then restart Zelbrin.</source>
        <translation>Der eingebaute Synthesizer hat keinen General-MIDI-SoundFont gefunden. Installieren Sie das Paket fluid-soundfont-gm und starten Sie Zelbrin dann neu.</translation>
    </message>
    <message>
        <source>The JACK server of this MIDI port has shut down. Start JACK again, then choose the port again.</source>
        <translation>Der JACK-Server dieses MIDI-Ports wurde beendet. Starten Sie JACK erneut und wählen Sie dann den Port erneut.</translation>
    </message>
    <message>
        <source>The program behind this MIDI port has closed it. Choose the port again once it runs, or choose another device.</source>
        <translation>Das Programm hinter diesem MIDI-Port hat ihn geschlossen. Wählen Sie den Port erneut, sobald es läuft, oder wählen Sie ein anderes Gerät.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin.</source>
        <translation>Der SoundFont des Synthesizers ist beschädigt. Installieren Sie ihn neu und starten Sie Zelbrin dann neu.</translation>
    </message>
    <message>
        <source>The built-in synthesizer&apos;s library (zelbrin-synth.so) is missing or cannot be loaded. Reinstall Zelbrin.</source>
        <translation>Die Bibliothek des eingebauten Synthesizers (zelbrin-synth.so) fehlt oder lässt sich nicht laden. Installieren Sie Zelbrin neu.</translation>
    </message>
    <message>
        <source>The JACK server does not answer. Once it runs again, choose the port again, or choose another device.</source>
        <translation>Der JACK-Server antwortet nicht. Wählen Sie den Port erneut, sobald er wieder läuft, oder wählen Sie ein anderes Gerät.</translation>
    </message>
    <message>
        <source>PipeWire runs, but Zelbrin uses JACK&apos;s own library, which lists none of PipeWire&apos;s ports; start it as &quot;pw-jack zelbrin&quot; to list them</source>
        <translation>PipeWire läuft, aber Zelbrin verwendet JACKs eigene Bibliothek, die keinen der Ports von PipeWire auflistet; starten Sie es als &quot;pw-jack zelbrin&quot;, um sie aufzulisten</translation>
    </message>
    <message>
        <source>The built-in synthesizer has no audio output (tried %1). Start a sound server, then restart Zelbrin.</source>
        <translation>Der eingebaute Synthesizer hat keine Audioausgabe (versucht: %1). Starten Sie einen Soundserver und dann Zelbrin neu.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin: %1</source>
        <translation>Der SoundFont des Synthesizers ist beschädigt. Installieren Sie ihn neu und starten Sie Zelbrin dann neu: %1</translation>
    </message>
    <message>
        <source>Unknown MIDI error code %1.</source>
        <translation>Unbekannter MIDI-Fehlercode %1.</translation>
    </message>
    <message>
        <source>MIDI message not sent: status %1, data %2, %3 do not fit a MIDI short message.</source>
        <translation>MIDI-Nachricht nicht gesendet: Status %1, Daten %2, %3 passen in keine kurze MIDI-Nachricht.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Closing Previous Instance</source>
        <translation>Vorherige Instanz wird geschlossen</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::AboutWindow</name>
    <message>
        <source>%1 icon</source>
        <translation>%1-Symbol</translation>
    </message>
    <message>
        <source>Zelbrin was written to turn a computer keyboard into a piano. The quality of the sounds is dependent on your sound board qualities. The best sounds are usually heard using the MIDI Mapper device. </source>
        <translation>Zelbrin wurde geschrieben, um aus der Computertastatur ein Klavier zu machen. Die Klangqualität hängt von Ihrer Soundkarte ab. Am besten klingt es meist über das Gerät MIDI Mapper. </translation>
    </message>
    <message>
        <source>Have a great day!!   %1</source>
        <translation>Einen schönen Tag noch!!   %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::MainWindow</name>
    <message>
        <source>(no MIDI output device)</source>
        <translation>(kein MIDI-Ausgabegerät)</translation>
    </message>
    <message>
        <source>MIDI Device</source>
        <translation>MIDI-Gerät</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>&amp;Demo</source>
        <translation>&amp;Demo</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Tasten</translation>
    </message>
    <message>
        <source>&amp;Octave</source>
        <translation>&amp;Oktave</translation>
    </message>
    <message>
        <source>&amp;Velocity</source>
        <translation>&amp;Anschlagstärke</translation>
    </message>
    <message>
        <source>&amp;Channel</source>
        <translation>&amp;Kanal</translation>
    </message>
    <message>
        <source>&amp;Sustain	Space</source>
        <translation>&amp;Haltepedal	Leertaste</translation>
    </message>
    <message>
        <source>Velocity by &amp;Position</source>
        <translation>Anschlag nach &amp;Position</translation>
    </message>
    <message>
        <source>&amp;Glide</source>
        <translation>&amp;Glissando</translation>
    </message>
    <message>
        <source>&amp;All Notes Off	Esc</source>
        <translation>Alle &amp;Noten aus	Esc</translation>
    </message>
    <message>
        <source>1. Select Device
2. Select Instrument
3. Play notes with Mouse or with
   noted Computer Keyboard key</source>
        <translation>1. Gerät wählen
2. Instrument wählen
3. Mit der Maus oder mit den
   beschrifteten Tasten spielen</translation>
    </message>
    <message>
        <source>Octave %1   Velocity %2   Channel %3</source>
        <translation>Oktave %1   Anschlag %2   Kanal %3</translation>
    </message>
</context>
</TS>
