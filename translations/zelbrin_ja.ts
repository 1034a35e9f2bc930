<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>CommandLine</name>
    <message>
        <source>print this help and exit</source>
        <translation>このヘルプを表示して終了</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>バージョンを表示して終了</translation>
    </message>
    <message>
        <source>print the MIDI devices, one a line, and exit</source>
        <translation>MIDI デバイスを 1 行に 1 つずつ表示して終了</translation>
    </message>
    <message>
        <source>start on that device instead of entry 0</source>
        <translation>項目 0 ではなくそのデバイスで起動</translation>
    </message>
    <message>
        <source>start on that instrument (0-127) instead of 0</source>
        <translation>0 ではなくその音色 (0-127) で起動</translation>
    </message>
    <message>
        <source>light keys for the MIDI input, pass nothing on</source>
        <translation>MIDI 入力で鍵盤を光らせるだけで、何も送らない</translation>
    </message>
    <message>
        <source>play on MIDI channel N (1-16) instead of 1</source>
        <translation>1 ではなく MIDI チャンネル N (1-16) で演奏</translation>
    </message>
    <message>
        <source>shift the keys N octaves (-4 to 3) instead of 0</source>
        <translation>0 ではなく N オクターブ (-4 から 3) 鍵盤をずらす</translation>
    </message>
    <message>
        <source>play with velocity N (1-127) instead of 127</source>
        <translation>127 ではなくベロシティ N (1-127) で演奏</translation>
    </message>
    <message>
        <source>print the demos and their keys and exit</source>
        <translation>デモとそのキーを表示して終了</translation>
    </message>
    <message>
        <source>write that demo as a MIDI file and exit</source>
        <translation>そのデモを MIDI ファイルに書き出して終了</translation>
    </message>
    <message>
        <source>with --export-demo random: draw from seed N</source>
        <translation>--export-demo random で、シード N から抽選</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>&apos;%1&apos; の後の値がありません</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>&apos;%1&apos; は未知のオプションです</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; and &apos;--%2&apos; cannot be used together</source>
        <translation>&apos;--%1&apos; と &apos;--%2&apos; は同時に使えません</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos; after &apos;--export-demo&apos; (the demos: %2)</source>
        <translation>&apos;--export-demo&apos; の後の &apos;%1&apos; は未知のデモです (デモ: %2)</translation>
    </message>
    <message>
        <source>&apos;--export-demo %1&apos; needs the file to write</source>
        <translation>&apos;--export-demo %1&apos; には書き出すファイルが必要です</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>予期しない引数 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;--seed&apos; applies to &apos;--export-demo random&apos; only</source>
        <translation>&apos;--seed&apos; は &apos;--export-demo random&apos; にだけ使えます</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--seed&apos;: a whole number from 0 to 18446744073709551615</source>
        <translation>&apos;--seed&apos; の値 &apos;%1&apos; は無効です: 0 から 18446744073709551615 までの整数を指定してください</translation>
    </message>
    <message>
        <source>&apos;--no-midi-through&apos; applies only when the window starts</source>
        <translation>&apos;--no-midi-through&apos; はウィンドウを開くときにだけ使えます</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; applies only when the window starts</source>
        <translation>&apos;--%1&apos; はウィンドウを開くときにだけ使えます</translation>
    </message>
    <message>
        <source>invalid value &apos;%1&apos; for &apos;--%2&apos;: a whole number from %3 to %4</source>
        <translation>&apos;--%2&apos; の値 &apos;%1&apos; は無効です: %3 から %4 までの整数を指定してください</translation>
    </message>
    <message>
        <source>&apos;--%1&apos; needs a name or a number</source>
        <translation>&apos;--%1&apos; には名前か番号が必要です</translation>
    </message>
    <message>
        <source>Usage: zelbrin [OPTION]...
  or:  zelbrin --export-demo KEY FILE [--seed N]
A 32-key virtual MIDI piano, played with the mouse or the computer keyboard
through the built-in General MIDI synthesizer or any ALSA or JACK MIDI port.
</source>
        <translation>使い方: zelbrin [オプション]...
 または: zelbrin --export-demo KEY FILE [--seed N]
マウスやパソコンのキーボードで弾く 32 鍵の仮想 MIDI ピアノです。内蔵の
General MIDI シンセサイザー、または任意の ALSA / JACK MIDI ポートで鳴らします。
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
        <translation>NAME はその文字列とちょうど一致する項目を、なければそれを含む唯一の項目を
選びます (大文字と小文字は区別しません)。NUMBER はリスト内の項目番号です。
デモのキーは --list-demos が表示するものです。-platform や -style などの
Qt 自身のオプションは Qt に渡されます。

終了ステータス: 成功時は 0、ディスプレイがないかファイルに書き込めないときは 1、
オプション・値・名前が誤っているときは 2。
</translation>
    </message>
    <message>
        <source>Try &apos;zelbrin --help&apos; for more information.</source>
        <translation>詳しくは &apos;zelbrin --help&apos; を実行してください。</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device to choose from</source>
        <translation>&apos;%1&apos;: 選べるデバイスがありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 devices; give its number or more of its name:</source>
        <translation>&apos;%1&apos; に当てはまるデバイスが %2 個あります。番号か、名前をもっと詳しく指定してください:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no device %2; the devices are:</source>
        <translation>&apos;%1&apos;: デバイス %2 はありません。デバイスは次のとおりです:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no device; the devices are:</source>
        <translation>&apos;%1&apos; に当てはまるデバイスはありません。デバイスは次のとおりです:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument to choose from</source>
        <translation>&apos;%1&apos;: 選べる音色がありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names %2 instruments; give its number or more of its name:</source>
        <translation>&apos;%1&apos; に当てはまる音色が %2 個あります。番号か、名前をもっと詳しく指定してください:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: there is no instrument %2; the instruments are:</source>
        <translation>&apos;%1&apos;: 音色 %2 はありません。音色は次のとおりです:</translation>
    </message>
    <message>
        <source>&apos;%1&apos; names no instrument; the instruments are:</source>
        <translation>&apos;%1&apos; に当てはまる音色はありません。音色は次のとおりです:</translation>
    </message>
    <message>
        <source>Filename refers to a socket</source>
        <translation>ファイルではなくソケットを参照しています</translation>
    </message>
    <message>
        <source>Filename refers to a block device</source>
        <translation>ファイルではなくブロックデバイスを参照しています</translation>
    </message>
    <message>
        <source>Filename refers to no regular file</source>
        <translation>通常のファイルを参照していません</translation>
    </message>
    <message>
        <source>unknown demo &apos;%1&apos;</source>
        <translation>&apos;%1&apos; は未知のデモです</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>標準出力に書き込めません: %1</translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation>&apos;%1&apos; に書き込めません: %2</translation>
    </message>
    <message>
        <source>nothing to do without a device or a window</source>
        <translation>デバイスもウィンドウもないので、何もできません</translation>
    </message>
    <message>
        <source>no MIDI output device</source>
        <translation>MIDI 出力デバイスがありません</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>注意: %1</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY が設定されていません</translation>
    </message>
    <message>
        <source>the X11 display &apos;%1&apos; does not answer</source>
        <translation>X11 ディスプレイ &apos;%1&apos; が応答しません</translation>
    </message>
    <message>
        <source>WAYLAND_DISPLAY is not set</source>
        <translation>WAYLAND_DISPLAY が設定されていません</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY</source>
        <translation>WAYLAND_DISPLAY に対する XDG_RUNTIME_DIR が設定されていません</translation>
    </message>
    <message>
        <source>the Wayland socket path &apos;%1&apos; is too long</source>
        <translation>Wayland ソケットのパス &apos;%1&apos; が長すぎます</translation>
    </message>
    <message>
        <source>no Wayland compositor answers at &apos;%1&apos;</source>
        <translation>&apos;%1&apos; で応答する Wayland コンポジターがありません</translation>
    </message>
    <message>
        <source>Qt has no platform plugin %1 (it has %2)</source>
        <translation>Qt にプラットフォームプラグイン %1 がありません (あるのは %2)</translation>
    </message>
    <message>
        <source> or </source>
        <translation> または </translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>no display to open the window on: %1</source>
        <translation>ウィンドウを開くディスプレイがありません: %1</translation>
    </message>
    <message>
        <source>, and </source>
        <translation>、また </translation>
    </message>
</context>
<context>
    <name>Demo</name>
    <message>
        <source>     with %1</source>
        <translation>     音色: %1</translation>
    </message>
    <message>
        <source>&amp;Swanee River</source>
        <translation>スワニー河(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Mocking Bird</source>
        <translation>モッキンバード(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Dueling Banjos</source>
        <translation>デュエリング・バンジョー(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Polka</source>
        <translation>ポルカ(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Random Voice</source>
        <translation>ランダム音色(&amp;R)</translation>
    </message>
    <message>
        <source>DEMO: Swanee River</source>
        <translation>デモ: スワニー河</translation>
    </message>
    <message>
        <source>DEMO: Mockingbird Song</source>
        <translation>デモ: モッキンバード</translation>
    </message>
    <message>
        <source>DEMO: Dueling Banjos</source>
        <translation>デモ: デュエリング・バンジョー</translation>
    </message>
    <message>
        <source>DEMO: Beer Barrel Polka</source>
        <translation>デモ: ビア樽ポルカ</translation>
    </message>
    <message>
        <source>     with String Ensemble</source>
        <translation>     音色: ストリングス</translation>
    </message>
    <message>
        <source>     with Music Box &amp; Effects</source>
        <translation>     音色: オルゴールと効果音</translation>
    </message>
    <message>
        <source>     with Banjo &amp; Guitar</source>
        <translation>     音色: バンジョーとギター</translation>
    </message>
    <message>
        <source>     with Accordian</source>
        <translation>     音色: アコーディオン</translation>
    </message>
    <message>
        <source>CLICK HERE TO STOP DEMO</source>
        <translation>ここをクリックしてデモを停止</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>The MIDI operation succeeded.</source>
        <translation>MIDI の操作に成功しました。</translation>
    </message>
    <message>
        <source>The MIDI system did not take the message. Choose the device again, or choose another device.</source>
        <translation>MIDI システムがメッセージを受け付けませんでした。デバイスを選び直すか、別のデバイスを選んでください。</translation>
    </message>
    <message>
        <source>There is no MIDI device with that number. Choose a device from the list.</source>
        <translation>その番号の MIDI デバイスはありません。リストからデバイスを選んでください。</translation>
    </message>
    <message>
        <source>The MIDI device is not enabled.</source>
        <translation>MIDI デバイスが有効になっていません。</translation>
    </message>
    <message>
        <source>The MIDI port is busy: it is open already or refused the connection. Close the program using it, or choose another.</source>
        <translation>MIDI ポートは使用中です。すでに開かれているか、接続を拒否しました。そのポートを使っているプログラムを閉じるか、別のポートを選んでください。</translation>
    </message>
    <message>
        <source>No MIDI device is open. Choose a device from the list.</source>
        <translation>MIDI デバイスが開かれていません。リストからデバイスを選んでください。</translation>
    </message>
    <message>
        <source>No MIDI driver is installed.</source>
        <translation>MIDI ドライバーがインストールされていません。</translation>
    </message>
    <message>
        <source>There is not enough memory for the MIDI device. Close other programs and try again.</source>
        <translation>MIDI デバイスに必要なメモリが足りません。ほかのプログラムを閉じてから、もう一度試してください。</translation>
    </message>
    <message>
        <source>The MIDI device does not support this operation.</source>
        <translation>MIDI デバイスはこの操作に対応していません。</translation>
    </message>
    <message>
        <source>An invalid flag was passed to the MIDI services.</source>
        <translation>MIDI サービスに無効なフラグが渡されました。</translation>
    </message>
    <message>
        <source>An invalid parameter was passed to the MIDI services, such as a word that is no MIDI message.</source>
        <translation>MIDI サービスに無効なパラメーター (MIDI メッセージでないワードなど) が渡されました。</translation>
    </message>
    <message>
        <source>The MIDI port has gone since the device list was read. Reconnect it and choose it again, or restart Zelbrin.</source>
        <translation>デバイスリストを読み込んだ後に MIDI ポートがなくなりました。接続し直してもう一度選ぶか、Zelbrin を再起動してください。</translation>
    </message>
    <message>
        <source>The built-in synthesizer found no General MIDI SoundFont. Install the package fluid-soundfont-gm, then restart Zelbrin.</source>
        <translation>内蔵シンセサイザーが General MIDI の SoundFont を見つけられませんでした。パッケージ fluid-soundfont-gm をインストールしてから、Zelbrin を再起動してください。</translation>
    </message>
    <message>
        <source>The JACK server of this MIDI port has shut down. Start JACK again, then choose the port again.</source>
        <translation>この MIDI ポートの JACK サーバーが終了しました。JACK をもう一度起動してから、ポートを選び直してください。</translation>
    </message>
    <message>
        <source>The program behind this MIDI port has closed it. Choose the port again once it runs, or choose another device.</source>
        <translation>この MIDI ポートの先のプログラムがポートを閉じました。そのプログラムが動き出したらポートを選び直すか、別のデバイスを選んでください。</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin.</source>
        <translation>シンセサイザーの SoundFont が壊れています。再インストールしてから、Zelbrin を再起動してください。</translation>
    </message>
    <message>
        <source>The built-in synthesizer&apos;s library (zelbrin-synth.so) is missing or cannot be loaded. Reinstall Zelbrin.</source>
        <translation>内蔵シンセサイザーのライブラリ (zelbrin-synth.so) が見つからないか、読み込めません。Zelbrin を再インストールしてください。</translation>
    </message>
    <message>
        <source>The JACK server does not answer. Once it runs again, choose the port again, or choose another device.</source>
        <translation>JACK サーバーが応答しません。再び動き出したらポートを選び直すか、別のデバイスを選んでください。</translation>
    </message>
    <message>
        <source>PipeWire runs, but Zelbrin uses JACK&apos;s own library, which lists none of PipeWire&apos;s ports; start it as &quot;pw-jack zelbrin&quot; to list them</source>
        <translation>PipeWire が動いていますが、Zelbrin は JACK 自身のライブラリを使っているため、PipeWire のポートは一覧に出ません。一覧に出すには &quot;pw-jack zelbrin&quot; として起動してください</translation>
    </message>
    <message>
        <source>The built-in synthesizer has no audio output (tried %1). Start a sound server, then restart Zelbrin.</source>
        <translation>内蔵シンセサイザーのオーディオ出力がありません (試したもの: %1)。サウンドサーバーを起動してから、Zelbrin を再起動してください。</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s SoundFont is damaged. Reinstall it, then restart Zelbrin: %1</source>
        <translation>シンセサイザーの SoundFont が壊れています。再インストールしてから、Zelbrin を再起動してください: %1</translation>
    </message>
    <message>
        <source>Unknown MIDI error code %1.</source>
        <translation>不明な MIDI エラーコード %1 です。</translation>
    </message>
    <message>
        <source>MIDI message not sent: status %1, data %2, %3 do not fit a MIDI short message.</source>
        <translation>MIDI メッセージを送信しませんでした: ステータス %1、データ %2, %3 は MIDI ショートメッセージに収まりません。</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Closing Previous Instance</source>
        <translation>前に起動したインスタンスを終了します</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::AboutWindow</name>
    <message>
        <source>%1 icon</source>
        <translation>%1 のアイコン</translation>
    </message>
    <message>
        <source>Zelbrin was written to turn a computer keyboard into a piano. The quality of the sounds is dependent on your sound board qualities. The best sounds are usually heard using the MIDI Mapper device. </source>
        <translation>Zelbrin は、パソコンのキーボードをピアノに変えるために作られました。音の品質はお使いのサウンドカードによって変わります。ふつうは MIDI Mapper デバイスでいちばん良い音が聴けます。</translation>
    </message>
    <message>
        <source>Have a great day!!   %1</source>
        <translation>よい一日を！！   %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>%1 のバージョン情報</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>バージョン %1.%2.%3</translation>
    </message>
</context>
<context>
    <name>zelbrin::ui::MainWindow</name>
    <message>
        <source>(no MIDI output device)</source>
        <translation>(MIDI 出力デバイスなし)</translation>
    </message>
    <message>
        <source>MIDI Device</source>
        <translation>MIDI デバイス</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>音色</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>&amp;Demo</source>
        <translation>デモ(&amp;D)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>鍵盤(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;Octave</source>
        <translation>オクターブ(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Velocity</source>
        <translation>ベロシティ(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Channel</source>
        <translation>チャンネル(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Sustain	Space</source>
        <translation>サステイン(&amp;S)	Space</translation>
    </message>
    <message>
        <source>Velocity by &amp;Position</source>
        <translation>クリック位置でベロシティ(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Glide</source>
        <translation>グリッサンド(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;All Notes Off	Esc</source>
        <translation>オールノートオフ(&amp;A)	Esc</translation>
    </message>
    <message>
        <source>1. Select Device
2. Select Instrument
3. Play notes with Mouse or with
   noted Computer Keyboard key</source>
        <translation>1. デバイスを選ぶ
2. 音色を選ぶ
3. マウスか、鍵盤に書かれた
   パソコンのキーで演奏</translation>
    </message>
    <message>
        <source>Octave %1   Velocity %2   Channel %3</source>
        <translation>オクターブ %1   ベロシティ %2   チャンネル %3</translation>
    </message>
</context>
</TS>
