<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>CommandLine</name>
    <message>
        <source>print this help and exit</source>
        <translation>afficher cette aide et quitter</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>afficher la version et quitter</translation>
    </message>
    <message>
        <source>print the MIDI devices, one a line, and exit</source>
        <translation>afficher les périphériques MIDI, un par ligne, et quitter</translation>
    </message>
    <message>
        <source>start on that device instead of entry 0</source>
        <translation>démarrer sur ce périphérique au lieu de l&apos;entrée 0</translation>
    </message>
    <message>
        <source>start on that instrument (0-127) instead of 0</source>
        <translation>démarrer sur cet instrument (0-127) au lieu de 0</translation>
    </message>
    <message>
        <source>light keys for the MIDI input, pass nothing on</source>
        <translation>allumer les touches pour l&apos;entrée MIDI, sans rien transmettre</translation>
    </message>
    <message>
        <source>play on MIDI channel N (1-16) instead of 1</source>
        <translation>jouer sur le canal MIDI N (1-16) au lieu de 1</translation>
    </message>
    <message>
        <source>shift the keys N octaves (-4 to 3) instead of 0</source>
        <translation>décaler les touches de N octaves (-4 à 3) au lieu de 0</translation>
    </message>
    <message>
        <source>play with velocity N (1-127) instead of 127</source>
        <translation>jouer avec la vélocité N (1-127) au lieu de 127</translation>
    </message>
    <message>
        <source>print the demos and their keys and exit</source>
        <translation>afficher les démos et leurs clés et quitter</translation>
    </message>
    <message>
        <source>write that demo as a MIDI file and exit</source>
        <translation>écrire cette démo dans un fichier MIDI et quitter</translation>
    </message>
    <message>
        <source>with --export-demo random: draw from seed N</source>
        <translation>avec --export-demo random : tirer à partir de la graine N</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>valeur manquante après « %1 »</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>option inconnue « %1 »</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; and &apos;--%2&apos; cannot be used together</source>
        <translation>« --%1 » et « --%2 » ne peuvent pas être utilisées ensemble</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos; after &apos;--export-demo&apos; (the demos: %2)</source>
        <translation>démo inconnue « %1 » après « --export-demo » (les démos : %2)</translation>
    </message>
    <message>
        <source>&apos;--export-demo %1&apos; needs the file to write</source>
        <translation>« --export-demo %1 » demande le fichier à écrire</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argument inattendu « %1 »</translation>
    </message>
    <message>
        <source>&apos;--seed&apos; applies to &apos;--export-demo random&apos; only</source>
        <translation>« --seed » ne s&apos;applique qu&apos;à « --export-demo random »</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--seed&apos;: a whole number from 0 to 18446744073709551615</source>
        <translation>valeur « %1 » invalide pour « --seed » : un nombre entier de 0 à 18446744073709551615</translation>
    </message>
    <message>
        <source>&apos;--no-midi-through&apos; applies only when the window starts</source>
        <translation>« --no-midi-through » ne s&apos;applique qu&apos;au démarrage de la fenêtre</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; applies only when the window starts</source>
        <translation>« --%1 » ne s&apos;applique qu&apos;au démarrage de la fenêtre</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--%2&apos;: a whole number from %3 to %4</source>
        <translation>valeur « %1 » invalide pour « --%2 » : un nombre entier de %3 à %4</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; needs a name or a number</source>
        <translation>« --%1 » demande un nom ou un numéro</translation>
    </message>
    <message>
        <source>Usage: zelbrin [OPTION]...
  or:  zelbrin --export-demo KEY FILE [--seed N]
A 32-key virtual MIDI piano, played with the mouse or the computer keyboard
through the built-in General MIDI synthesizer or any ALSA or JACK MIDI port.
</source>
        <translation>Utilisation : zelbrin [OPTION]...
         ou : zelbrin --export-demo KEY FILE [--seed N]
Un piano MIDI virtuel de 32 touches, joué à la souris ou au clavier de
l&apos;ordinateur, par le synthétiseur General MIDI intégré ou par tout port MIDI
ALSA ou JACK.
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
        <translation>Un NAME choisit l&apos;entrée qui porte exactement ce texte, sinon la seule entrée
qui le contient (sans tenir compte de la casse) ; un NUMBER est le numéro de
l&apos;entrée dans la liste. Les clés des démos sont celles qu&apos;affiche --list-demos.
Les options propres à Qt, comme -platform et -style, vont à Qt.

Code de sortie : 0 en cas de succès ; 1 s&apos;il n&apos;y a pas d&apos;affichage ou si le
fichier ne peut pas être écrit ; 2 pour une option, une valeur ou un nom erronés.
</translation>
    </message>
    <message>
        <source>Try &apos;zelbrin --help&apos; for more information.</source>
        <translation>Essayez « zelbrin --help » pour plus d&apos;informations.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device to choose from</source>
        <translation>« %1 » : aucun périphérique à choisir</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 devices; give its number or more of its name:</source>
        <translation>« %1 » désigne %2 périphériques ; donnez son numéro ou une plus grande partie de son nom :</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device %2; the devices are:</source>
        <translation>« %1 » : il n&apos;y a pas de périphérique %2 ; les périphériques sont :</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no device; the devices are:</source>
        <translation>« %1 » ne désigne aucun périphérique ; les périphériques sont :</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument to choose from</source>
        <translation>« %1 » : aucun instrument à choisir</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 instruments; give its number or more of its name:</source>
        <translation>« %1 » désigne %2 instruments ; donnez son numéro ou une plus grande partie de son nom :</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument %2; the instruments are:</source>
        <translation>« %1 » : il n&apos;y a pas d&apos;instrument %2 ; les instruments sont :</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no instrument; the instruments are:</source>
        <translation>« %1 » ne désigne aucun instrument ; les instruments sont :</translation>
    </message>
    <message>
        <source>Filename refers to a socket</source>
        <translation>Le nom de fichier désigne un socket</translation>
    </message>
    <message>
        <source>Filename refers to a block device</source>
        <translation>Le nom de fichier désigne un périphérique bloc</translation>
    </message>
    <message>
        <source>Filename refers to no regular file</source>
        <translation>Le nom de fichier ne désigne pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos;</source>
        <translation>démo inconnue « %1 »</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>impossible d&apos;écrire sur la sortie standard : %1</translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation>impossible d&apos;écrire « %1 » : %2</translation>
    </message>
    <message>
        <source>nothing to do without a device or a window</source>
        <translation>rien à faire sans périphérique ni fenêtre</translation>
    </message>
    <message>
        <source>no MIDI output device</source>
        <translation>aucun périphérique de sortie MIDI</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>remarque : %1</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY n&apos;est pas défini</translation>
    </message>
    <message>
        <source>the X11 display &apos;%1&apos; does not answer</source>
        <translation>l&apos;affichage X11 « %1 » ne répond pas</translation>
    </message>
    <message>
        <source>WAYLAND_DISPLAY is not set</source>
        <translation>WAYLAND_DISPLAY n&apos;est pas défini</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY</source>
        <translation>XDG_RUNTIME_DIR n&apos;est pas défini pour WAYLAND_DISPLAY</translation>
    </message>
    <message>
        <source>the Wayland socket path &apos;%1&apos; is too long</source>
        <translation>le chemin du socket Wayland « %1 » est trop long</translation>
    </message>
    <message>
        <source>no Wayland compositor answers at &apos;%1&apos;</source>
        <translation>aucun compositeur Wayland ne répond à « %1 »</translation>
    </message>
    <message>
        <source>Qt has no platform plugin %1 (it has %2)</source>
        <translation>Qt n&apos;a pas de greffon de plateforme %1 (il a %2)</translation>
    </message>
    <message>
        <source> or </source>
        <translation> ou </translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>no display to open the window on: %1</source>
        <translation>aucun affichage où ouvrir la fenêtre : %1</translation>
    </message>
    <message>
        <source>, and </source>
        <translation> et </translation>
    </message>
</context>
<context>
    <name>Demo</name>
    <message>
        <source>     with %1</source>
        <translation>     avec %1</translation>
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
        <translation>Son &amp;aléatoire</translation>
    </message>
    <message>
        <source>DEMO: Swanee River</source>
        <translation>DÉMO&#xa0;: Swanee River</translation>
    </message>
    <message>
        <source>DEMO: Mockingbird Song</source>
        <translation>DÉMO&#xa0;: Mockingbird Song</translation>
    </message>
    <message>
        <source>DEMO: Dueling Banjos</source>
        <translation>DÉMO&#xa0;: Dueling Banjos</translation>
    </message>
    <message>
        <source>DEMO: Beer Barrel Polka</source>
        <translation>DÉMO&#xa0;: Beer Barrel Polka</translation>
    </message>
    <message>
        <source>     with String Ensemble</source>
        <translation>     avec ensemble de cordes</translation>
    </message>
    <message>
        <source>     with Music Box &amp; Effects</source>
        <translation>     avec boîte à musique &amp; effets</translation>
    </message>
    <message>
        <source>     with Banjo &amp; Guitar</source>
        <translation>     avec banjo &amp; guitare</translation>
    </message>
    <message>
        <source>     with Accordian</source>
        <translation>     avec accordéon</translation>
    </message>
    <message>
        <source>CLICK HERE TO STOP DEMO</source>
        <translation>CLIQUER ICI POUR ARRÊTER</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>The MIDI operation succeeded.</source>
        <translation>L&apos;opération MIDI a réussi.</translation>
    </message>
    <message>
        <source>The MIDI system did not take the message. Choose the device again, or choose another device.</source>
        <translation>Le système MIDI n&apos;a pas accepté le message. Choisissez à nouveau le périphérique, ou un autre.</translation>
    </message>
    <message>
        <source>There is no MIDI device with that number. Choose a device from the list.</source>
        <translation>Il n&apos;y a pas de périphérique MIDI portant ce numéro. Choisissez un périphérique dans la liste.</translation>
    </message>
    <message>
        <source>The MIDI device is not enabled.</source>
        <translation>Le périphérique MIDI n&apos;est pas activé.</translation>
    </message>
    <message>
        <source>The MIDI port is busy: it is open already or refused the connection. Close the program using it, or choose another.</source>
        <translation>Le port MIDI est occupé : il est déjà ouvert ou a refusé la connexion. Fermez le programme qui l&apos;utilise, ou choisissez-en un autre.</translation>
    </message>
    <message>
        <source>No MIDI device is open. Choose a device from the list.</source>
        <translation>Aucun périphérique MIDI n&apos;est ouvert. Choisissez un périphérique dans la liste.</translation>
    </message>
    <message>
        <source>No MIDI driver is installed.</source>
        <translation>Aucun pilote MIDI n&apos;est installé.</translation>
    </message>
    <message>
        <source>There is not enough memory for the MIDI device. Close other programs and try again.</source>
        <translation>La mémoire est insuffisante pour le périphérique MIDI. Fermez d&apos;autres programmes et réessayez.</translation>
    </message>
    <message>
        <source>The MIDI device does not support this operation.</source>
        <translation>Le périphérique MIDI ne prend pas en charge cette opération.</translation>
    </message>
    <message>
        <source>An invalid flag was passed to the MIDI services.</source>
        <translation>Un indicateur invalide a été transmis aux services MIDI.</translation>
    </message>
    <message>
        <source>An invalid parameter was passed to the MIDI services, such as a word that is no MIDI message.</source>
        <translation>Un paramètre invalide a été transmis aux services MIDI, par exemple un mot qui n&apos;est pas un message MIDI.</translation>
    </message>
    <message>
        <source>The MIDI port has gone since the device list was read. Reconnect it and choose it again, or restart Zelbrin.</source>
        <translation>Le port MIDI a disparu depuis la lecture de la liste des périphériques. Rebranchez-le et choisissez-le à nouveau, ou redémarrez Zelbrin.</translation>
    </message>
    <message>
        <source>The built-in synthesizer found no General MIDI SoundFont. Install the package fluid-soundfont-gm, then restart Zelbrin.</source>
        <translation>Le synthétiseur intégré n&apos;a trouvé aucune SoundFont General MIDI. Installez le paquet fluid-soundfont-gm, puis redémarrez Zelbrin.</translation>
    </message>
    <message>
        <source>The JACK server of this MIDI port has shut down. Start JACK again, then choose the port again.</source>
        <translation>Le serveur JACK de ce port MIDI s&apos;est arrêté. Relancez JACK, puis choisissez à nouveau le port.</translation>
    </message>
    <message>
        <source>The program behind this MIDI port has closed it. Choose the port again once it runs, or choose another device.</source>
        <translation>Le programme derrière ce port MIDI l&apos;a fermé. Choisissez à nouveau le port une fois le programme relancé, ou choisissez un autre périphérique.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin.</source>
        <translation>La SoundFont du synthétiseur est endommagée. Réinstallez-la, puis redémarrez Zelbrin.</translation>
    </message>
    <message>
        <source>The built-in synthesizer&apos;s library (zelbrin-synth.so) is missing or cannot be loaded. Reinstall Zelbrin.</source>
        <translation>La bibliothèque du synthétiseur intégré (zelbrin-synth.so) est absente ou ne peut pas être chargée. Réinstallez Zelbrin.</translation>
    </message>
    <message>
        <source>The JACK server does not answer. Once it runs again, choose the port again, or choose another device.</source>
        <translation>Le serveur JACK ne répond pas. Quand il fonctionnera à nouveau, choisissez encore le port, ou choisissez un autre périphérique.</translation>
    </message>
    <message>
        <source>PipeWire runs, but Zelbrin uses JACK&apos;s own library, which lists none of PipeWire&apos;s ports; start it as &quot;pw-jack zelbrin&quot; to list them</source>
        <translation>PipeWire fonctionne, mais Zelbrin utilise la bibliothèque propre à JACK, qui ne liste aucun des ports de PipeWire ; lancez-le avec « pw-jack zelbrin » pour les lister</translation>
    </message>
    <message>
        <source>The built-in synthesizer has no audio output (tried %1). Start a sound server, then restart Zelbrin.</source>
        <translation>Le synthétiseur intégré n&apos;a pas de sortie audio (essayé : %1). Lancez un serveur de son, puis redémarrez Zelbrin.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin: %1</source>
        <translation>La SoundFont du synthétiseur est endommagée. Réinstallez-la, puis redémarrez Zelbrin : %1</translation>
    </message>
    <message>
        <source>Unknown MIDI error code %1.</source>
        <translation>Code d&apos;erreur MIDI inconnu %1.</translation>
    </message>
    <message>
        <source>MIDI message not sent: status %1, data %2, %3 do not fit a MIDI short message.</source>
        <translation>Message MIDI non envoyé : le statut %1 et les données %2, %3 ne tiennent pas dans un message MIDI court.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucune</translation>
    </message>
    <message>
        <source>Closing Previous Instance</source>
        <translation>Fermeture de l&apos;instance précédente</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::AboutWindow</name>
    <message>
        <source>%1 icon</source>
        <translation>Icône de %1</translation>
    </message>
    <message>
        <source>Zelbrin was written to turn a computer keyboard into a piano. The quality of the sounds is dependent on your sound board qualities. The best sounds are usually heard using the MIDI Mapper device. </source>
        <translation>Zelbrin a été écrit pour faire d&apos;un clavier d&apos;ordinateur un piano. La qualité des sons dépend de votre carte son. Les meilleurs sons s&apos;obtiennent en général avec le périphérique MIDI Mapper. </translation>
    </message>
    <message>
        <source>Have a great day!!   %1</source>
        <translation>Excellente journée !!   %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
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
        <translation>(aucun périphérique de sortie MIDI)</translation>
    </message>
    <message>
        <source>MIDI Device</source>
        <translation>Périphérique MIDI</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>&amp;Demo</source>
        <translation>&amp;Démo</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Clavier</translation>
    </message>
    <message>
        <source>&amp;Octave</source>
        <translation>&amp;Octave</translation>
    </message>
    <message>
        <source>&amp;Velocity</source>
        <translation>&amp;Vélocité</translation>
    </message>
    <message>
        <source>&amp;Channel</source>
        <translation>&amp;Canal</translation>
    </message>
    <message>
        <source>&amp;Sustain	Space</source>
        <translation>&amp;Sustain	Espace</translation>
    </message>
    <message>
        <source>Velocity by &amp;Position</source>
        <translation>Vélocité selon la &amp;position</translation>
    </message>
    <message>
        <source>&amp;Glide</source>
        <translation>&amp;Glissando</translation>
    </message>
    <message>
        <source>&amp;All Notes Off	Esc</source>
        <translation>Arrêter toutes les &amp;notes	Échap</translation>
    </message>
    <message>
        <source>1. Select Device
2. Select Instrument
3. Play notes with Mouse or with
   noted Computer Keyboard key</source>
        <translation>1. Choisir le périphérique
2. Choisir l&apos;instrument
3. Jouer avec la souris ou avec
   les touches indiquées du clavier</translation>
    </message>
    <message>
        <source>Octave %1   Velocity %2   Channel %3</source>
        <translation>Octave %1   Vélocité %2   Canal %3</translation>
    </message>
</context>
</TS>
