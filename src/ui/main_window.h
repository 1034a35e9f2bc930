// SPDX-License-Identifier: GPL-3.0-or-later
// The main window `main`: the 32 keys, the device list List1, the instrument list
// lst_sound_list, the help label, the menu bar with the Keys menu and the playing state
// at its right end; start-up (handover, ShowHelp, Load), the list handlers and the
// exit. The piano's rules and its playing state (octave, velocity, channel, sustain)
// live in piano::Piano, which this window drives and shows, and which keys show pressed
// in piano::PressedKeys, which it draws; the window itself decides nothing about notes
// or keys.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

#include "demo/demo_scores.h"
#include "midi/entry_choice.h"
#include "midi/error_presenter.h"
#include "midi/midi_cmd.h"
#include "midi/midi_out.h"
#include "midi/services/midi_services.h"
#include "piano/input_player.h"
#include "piano/key_code_map.h"
#include "piano/key_focus.h"
#include "piano/piano.h"
#include "ui/start_up_boxes.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;

namespace zelbrin::instance {
class InstanceChannel;
}

namespace zelbrin::ui {

class ChoiceList;
class DemoMenu;
class DeviceChoice;
class StateLabel;
class HelpLabel;
class InputLink;
class KeyLooks;
class PianoKey;

class MainWindow : public QMainWindow,
                   public piano::KeyFocus,
                   private piano::PressedKeys::Observer,
                   private piano::PlayingObserver {
    Q_OBJECT
public:
    // instanceFolder: where the one-copy-at-a-time channel lives (the user's runtime
    // folder in the app); empty for no channel. The services and the presenter must
    // outlive the window.
    MainWindow(midi::MidiServices& services, ErrorPresenter& presenter, QString instanceFolder = {});
    ~MainWindow() override;

    // Whether the messages arriving at the MIDI input go on to the open device as they
    // came (on unless turned off); the keys show them either way. Set it before startUp.
    void setMidiThrough(bool on) { input_.setPassThrough(on); }
    bool midiThrough() const { return input_.passThrough(); }
    // How the piano plays from start-up on (the command line's octave, velocity and
    // channel); start-up's program changes go on that channel. Set it before startUp.
    void setPlaying(const piano::Playing& playing) { piano_.SetPlaying(playing); }

    // Initialize (handover, ShowHelp), Load, then shows the window with the focus on
    // List1. Load selects the instrument row, then the device row, each raising its
    // list's Click. Call once. An exit requested inside one of start-up's boxes ends
    // start-up there: nothing more is opened or sent, and the window is not shown.
    // Start-up shows one box per cause: an open that fails as one before it did shows
    // none, and its sends to a device whose open has just failed (the instrument's bank
    // select and program change) are not made, so they show none either.
    void startUp(midi::StartRows rows = {});

    // The default help text in lblHelp.
    void ShowHelp();
    // Sets lblHelp's text; CR LF line breaks are shown as line breaks.
    void setHelpCaption(const QString& text);
    QString helpCaption() const;
    static QString defaultHelpText();

    // For the demo player: the state it shares with the window, the menu it hides while
    // it plays, and the instrument names as the list shows them.
    piano::Piano& piano() { return piano_; }
    midi::MIDI_CMD& midiCmd() { return cmd_; }
    piano::PressedKeys& pressedKeys() { return pressed_; }
    // What plays the MIDI input, and the link that brings it here (null when the
    // services have no input).
    piano::InputPlayer& inputPlayer() { return input_; }
    InputLink* inputLink() const { return inputLink_; }
    bool DemoStop() const { return demoStop_; }
    void setDemoStop(bool stop) { demoStop_ = stop; }
    // True once the exit has begun: a demo running in a nested event pump must stop at
    // once, sending nothing more.
    bool exiting() const { return exiting_; }
    QMenu* mnuDemo() const { return mnuDemo_; }
    // The Keys menu, away while a demo plays as the Demo menu is.
    QMenu* mnuKeys() const { return mnuKeys_; }
    // While a demo plays, Esc stops it as a click on the help text does; otherwise the
    // key goes where the focus is.
    void setEscStopsDemo(bool on);
    // The Demo menu's items, one per demo definition and in their order.
    const std::array<QAction*, demo::DemoCount>& demoItems() const { return demoItems_; }
    QAction* demoItem(demo::DemoId id) const { return demoItems_[static_cast<std::size_t>(id)]; }
    QAction* mnuBird() const { return demoItem(demo::DemoId::MockingBird); }
    QAction* mnuBanjo() const { return demoItem(demo::DemoId::DuelingBanjos); }
    QAction* mnuPolka() const { return demoItem(demo::DemoId::Polka); }
    QAction* mnuRandom() const { return demoItem(demo::DemoId::RandomVoice); }
    QAction* mnuabout() const { return mnuabout_; }
    QAction* mnuexit() const { return mnuexit_; }
    QString instrumentText(int index) const;
    // The instrument list's chosen row, its program; -1 when none is chosen.
    int chosenInstrument() const;
    // The Demo menu's items wired to the demo player.
    DemoMenu& demoMenu() { return *demoMenu_; }
    // The instance channel, when there is one (for tests and the handover peer).
    instance::InstanceChannel* instanceChannel() const { return channel_.get(); }

    // KeyFocus.
    void focusFirstKey() override;

signals:
    // The exit has closed the device and the windows: the program must end now. The app
    // connects this to the end of its event loop (from inside a nested pump too).
    void ended();

public slots:
    void onAboutClick();
    void onExitClick();
    void onHelpLabelClick();
    void onDemoMenuOpened();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The playing keys where no control of the window takes the key (the focus on the
    // window itself, or a release that reaches a list).
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Losing the keyboard (another window, a message box) releases the held computer keys.
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void buildKeysMenu();
    void initialize();
    void load(midi::StartRows rows);
    void FillInstrumentList();
    void onSoundListClick();
    void sendInstrument();
    void onKeyDown(QKeyEvent* event);
    void onKeyUp(QKeyEvent* event);
    void releaseHeldComputerKeys();
    void onKeyMouseMove(const PianoKey& pressed, QPoint at);
    void onChannelChosen(std::int16_t channel);
    // PressedKeys::Observer: draws the key as the state says, what the MIDI input set by
    // the next frame (see KeyLooks).
    void keySet(piano::KeyIndex k, bool pressed) override;
    // PlayingObserver: the Keys menu's checks, the state at the menu bar's end, and the
    // MIDI input's notes on the keys that play them now.
    void playingChanged() override;

    ErrorPresenter& presenter_;
    // What the port shows goes through it: start-up shows one box per cause.
    StartUpBoxes boxes_;
    midi::MidiServices& services_;
    midi::MIDI_OUT port_;
    midi::MIDI_CMD cmd_;
    piano::PressedKeys pressed_;
    piano::Piano piano_;
    piano::InputPlayer input_;
    InputLink* inputLink_ = nullptr;  // the window's child
    piano::KeyCodeTracker keyCodes_;
    QString instanceFolder_;
    std::unique_ptr<instance::InstanceChannel> channel_;

    std::array<PianoKey*, piano::KeyCount> key_{};
    KeyLooks* looks_ = nullptr;  // the window's child
    ChoiceList* List1_ = nullptr;
    DeviceChoice* devices_ = nullptr;  // List1's child
    ChoiceList* lst_sound_list_ = nullptr;
    HelpLabel* lblHelp_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QAction* mnuabout_ = nullptr;
    QMenu* mnuDemo_ = nullptr;
    std::array<QAction*, demo::DemoCount> demoItems_{};
    QAction* mnuexit_ = nullptr;
    QAction* escStopsDemo_ = nullptr;
    QMenu* mnuKeys_ = nullptr;
    std::array<QAction*, piano::HighestOctave - piano::LowestOctave + 1> octaveItems_{};
    std::array<QAction*, piano::VelocityLevels.size()> velocityItems_{};
    std::array<QAction*, 16> channelItems_{};
    QAction* mnuSustain_ = nullptr;
    QAction* mnuVelocityByPosition_ = nullptr;
    QAction* mnuGlide_ = nullptr;
    QAction* mnuAllNotesOff_ = nullptr;
    StateLabel* lblPlaying_ = nullptr;  // the menu bar's corner

    bool demoStop_ = false;
    bool exiting_ = false;

    // Last, so that it goes first: it refers to the window's parts.
    std::unique_ptr<DemoMenu> demoMenu_;
};

}  // namespace zelbrin::ui
