// SPDX-License-Identifier: GPL-3.0-or-later
// The floor a Qt program can reach: a bare window that sends a note-on through RtMidi
// (JACK) on each key press and its note-off on the release, nothing else; the note is
// the key's X11 keycode, so a burst of many keys shows which message is whose. The key
// latency and burst benches run it beside Zelbrin.
//   minimal_keys <part of the JACK input port's name to connect to>
#include <rtmidi/RtMidi.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <vector>

namespace {

class FloorWindow : public QWidget {
public:
    explicit FloorWindow(RtMidiOut& out) : out_(out) {
        setWindowTitle(QStringLiteral("Zelbrin latency floor"));
        resize(320, 120);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->isAutoRepeat()) return;
        std::vector<unsigned char> on{0x90, note(event), 127};
        out_.sendMessage(&on);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (event->isAutoRepeat()) return;
        std::vector<unsigned char> off{0x90, note(event), 0};
        out_.sendMessage(&off);
    }

private:
    static unsigned char note(const QKeyEvent* event) {
        return static_cast<unsigned char>(event->nativeScanCode() & 0x7F);
    }

    RtMidiOut& out_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    RtMidiOut out(RtMidi::UNIX_JACK, "latency-floor");
    const std::string wanted = argv[1];
    for (unsigned i = 0; i < out.getPortCount(); ++i) {
        if (out.getPortName(i).find(wanted) != std::string::npos) {
            out.openPort(i, "out");
            break;
        }
    }
    if (!out.isPortOpen()) return 3;
    FloorWindow window(out);
    window.show();
    return QApplication::exec();
}
