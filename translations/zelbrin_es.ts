<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>CommandLine</name>
    <message>
        <source>print this help and exit</source>
        <translation>mostrar esta ayuda y salir</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>mostrar la versión y salir</translation>
    </message>
    <message>
        <source>print the MIDI devices, one a line, and exit</source>
        <translation>mostrar los dispositivos MIDI, uno por línea, y salir</translation>
    </message>
    <message>
        <source>start on that device instead of entry 0</source>
        <translation>empezar con ese dispositivo en lugar de la entrada 0</translation>
    </message>
    <message>
        <source>start on that instrument (0-127) instead of 0</source>
        <translation>empezar con ese instrumento (0-127) en lugar del 0</translation>
    </message>
    <message>
        <source>light keys for the MIDI input, pass nothing on</source>
        <translation>iluminar las teclas de la entrada MIDI sin reenviar nada</translation>
    </message>
    <message>
        <source>play on MIDI channel N (1-16) instead of 1</source>
        <translation>tocar en el canal MIDI N (1-16) en lugar del 1</translation>
    </message>
    <message>
        <source>shift the keys N octaves (-4 to 3) instead of 0</source>
        <translation>desplazar las teclas N octavas (-4 a 3) en lugar de 0</translation>
    </message>
    <message>
        <source>play with velocity N (1-127) instead of 127</source>
        <translation>tocar con velocidad N (1-127) en lugar de 127</translation>
    </message>
    <message>
        <source>print the demos and their keys and exit</source>
        <translation>mostrar las demos y sus claves y salir</translation>
    </message>
    <message>
        <source>write that demo as a MIDI file and exit</source>
        <translation>escribir esa demo como archivo MIDI y salir</translation>
    </message>
    <message>
        <source>with --export-demo random: draw from seed N</source>
        <translation>con --export-demo random: sortear a partir de la semilla N</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>falta el valor tras «%1»</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opción desconocida «%1»</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; and &apos;--%2&apos; cannot be used together</source>
        <translation>«--%1» y «--%2» no pueden usarse juntas</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos; after &apos;--export-demo&apos; (the demos: %2)</source>
        <translation>demo desconocida «%1» tras «--export-demo» (las demos: %2)</translation>
    </message>
    <message>
        <source>&apos;--export-demo %1&apos; needs the file to write</source>
        <translation>«--export-demo %1» necesita el archivo que se escribirá</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argumento inesperado «%1»</translation>
    </message>
    <message>
        <source>&apos;--seed&apos; applies to &apos;--export-demo random&apos; only</source>
        <translation>«--seed» solo se aplica a «--export-demo random»</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--seed&apos;: a whole number from 0 to 18446744073709551615</source>
        <translation>valor «%1» no válido para «--seed»: un número entero de 0 a 18446744073709551615</translation>
    </message>
    <message>
        <source>&apos;--no-midi-through&apos; applies only when the window starts</source>
        <translation>«--no-midi-through» solo se aplica cuando se abre la ventana</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; applies only when the window starts</source>
        <translation>«--%1» solo se aplica cuando se abre la ventana</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--%2&apos;: a whole number from %3 to %4</source>
        <translation>valor «%1» no válido para «--%2»: un número entero de %3 a %4</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; needs a name or a number</source>
        <translation>«--%1» necesita un nombre o un número</translation>
    </message>
    <message>
        <source>Usage: zelbrin [OPTION]...
  or:  zelbrin --export-demo KEY FILE [--seed N]
A 32-key virtual MIDI piano, played with the mouse or the computer keyboard
through the built-in General MIDI synthesizer or any ALSA or JACK MIDI port.
</source>
        <translation>Uso: zelbrin [OPCIÓN]...
  o:  zelbrin --export-demo KEY FILE [--seed N]
Un piano MIDI virtual de 32 teclas que se toca con el ratón o con el teclado
del ordenador, a través del sintetizador General MIDI integrado o de cualquier
puerto MIDI de ALSA o JACK.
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
        <translation>Un NAME elige la entrada con exactamente ese texto o, si no, la única entrada
que lo contiene (sin distinguir mayúsculas); un NUMBER es el número de la
entrada en la lista. Las claves de las demos son las que muestra --list-demos.
Las opciones propias de Qt, como -platform y -style, van a Qt.

Estado de salida: 0 si todo va bien; 1 si no hay pantalla o no se puede
escribir el archivo; 2 si una opción, un valor o un nombre es erróneo.
</translation>
    </message>
    <message>
        <source>Try &apos;zelbrin --help&apos; for more information.</source>
        <translation>Pruebe «zelbrin --help» para más información.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device to choose from</source>
        <translation>«%1»: no hay ningún dispositivo entre el que elegir</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 devices; give its number or more of its name:</source>
        <translation>«%1» designa %2 dispositivos; indique su número o más de su nombre:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device %2; the devices are:</source>
        <translation>«%1»: no existe el dispositivo %2; los dispositivos son:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no device; the devices are:</source>
        <translation>«%1» no designa ningún dispositivo; los dispositivos son:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument to choose from</source>
        <translation>«%1»: no hay ningún instrumento entre el que elegir</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 instruments; give its number or more of its name:</source>
        <translation>«%1» designa %2 instrumentos; indique su número o más de su nombre:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument %2; the instruments are:</source>
        <translation>«%1»: no existe el instrumento %2; los instrumentos son:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no instrument; the instruments are:</source>
        <translation>«%1» no designa ningún instrumento; los instrumentos son:</translation>
    </message>
    <message>
        <source>Filename refers to a socket</source>
        <translation>El nombre de archivo se refiere a un socket</translation>
    </message>
    <message>
        <source>Filename refers to a block device</source>
        <translation>El nombre de archivo se refiere a un dispositivo de bloques</translation>
    </message>
    <message>
        <source>Filename refers to no regular file</source>
        <translation>El nombre de archivo no se refiere a un archivo normal</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos;</source>
        <translation>demo desconocida «%1»</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>no se puede escribir en la salida estándar: %1</translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation>no se puede escribir «%1»: %2</translation>
    </message>
    <message>
        <source>nothing to do without a device or a window</source>
        <translation>no hay nada que hacer sin un dispositivo o una ventana</translation>
    </message>
    <message>
        <source>no MIDI output device</source>
        <translation>ningún dispositivo de salida MIDI</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>nota: %1</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY no está definida</translation>
    </message>
    <message>
        <source>the X11 display &apos;%1&apos; does not answer</source>
        <translation>la pantalla X11 «%1» no responde</translation>
    </message>
    <message>
        <source>WAYLAND_DISPLAY is not set</source>
        <translation>WAYLAND_DISPLAY no está definida</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY</source>
        <translation>XDG_RUNTIME_DIR no está definida para WAYLAND_DISPLAY</translation>
    </message>
    <message>
        <source>the Wayland socket path &apos;%1&apos; is too long</source>
        <translation>la ruta del socket de Wayland «%1» es demasiado larga</translation>
    </message>
    <message>
        <source>no Wayland compositor answers at &apos;%1&apos;</source>
        <translation>ningún compositor de Wayland responde en «%1»</translation>
    </message>
    <message>
        <source>Qt has no platform plugin %1 (it has %2)</source>
        <translation>Qt no tiene el complemento de plataforma %1 (tiene %2)</translation>
    </message>
    <message>
        <source> or </source>
        <translation> o </translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source>no display to open the window on: %1</source>
        <translation>no hay pantalla donde abrir la ventana: %1</translation>
    </message>
    <message>
        <source>, and </source>
        <translation> y </translation>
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
        <translation>Sonido &amp;aleatorio</translation>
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
        <translation>     con conjunto de cuerdas</translation>
    </message>
    <message>
        <source>     with Music Box &amp; Effects</source>
        <translation>     con caja de música y efectos</translation>
    </message>
    <message>
        <source>     with Banjo &amp; Guitar</source>
        <translation>     con banjo y guitarra</translation>
    </message>
    <message>
        <source>     with Accordian</source>
        <translation>     con acordeón</translation>
    </message>
    <message>
        <source>CLICK HERE TO STOP DEMO</source>
        <translation>CLIC AQUÍ PARA DETENER</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>The MIDI operation succeeded.</source>
        <translation>La operación MIDI se completó correctamente.</translation>
    </message>
    <message>
        <source>The MIDI system did not take the message. Choose the device again, or choose another device.</source>
        <translation>El sistema MIDI no aceptó el mensaje. Vuelva a elegir el dispositivo o elija otro.</translation>
    </message>
    <message>
        <source>There is no MIDI device with that number. Choose a device from the list.</source>
        <translation>No hay ningún dispositivo MIDI con ese número. Elija un dispositivo de la lista.</translation>
    </message>
    <message>
        <source>The MIDI device is not enabled.</source>
        <translation>El dispositivo MIDI no está activado.</translation>
    </message>
    <message>
        <source>The MIDI port is busy: it is open already or refused the connection. Close the program using it, or choose another.</source>
        <translation>El puerto MIDI está ocupado: ya está abierto o rechazó la conexión. Cierre el programa que lo usa o elija otro.</translation>
    </message>
    <message>
        <source>No MIDI device is open. Choose a device from the list.</source>
        <translation>No hay ningún dispositivo MIDI abierto. Elija un dispositivo de la lista.</translation>
    </message>
    <message>
        <source>No MIDI driver is installed.</source>
        <translation>No hay ningún controlador MIDI instalado.</translation>
    </message>
    <message>
        <source>There is not enough memory for the MIDI device. Close other programs and try again.</source>
        <translation>No hay memoria suficiente para el dispositivo MIDI. Cierre otros programas y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>The MIDI device does not support this operation.</source>
        <translation>El dispositivo MIDI no admite esta operación.</translation>
    </message>
    <message>
        <source>An invalid flag was passed to the MIDI services.</source>
        <translation>Se pasó un indicador no válido a los servicios MIDI.</translation>
    </message>
    <message>
        <source>An invalid parameter was passed to the MIDI services, such as a word that is no MIDI message.</source>
        <translation>Se pasó un parámetro no válido a los servicios MIDI, como una palabra que no es un mensaje MIDI.</translation>
    </message>
    <message>
        <source>The MIDI port has gone since the device list was read. Reconnect it and choose it again, or restart Zelbrin.</source>
        <translation>El puerto MIDI ha desaparecido desde que se leyó la lista de dispositivos. Vuelva a conectarlo y elíjalo de nuevo, o reinicie Zelbrin.</translation>
    </message>
    <message>
        <source>The built-in synthesizer found no General MIDI SoundFont. Install the package fluid-soundfont-gm, then restart Zelbrin.</source>
        <translation>El sintetizador integrado no encontró ninguna SoundFont General MIDI. Instale el paquete fluid-soundfont-gm y reinicie Zelbrin.</translation>
    </message>
    <message>
        <source>The JACK server of this MIDI port has shut down. Start JACK again, then choose the port again.</source>
        <translation>El servidor JACK de este puerto MIDI se ha detenido. Vuelva a iniciar JACK y elija de nuevo el puerto.</translation>
    </message>
    <message>
        <source>The program behind this MIDI port has closed it. Choose the port again once it runs, or choose another device.</source>
        <translation>El programa que hay detrás de este puerto MIDI lo ha cerrado. Elija de nuevo el puerto cuando vuelva a funcionar, o elija otro dispositivo.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin.</source>
        <translation>La SoundFont del sintetizador está dañada. Vuelva a instalarla y reinicie Zelbrin.</translation>
    </message>
    <message>
        <source>The built-in synthesizer&apos;s library (zelbrin-synth.so) is missing or cannot be loaded. Reinstall Zelbrin.</source>
        <translation>Falta la biblioteca del sintetizador integrado (zelbrin-synth.so) o no se puede cargar. Vuelva a instalar Zelbrin.</translation>
    </message>
    <message>
        <source>The JACK server does not answer. Once it runs again, choose the port again, or choose another device.</source>
        <translation>El servidor JACK no responde. Cuando vuelva a funcionar, elija de nuevo el puerto o elija otro dispositivo.</translation>
    </message>
    <message>
        <source>PipeWire runs, but Zelbrin uses JACK&apos;s own library, which lists none of PipeWire&apos;s ports; start it as &quot;pw-jack zelbrin&quot; to list them</source>
        <translation>PipeWire está en marcha, pero Zelbrin usa la biblioteca propia de JACK, que no lista ninguno de los puertos de PipeWire; inícielo como «pw-jack zelbrin» para listarlos</translation>
    </message>
    <message>
        <source>The built-in synthesizer has no audio output (tried %1). Start a sound server, then restart Zelbrin.</source>
        <translation>El sintetizador integrado no tiene salida de audio (se probó: %1). Inicie un servidor de sonido y reinicie Zelbrin.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin: %1</source>
        <translation>La SoundFont del sintetizador está dañada. Vuelva a instalarla y reinicie Zelbrin: %1</translation>
    </message>
    <message>
        <source>Unknown MIDI error code %1.</source>
        <translation>Código de error MIDI desconocido %1.</translation>
    </message>
    <message>
        <source>MIDI message not sent: status %1, data %2, %3 do not fit a MIDI short message.</source>
        <translation>Mensaje MIDI no enviado: el estado %1 y los datos %2, %3 no caben en un mensaje MIDI corto.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguna</translation>
    </message>
    <message>
        <source>Closing Previous Instance</source>
        <translation>Cerrando la instancia anterior</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::AboutWindow</name>
    <message>
        <source>%1 icon</source>
        <translation>Icono de %1</translation>
    </message>
    <message>
        <source>Zelbrin was written to turn a computer keyboard into a piano. The quality of the sounds is dependent on your sound board qualities. The best sounds are usually heard using the MIDI Mapper device. </source>
        <translation>Zelbrin se escribió para convertir el teclado del ordenador en un piano. La calidad de los sonidos depende de su tarjeta de sonido. Los mejores sonidos suelen oírse con el dispositivo MIDI Mapper. </translation>
    </message>
    <message>
        <source>Have a great day!!   %1</source>
        <translation>¡¡Que tenga un gran día!!   %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Acerca de %1</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Versión %1.%2.%3</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::MainWindow</name>
    <message>
        <source>(no MIDI output device)</source>
        <translation>(ningún dispositivo de salida MIDI)</translation>
    </message>
    <message>
        <source>MIDI Device</source>
        <translation>Dispositivo MIDI</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrumento</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>&amp;Demo</source>
        <translation>&amp;Demo</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Teclado</translation>
    </message>
    <message>
        <source>&amp;Octave</source>
        <translation>&amp;Octava</translation>
    </message>
    <message>
        <source>&amp;Velocity</source>
        <translation>&amp;Velocidad</translation>
    </message>
    <message>
        <source>&amp;Channel</source>
        <translation>&amp;Canal</translation>
    </message>
    <message>
        <source>&amp;Sustain	Space</source>
        <translation>&amp;Sostenido	Espacio</translation>
    </message>
    <message>
        <source>Velocity by &amp;Position</source>
        <translation>Velocidad según la &amp;posición</translation>
    </message>
    <message>
        <source>&amp;Glide</source>
        <translation>&amp;Glissando</translation>
    </message>
    <message>
        <source>&amp;All Notes Off	Esc</source>
        <translation>&amp;Apagar todas las notas	Esc</translation>
    </message>
    <message>
        <source>1. Select Device
2. Select Instrument
3. Play notes with Mouse or with
   noted Computer Keyboard key</source>
        <translation>1. Elija el dispositivo
2. Elija el instrumento
3. Toque con el ratón o con las
   teclas indicadas del teclado</translation>
    </message>
    <message>
        <source>Octave %1   Velocity %2   Channel %3</source>
        <translation>Octava %1   Velocidad %2   Canal %3</translation>
    </message>
</context>
</TS>
