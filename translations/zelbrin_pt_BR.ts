<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>CommandLine</name>
    <message>
        <source>print this help and exit</source>
        <translation>mostra esta ajuda e sai</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>mostra a versão e sai</translation>
    </message>
    <message>
        <source>print the MIDI devices, one a line, and exit</source>
        <translation>mostra os dispositivos MIDI, um por linha, e sai</translation>
    </message>
    <message>
        <source>start on that device instead of entry 0</source>
        <translation>inicia com esse dispositivo em vez da entrada 0</translation>
    </message>
    <message>
        <source>start on that instrument (0-127) instead of 0</source>
        <translation>inicia com esse instrumento (0-127) em vez do 0</translation>
    </message>
    <message>
        <source>light keys for the MIDI input, pass nothing on</source>
        <translation>acende as teclas da entrada MIDI sem repassar nada</translation>
    </message>
    <message>
        <source>play on MIDI channel N (1-16) instead of 1</source>
        <translation>toca no canal MIDI N (1-16) em vez do 1</translation>
    </message>
    <message>
        <source>shift the keys N octaves (-4 to 3) instead of 0</source>
        <translation>desloca as teclas N oitavas (-4 a 3) em vez de 0</translation>
    </message>
    <message>
        <source>play with velocity N (1-127) instead of 127</source>
        <translation>toca com velocidade N (1-127) em vez de 127</translation>
    </message>
    <message>
        <source>print the demos and their keys and exit</source>
        <translation>mostra as demos e suas chaves e sai</translation>
    </message>
    <message>
        <source>write that demo as a MIDI file and exit</source>
        <translation>grava essa demo como arquivo MIDI e sai</translation>
    </message>
    <message>
        <source>with --export-demo random: draw from seed N</source>
        <translation>com --export-demo random: sorteia a partir da semente N</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>faltando valor após &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opção desconhecida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; and &apos;--%2&apos; cannot be used together</source>
        <translation>&apos;--%1&apos; e &apos;--%2&apos; não podem ser usadas juntas</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos; after &apos;--export-demo&apos; (the demos: %2)</source>
        <translation>demo desconhecida &apos;%1&apos; após &apos;--export-demo&apos; (as demos: %2)</translation>
    </message>
    <message>
        <source>&apos;--export-demo %1&apos; needs the file to write</source>
        <translation>&apos;--export-demo %1&apos; precisa do arquivo a gravar</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argumento inesperado &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;--seed&apos; applies to &apos;--export-demo random&apos; only</source>
        <translation>&apos;--seed&apos; vale somente para &apos;--export-demo random&apos;</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--seed&apos;: a whole number from 0 to 18446744073709551615</source>
        <translation>valor &apos;%1&apos; inválido para &apos;--seed&apos;: um número inteiro de 0 a 18446744073709551615</translation>
    </message>
    <message>
        <source>&apos;--no-midi-through&apos; applies only when the window starts</source>
        <translation>&apos;--no-midi-through&apos; vale somente quando a janela é aberta</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; applies only when the window starts</source>
        <translation>&apos;--%1&apos; vale somente quando a janela é aberta</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--%2&apos;: a whole number from %3 to %4</source>
        <translation>valor &apos;%1&apos; inválido para &apos;--%2&apos;: um número inteiro de %3 a %4</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; needs a name or a number</source>
        <translation>&apos;--%1&apos; precisa de um nome ou um número</translation>
    </message>
    <message>
        <source>Usage: zelbrin [OPTION]...
  or:  zelbrin --export-demo KEY FILE [--seed N]
A 32-key virtual MIDI piano, played with the mouse or the computer keyboard
through the built-in General MIDI synthesizer or any ALSA or JACK MIDI port.
</source>
        <translation>Uso: zelbrin [OPÇÃO]...
  ou: zelbrin --export-demo KEY FILE [--seed N]
Um piano MIDI virtual de 32 teclas, tocado com o mouse ou com o teclado do
computador pelo sintetizador General MIDI embutido ou por qualquer porta MIDI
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
        <translation>Um NAME escolhe a entrada com exatamente esse texto ou, se não houver, a única
entrada que o contém (sem distinguir maiúsculas); um NUMBER é o número da
entrada na lista. As chaves das demos são as que --list-demos mostra. As
opções próprias do Qt, como -platform e -style, vão para o Qt.

Status de saída: 0 em caso de sucesso; 1 quando não há tela ou o arquivo não
pode ser gravado; 2 para uma opção, valor ou nome errado.
</translation>
    </message>
    <message>
        <source>Try &apos;zelbrin --help&apos; for more information.</source>
        <translation>Tente &apos;zelbrin --help&apos; para mais informações.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device to choose from</source>
        <translation>&apos;%1&apos;: não há nenhum dispositivo para escolher</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 devices; give its number or more of its name:</source>
        <translation>&apos;%1&apos; indica %2 dispositivos; informe o número ou mais do nome:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device %2; the devices are:</source>
        <translation>&apos;%1&apos;: não existe o dispositivo %2; os dispositivos são:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no device; the devices are:</source>
        <translation>&apos;%1&apos; não indica nenhum dispositivo; os dispositivos são:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument to choose from</source>
        <translation>&apos;%1&apos;: não há nenhum instrumento para escolher</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 instruments; give its number or more of its name:</source>
        <translation>&apos;%1&apos; indica %2 instrumentos; informe o número ou mais do nome:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument %2; the instruments are:</source>
        <translation>&apos;%1&apos;: não existe o instrumento %2; os instrumentos são:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no instrument; the instruments are:</source>
        <translation>&apos;%1&apos; não indica nenhum instrumento; os instrumentos são:</translation>
    </message>
    <message>
        <source>Filename refers to a socket</source>
        <translation>O nome do arquivo se refere a um socket</translation>
    </message>
    <message>
        <source>Filename refers to a block device</source>
        <translation>O nome do arquivo se refere a um dispositivo de blocos</translation>
    </message>
    <message>
        <source>Filename refers to no regular file</source>
        <translation>O nome do arquivo não se refere a um arquivo comum</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos;</source>
        <translation>demo desconhecida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>não é possível gravar na saída padrão: %1</translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation>não é possível gravar &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>nothing to do without a device or a window</source>
        <translation>nada a fazer sem um dispositivo ou uma janela</translation>
    </message>
    <message>
        <source>no MIDI output device</source>
        <translation>nenhum dispositivo de saída MIDI</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>observação: %1</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY não está definida</translation>
    </message>
    <message>
        <source>the X11 display &apos;%1&apos; does not answer</source>
        <translation>a tela X11 &apos;%1&apos; não responde</translation>
    </message>
    <message>
        <source>WAYLAND_DISPLAY is not set</source>
        <translation>WAYLAND_DISPLAY não está definida</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY</source>
        <translation>XDG_RUNTIME_DIR não está definida para WAYLAND_DISPLAY</translation>
    </message>
    <message>
        <source>the Wayland socket path &apos;%1&apos; is too long</source>
        <translation>o caminho do socket Wayland &apos;%1&apos; é longo demais</translation>
    </message>
    <message>
        <source>no Wayland compositor answers at &apos;%1&apos;</source>
        <translation>nenhum compositor Wayland responde em &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Qt has no platform plugin %1 (it has %2)</source>
        <translation>o Qt não tem o plugin de plataforma %1 (tem %2)</translation>
    </message>
    <message>
        <source> or </source>
        <translation> ou </translation>
    </message>
    <message>
        <source>none</source>
        <translation>nenhum</translation>
    </message>
    <message>
        <source>no display to open the window on: %1</source>
        <translation>nenhuma tela onde abrir a janela: %1</translation>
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
        <translation>     com %1</translation>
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
        <translation>&amp;Polca</translation>
    </message>
    <message>
        <source>&amp;Random Voice</source>
        <translation>Som &amp;aleatório</translation>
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
        <translation>     com conjunto de cordas</translation>
    </message>
    <message>
        <source>     with Music Box &amp; Effects</source>
        <translation>     com caixinha de música e efeitos</translation>
    </message>
    <message>
        <source>     with Banjo &amp; Guitar</source>
        <translation>     com banjo e violão</translation>
    </message>
    <message>
        <source>     with Accordian</source>
        <translation>     com acordeão</translation>
    </message>
    <message>
        <source>CLICK HERE TO STOP DEMO</source>
        <translation>CLIQUE AQUI PARA PARAR</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>The MIDI operation succeeded.</source>
        <translation>A operação MIDI foi concluída.</translation>
    </message>
    <message>
        <source>The MIDI system did not take the message. Choose the device again, or choose another device.</source>
        <translation>O sistema MIDI não aceitou a mensagem. Escolha o dispositivo de novo ou escolha outro.</translation>
    </message>
    <message>
        <source>There is no MIDI device with that number. Choose a device from the list.</source>
        <translation>Não há dispositivo MIDI com esse número. Escolha um dispositivo da lista.</translation>
    </message>
    <message>
        <source>The MIDI device is not enabled.</source>
        <translation>O dispositivo MIDI não está ativado.</translation>
    </message>
    <message>
        <source>The MIDI port is busy: it is open already or refused the connection. Close the program using it, or choose another.</source>
        <translation>A porta MIDI está ocupada: já está aberta ou recusou a conexão. Feche o programa que a usa ou escolha outra.</translation>
    </message>
    <message>
        <source>No MIDI device is open. Choose a device from the list.</source>
        <translation>Nenhum dispositivo MIDI está aberto. Escolha um dispositivo da lista.</translation>
    </message>
    <message>
        <source>No MIDI driver is installed.</source>
        <translation>Nenhum driver MIDI está instalado.</translation>
    </message>
    <message>
        <source>There is not enough memory for the MIDI device. Close other programs and try again.</source>
        <translation>Não há memória suficiente para o dispositivo MIDI. Feche outros programas e tente de novo.</translation>
    </message>
    <message>
        <source>The MIDI device does not support this operation.</source>
        <translation>O dispositivo MIDI não suporta esta operação.</translation>
    </message>
    <message>
        <source>An invalid flag was passed to the MIDI services.</source>
        <translation>Um sinalizador inválido foi passado aos serviços MIDI.</translation>
    </message>
    <message>
        <source>An invalid parameter was passed to the MIDI services, such as a word that is no MIDI message.</source>
        <translation>Um parâmetro inválido foi passado aos serviços MIDI, como uma palavra que não é uma mensagem MIDI.</translation>
    </message>
    <message>
        <source>The MIDI port has gone since the device list was read. Reconnect it and choose it again, or restart Zelbrin.</source>
        <translation>A porta MIDI sumiu desde que a lista de dispositivos foi lida. Reconecte-a e escolha-a de novo, ou reinicie o Zelbrin.</translation>
    </message>
    <message>
        <source>The built-in synthesizer found no General MIDI SoundFont. Install the package fluid-soundfont-gm, then restart Zelbrin.</source>
        <translation>O sintetizador embutido não encontrou nenhum SoundFont General MIDI. Instale o pacote fluid-soundfont-gm e reinicie o Zelbrin.</translation>
    </message>
    <message>
        <source>The JACK server of this MIDI port has shut down. Start JACK again, then choose the port again.</source>
        <translation>O servidor JACK desta porta MIDI foi encerrado. Inicie o JACK de novo e escolha a porta outra vez.</translation>
    </message>
    <message>
        <source>The program behind this MIDI port has closed it. Choose the port again once it runs, or choose another device.</source>
        <translation>O programa por trás desta porta MIDI a fechou. Escolha a porta de novo quando ele estiver rodando, ou escolha outro dispositivo.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin.</source>
        <translation>O SoundFont do sintetizador está danificado. Reinstale-o e reinicie o Zelbrin.</translation>
    </message>
    <message>
        <source>The built-in synthesizer&apos;s library (zelbrin-synth.so) is missing or cannot be loaded. Reinstall Zelbrin.</source>
        <translation>A biblioteca do sintetizador embutido (zelbrin-synth.so) está faltando ou não pode ser carregada. Reinstale o Zelbrin.</translation>
    </message>
    <message>
        <source>The JACK server does not answer. Once it runs again, choose the port again, or choose another device.</source>
        <translation>O servidor JACK não responde. Quando ele voltar a rodar, escolha a porta de novo ou escolha outro dispositivo.</translation>
    </message>
    <message>
        <source>PipeWire runs, but Zelbrin uses JACK&apos;s own library, which lists none of PipeWire&apos;s ports; start it as &quot;pw-jack zelbrin&quot; to list them</source>
        <translation>O PipeWire está rodando, mas o Zelbrin usa a biblioteca própria do JACK, que não lista nenhuma das portas do PipeWire; inicie-o como &quot;pw-jack zelbrin&quot; para listá-las</translation>
    </message>
    <message>
        <source>The built-in synthesizer has no audio output (tried %1). Start a sound server, then restart Zelbrin.</source>
        <translation>O sintetizador embutido não tem saída de áudio (tentado: %1). Inicie um servidor de som e reinicie o Zelbrin.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin: %1</source>
        <translation>O SoundFont do sintetizador está danificado. Reinstale-o e reinicie o Zelbrin: %1</translation>
    </message>
    <message>
        <source>Unknown MIDI error code %1.</source>
        <translation>Código de erro MIDI desconhecido %1.</translation>
    </message>
    <message>
        <source>MIDI message not sent: status %1, data %2, %3 do not fit a MIDI short message.</source>
        <translation>Mensagem MIDI não enviada: o status %1 e os dados %2, %3 não cabem em uma mensagem MIDI curta.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nenhuma</translation>
    </message>
    <message>
        <source>Closing Previous Instance</source>
        <translation>Fechando a instância anterior</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::AboutWindow</name>
    <message>
        <source>%1 icon</source>
        <translation>Ícone do %1</translation>
    </message>
    <message>
        <source>Zelbrin was written to turn a computer keyboard into a piano. The quality of the sounds is dependent on your sound board qualities. The best sounds are usually heard using the MIDI Mapper device. </source>
        <translation>O Zelbrin foi escrito para transformar o teclado do computador em um piano. A qualidade dos sons depende da sua placa de som. Os melhores sons costumam sair pelo dispositivo MIDI Mapper. </translation>
    </message>
    <message>
        <source>Have a great day!!   %1</source>
        <translation>Tenha um ótimo dia!!   %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Sobre o %1</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Versão %1.%2.%3</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::MainWindow</name>
    <message>
        <source>(no MIDI output device)</source>
        <translation>(nenhum dispositivo de saída MIDI)</translation>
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
        <translation>Sobre</translation>
    </message>
    <message>
        <source>&amp;Demo</source>
        <translation>&amp;Demo</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Sai&amp;r</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Teclado</translation>
    </message>
    <message>
        <source>&amp;Octave</source>
        <translation>&amp;Oitava</translation>
    </message>
    <message>
        <source>&amp;Velocity</source>
        <translation>&amp;Velocidade</translation>
    </message>
    <message>
        <source>&amp;Channel</source>
        <translation>&amp;Canal</translation>
    </message>
    <message>
        <source>&amp;Sustain	Space</source>
        <translation>&amp;Sustain	Espaço</translation>
    </message>
    <message>
        <source>Velocity by &amp;Position</source>
        <translation>Velocidade pela &amp;posição</translation>
    </message>
    <message>
        <source>&amp;Glide</source>
        <translation>&amp;Glissando</translation>
    </message>
    <message>
        <source>&amp;All Notes Off	Esc</source>
        <translation>&amp;Desligar todas as notas	Esc</translation>
    </message>
    <message>
        <source>1. Select Device
2. Select Instrument
3. Play notes with Mouse or with
   noted Computer Keyboard key</source>
        <translation>1. Escolha o dispositivo
2. Escolha o instrumento
3. Toque com o mouse ou com as
   teclas indicadas do teclado</translation>
    </message>
    <message>
        <source>Octave %1   Velocity %2   Channel %3</source>
        <translation>Oitava %1   Velocidade %2   Canal %3</translation>
    </message>
</context>
</TS>
