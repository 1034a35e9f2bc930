<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>CommandLine</name>
    <message>
        <source>print this help and exit</source>
        <translation>mostra questo aiuto ed esce</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>mostra la versione ed esce</translation>
    </message>
    <message>
        <source>print the MIDI devices, one a line, and exit</source>
        <translation>mostra i dispositivi MIDI, uno per riga, ed esce</translation>
    </message>
    <message>
        <source>start on that device instead of entry 0</source>
        <translation>avvia con quel dispositivo invece della voce 0</translation>
    </message>
    <message>
        <source>start on that instrument (0-127) instead of 0</source>
        <translation>avvia con quello strumento (0-127) invece dello 0</translation>
    </message>
    <message>
        <source>light keys for the MIDI input, pass nothing on</source>
        <translation>illumina i tasti per l&apos;ingresso MIDI, senza inoltrare nulla</translation>
    </message>
    <message>
        <source>play on MIDI channel N (1-16) instead of 1</source>
        <translation>suona sul canale MIDI N (1-16) invece dell&apos;1</translation>
    </message>
    <message>
        <source>shift the keys N octaves (-4 to 3) instead of 0</source>
        <translation>sposta i tasti di N ottave (da -4 a 3) invece di 0</translation>
    </message>
    <message>
        <source>play with velocity N (1-127) instead of 127</source>
        <translation>suona con velocity N (1-127) invece di 127</translation>
    </message>
    <message>
        <source>print the demos and their keys and exit</source>
        <translation>mostra le demo e le loro chiavi ed esce</translation>
    </message>
    <message>
        <source>write that demo as a MIDI file and exit</source>
        <translation>scrive quella demo come file MIDI ed esce</translation>
    </message>
    <message>
        <source>with --export-demo random: draw from seed N</source>
        <translation>con --export-demo random: estrae dal seme N</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>valore mancante dopo &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opzione sconosciuta &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; and &apos;--%2&apos; cannot be used together</source>
        <translation>&apos;--%1&apos; e &apos;--%2&apos; non possono essere usate insieme</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos; after &apos;--export-demo&apos; (the demos: %2)</source>
        <translation>demo sconosciuta &apos;%1&apos; dopo &apos;--export-demo&apos; (le demo: %2)</translation>
    </message>
    <message>
        <source>&apos;--export-demo %1&apos; needs the file to write</source>
        <translation>&apos;--export-demo %1&apos; richiede il file da scrivere</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argomento non previsto &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;--seed&apos; applies to &apos;--export-demo random&apos; only</source>
        <translation>&apos;--seed&apos; vale solo per &apos;--export-demo random&apos;</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--seed&apos;: a whole number from 0 to 18446744073709551615</source>
        <translation>valore &apos;%1&apos; non valido per &apos;--seed&apos;: un numero intero da 0 a 18446744073709551615</translation>
    </message>
    <message>
        <source>&apos;--no-midi-through&apos; applies only when the window starts</source>
        <translation>&apos;--no-midi-through&apos; vale solo quando si apre la finestra</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; applies only when the window starts</source>
        <translation>&apos;--%1&apos; vale solo quando si apre la finestra</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--%2&apos;: a whole number from %3 to %4</source>
        <translation>valore &apos;%1&apos; non valido per &apos;--%2&apos;: un numero intero da %3 a %4</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; needs a name or a number</source>
        <translation>&apos;--%1&apos; richiede un nome o un numero</translation>
    </message>
    <message>
        <source>Usage: zelbrin [OPTION]...
  or:  zelbrin --export-demo KEY FILE [--seed N]
A 32-key virtual MIDI piano, played with the mouse or the computer keyboard
through the built-in General MIDI synthesizer or any ALSA or JACK MIDI port.
</source>
        <translation>Uso: zelbrin [OPZIONE]...
  o:  zelbrin --export-demo KEY FILE [--seed N]
Un pianoforte MIDI virtuale a 32 tasti, suonato con il mouse o con la tastiera
del computer tramite il sintetizzatore General MIDI integrato o qualsiasi porta
MIDI ALSA o JACK.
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
        <translation>Un NAME sceglie la voce con esattamente quel testo, altrimenti l&apos;unica voce che
lo contiene (senza distinguere maiuscole e minuscole); un NUMBER è il numero
della voce nell&apos;elenco. Le chiavi delle demo sono quelle stampate da
--list-demos. Le opzioni proprie di Qt, come -platform e -style, vanno a Qt.

Stato di uscita: 0 se riesce; 1 se non c&apos;è un display o il file non può essere
scritto; 2 per un&apos;opzione, un valore o un nome errato.
</translation>
    </message>
    <message>
        <source>Try &apos;zelbrin --help&apos; for more information.</source>
        <translation>Usare &apos;zelbrin --help&apos; per maggiori informazioni.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device to choose from</source>
        <translation>&apos;%1&apos;: non c&apos;è nessun dispositivo da scegliere</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 devices; give its number or more of its name:</source>
        <translation>&apos;%1&apos; indica %2 dispositivi; indicare il numero o una parte più lunga del nome:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device %2; the devices are:</source>
        <translation>&apos;%1&apos;: non esiste il dispositivo %2; i dispositivi sono:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no device; the devices are:</source>
        <translation>&apos;%1&apos; non indica alcun dispositivo; i dispositivi sono:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument to choose from</source>
        <translation>&apos;%1&apos;: non c&apos;è nessuno strumento da scegliere</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 instruments; give its number or more of its name:</source>
        <translation>&apos;%1&apos; indica %2 strumenti; indicare il numero o una parte più lunga del nome:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument %2; the instruments are:</source>
        <translation>&apos;%1&apos;: non esiste lo strumento %2; gli strumenti sono:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no instrument; the instruments are:</source>
        <translation>&apos;%1&apos; non indica alcuno strumento; gli strumenti sono:</translation>
    </message>
    <message>
        <source>Filename refers to a socket</source>
        <translation>Il nome di file fa riferimento a un socket</translation>
    </message>
    <message>
        <source>Filename refers to a block device</source>
        <translation>Il nome di file fa riferimento a un dispositivo a blocchi</translation>
    </message>
    <message>
        <source>Filename refers to no regular file</source>
        <translation>Il nome di file non fa riferimento a un file normale</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos;</source>
        <translation>demo sconosciuta &apos;%1&apos;</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>impossibile scrivere sullo standard output: %1</translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation>impossibile scrivere &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>nothing to do without a device or a window</source>
        <translation>niente da fare senza un dispositivo o una finestra</translation>
    </message>
    <message>
        <source>no MIDI output device</source>
        <translation>nessun dispositivo di uscita MIDI</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>nota: %1</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY non è impostata</translation>
    </message>
    <message>
        <source>the X11 display &apos;%1&apos; does not answer</source>
        <translation>il display X11 &apos;%1&apos; non risponde</translation>
    </message>
    <message>
        <source>WAYLAND_DISPLAY is not set</source>
        <translation>WAYLAND_DISPLAY non è impostata</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY</source>
        <translation>XDG_RUNTIME_DIR non è impostata per WAYLAND_DISPLAY</translation>
    </message>
    <message>
        <source>the Wayland socket path &apos;%1&apos; is too long</source>
        <translation>il percorso del socket Wayland &apos;%1&apos; è troppo lungo</translation>
    </message>
    <message>
        <source>no Wayland compositor answers at &apos;%1&apos;</source>
        <translation>nessun compositor Wayland risponde su &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Qt has no platform plugin %1 (it has %2)</source>
        <translation>Qt non ha il plugin di piattaforma %1 (ha %2)</translation>
    </message>
    <message>
        <source> or </source>
        <translation> o </translation>
    </message>
    <message>
        <source>none</source>
        <translation>nessuno</translation>
    </message>
    <message>
        <source>no display to open the window on: %1</source>
        <translation>nessun display su cui aprire la finestra: %1</translation>
    </message>
    <message>
        <source>, and </source>
        <translation> e </translation>
    </message>
</context>
<context>
    <name>Demo</name>
    <message>
        <source>     with %1</source>
        <translation>     con %1</translation>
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
        <translation>Suono &amp;casuale</translation>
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
        <translation>DEMO: Beer Barrel Polka</translation>
    </message>
    <message>
        <source>     with String Ensemble</source>
        <translation>     con ensemble d&apos;archi</translation>
    </message>
    <message>
        <source>     with Music Box &amp; Effects</source>
        <translation>     con carillon ed effetti</translation>
    </message>
    <message>
        <source>     with Banjo &amp; Guitar</source>
        <translation>     con banjo e chitarra</translation>
    </message>
    <message>
        <source>     with Accordian</source>
        <translation>     con fisarmonica</translation>
    </message>
    <message>
        <source>CLICK HERE TO STOP DEMO</source>
        <translation>CLICCA QUI PER FERMARE</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>The MIDI operation succeeded.</source>
        <translation>L&apos;operazione MIDI è riuscita.</translation>
    </message>
    <message>
        <source>The MIDI system did not take the message. Choose the device again, or choose another device.</source>
        <translation>Il sistema MIDI non ha accettato il messaggio. Scegliere di nuovo il dispositivo o sceglierne un altro.</translation>
    </message>
    <message>
        <source>There is no MIDI device with that number. Choose a device from the list.</source>
        <translation>Non esiste un dispositivo MIDI con quel numero. Scegliere un dispositivo dall&apos;elenco.</translation>
    </message>
    <message>
        <source>The MIDI device is not enabled.</source>
        <translation>Il dispositivo MIDI non è abilitato.</translation>
    </message>
    <message>
        <source>The MIDI port is busy: it is open already or refused the connection. Close the program using it, or choose another.</source>
        <translation>La porta MIDI è occupata: è già aperta o ha rifiutato la connessione. Chiudere il programma che la usa o sceglierne un&apos;altra.</translation>
    </message>
    <message>
        <source>No MIDI device is open. Choose a device from the list.</source>
        <translation>Nessun dispositivo MIDI è aperto. Scegliere un dispositivo dall&apos;elenco.</translation>
    </message>
    <message>
        <source>No MIDI driver is installed.</source>
        <translation>Nessun driver MIDI è installato.</translation>
    </message>
    <message>
        <source>There is not enough memory for the MIDI device. Close other programs and try again.</source>
        <translation>La memoria non basta per il dispositivo MIDI. Chiudere altri programmi e riprovare.</translation>
    </message>
    <message>
        <source>The MIDI device does not support this operation.</source>
        <translation>Il dispositivo MIDI non supporta questa operazione.</translation>
    </message>
    <message>
        <source>An invalid flag was passed to the MIDI services.</source>
        <translation>È stato passato un flag non valido ai servizi MIDI.</translation>
    </message>
    <message>
        <source>An invalid parameter was passed to the MIDI services, such as a word that is no MIDI message.</source>
        <translation>È stato passato un parametro non valido ai servizi MIDI, ad esempio una parola che non è un messaggio MIDI.</translation>
    </message>
    <message>
        <source>The MIDI port has gone since the device list was read. Reconnect it and choose it again, or restart Zelbrin.</source>
        <translation>La porta MIDI è scomparsa da quando è stato letto l&apos;elenco dei dispositivi. Ricollegarla e sceglierla di nuovo, o riavviare Zelbrin.</translation>
    </message>
    <message>
        <source>The built-in synthesizer found no General MIDI SoundFont. Install the package fluid-soundfont-gm, then restart Zelbrin.</source>
        <translation>Il sintetizzatore integrato non ha trovato alcun SoundFont General MIDI. Installare il pacchetto fluid-soundfont-gm, poi riavviare Zelbrin.</translation>
    </message>
    <message>
        <source>The JACK server of this MIDI port has shut down. Start JACK again, then choose the port again.</source>
        <translation>Il server JACK di questa porta MIDI si è chiuso. Avviare di nuovo JACK, poi scegliere di nuovo la porta.</translation>
    </message>
    <message>
        <source>The program behind this MIDI port has closed it. Choose the port again once it runs, or choose another device.</source>
        <translation>Il programma dietro questa porta MIDI l&apos;ha chiusa. Scegliere di nuovo la porta quando il programma è in funzione, o scegliere un altro dispositivo.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin.</source>
        <translation>Il SoundFont del sintetizzatore è danneggiato. Reinstallarlo, poi riavviare Zelbrin.</translation>
    </message>
    <message>
        <source>The built-in synthesizer&apos;s library (zelbrin-synth.so) is missing or cannot be loaded. Reinstall Zelbrin.</source>
        <translation>La libreria del sintetizzatore integrato (zelbrin-synth.so) manca o non può essere caricata. Reinstallare Zelbrin.</translation>
    </message>
    <message>
        <source>The JACK server does not answer. Once it runs again, choose the port again, or choose another device.</source>
        <translation>Il server JACK non risponde. Quando torna in funzione, scegliere di nuovo la porta o scegliere un altro dispositivo.</translation>
    </message>
    <message>
        <source>PipeWire runs, but Zelbrin uses JACK&apos;s own library, which lists none of PipeWire&apos;s ports; start it as &quot;pw-jack zelbrin&quot; to list them</source>
        <translation>PipeWire è in funzione, ma Zelbrin usa la libreria propria di JACK, che non elenca nessuna delle porte di PipeWire; avviarlo come &quot;pw-jack zelbrin&quot; per elencarle</translation>
    </message>
    <message>
        <source>The built-in synthesizer has no audio output (tried %1). Start a sound server, then restart Zelbrin.</source>
        <translation>Il sintetizzatore integrato non ha un&apos;uscita audio (provati: %1). Avviare un server audio, poi riavviare Zelbrin.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin: %1</source>
        <translation>Il SoundFont del sintetizzatore è danneggiato. Reinstallarlo, poi riavviare Zelbrin: %1</translation>
    </message>
    <message>
        <source>Unknown MIDI error code %1.</source>
        <translation>Codice di errore MIDI sconosciuto %1.</translation>
    </message>
    <message>
        <source>MIDI message not sent: status %1, data %2, %3 do not fit a MIDI short message.</source>
        <translation>Messaggio MIDI non inviato: lo stato %1 e i dati %2, %3 non entrano in un messaggio MIDI breve.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nessuna</translation>
    </message>
    <message>
        <source>Closing Previous Instance</source>
        <translation>Chiusura dell&apos;istanza precedente</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::AboutWindow</name>
    <message>
        <source>%1 icon</source>
        <translation>Icona di %1</translation>
    </message>
    <message>
        <source>Zelbrin was written to turn a computer keyboard into a piano. The quality of the sounds is dependent on your sound board qualities. The best sounds are usually heard using the MIDI Mapper device. </source>
        <translation>Zelbrin è nato per trasformare la tastiera del computer in un pianoforte. La qualità dei suoni dipende dalla scheda audio. I suoni migliori si ottengono di solito con il dispositivo MIDI Mapper. </translation>
    </message>
    <message>
        <source>Have a great day!!   %1</source>
        <translation>Buona giornata!!   %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Informazioni su %1</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Versione %1.%2.%3</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::MainWindow</name>
    <message>
        <source>(no MIDI output device)</source>
        <translation>(nessun dispositivo di uscita MIDI)</translation>
    </message>
    <message>
        <source>MIDI Device</source>
        <translation>Dispositivo MIDI</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Strumento</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>&amp;Demo</source>
        <translation>&amp;Demo</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Esci</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Tastiera</translation>
    </message>
    <message>
        <source>&amp;Octave</source>
        <translation>&amp;Ottava</translation>
    </message>
    <message>
        <source>&amp;Velocity</source>
        <translation>&amp;Velocity</translation>
    </message>
    <message>
        <source>&amp;Channel</source>
        <translation>&amp;Canale</translation>
    </message>
    <message>
        <source>&amp;Sustain	Space</source>
        <translation>&amp;Sustain	Spazio</translation>
    </message>
    <message>
        <source>Velocity by &amp;Position</source>
        <translation>Velocity dalla &amp;posizione</translation>
    </message>
    <message>
        <source>&amp;Glide</source>
        <translation>&amp;Glissando</translation>
    </message>
    <message>
        <source>&amp;All Notes Off	Esc</source>
        <translation>Spegni &amp;tutte le note	Esc</translation>
    </message>
    <message>
        <source>1. Select Device
2. Select Instrument
3. Play notes with Mouse or with
   noted Computer Keyboard key</source>
        <translation>1. Scegli il dispositivo
2. Scegli lo strumento
3. Suona con il mouse o con i
   tasti indicati sulla tastiera</translation>
    </message>
    <message>
        <source>Octave %1   Velocity %2   Channel %3</source>
        <translation>Ottava %1   Velocity %2   Canale %3</translation>
    </message>
</context>
</TS>
