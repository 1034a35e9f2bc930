// SPDX-License-Identifier: GPL-3.0-or-later
// A reference model of the main window's piano and lists, written from the rules of the
// program rather than from its code: what every key shows, where the focus is and which
// device calls and MIDI messages each user event must cause. The random test drives the
// real window and this model side by side and compares them after every event.
// It knows no toolkit: the driver tells it what the user did, and the model alone says
// what the window must do about it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelbrin::model {

inline constexpr int Keys = 32;
inline constexpr int BaseNote = 53;

// The computer-key code of each key, index 0 (lowest) first.
// clang-format off
inline constexpr std::array<std::int16_t, Keys> KeyCodes = {
    81, 50, 87, 51, 69, 52, 82, 90, 83, 88, 68, 67, 86, 71, 66, 72,
    78, 74, 77, 188, 76, 190, 186, 191, 85, 56, 73, 57, 79, 48, 80, 219};
// clang-format on

// Key rectangles on the window's client area in pixels (15 twips each): white keys from
// their left edges, black keys 120 twips left of the white key to their right.
struct PixelRect {
    int left, top, width, height;
    bool contains(int x, int y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};
bool isBlack(int k);
PixelRect keyRect(int k);
// The key that receives the mouse at (x, y): a black key where one lies, else the white
// key; -1 off the keys. Columns where two white keys overlap are not decided here (the
// order of white keys among themselves is the platform's), so -2 marks them.
int keyAt(int x, int y);

// Which control holds the input focus.
enum class Control { DeviceList, SoundList, Key };
// What a key does in a list that has the focus: the keys of Up, Down, Home and End move
// the choice, a modifier key alone (Shift, Ctrl) keeps the focus there; every other key
// is None.
enum class ListMove { None, Up, Down, Home, End, Modifier };
struct Focus {
    Control control = Control::DeviceList;
    int key = 0;  // for Control::Key
    bool operator==(const Focus&) const = default;
    std::string name() const;
};

// The device list of the test machine: the mapper, then ports 0 and 1. Entry i carries
// the device id DeviceIds[i].
inline constexpr std::array<int, 3> DeviceIds = {-1, 0, 1};
inline constexpr int Instruments = 128;

class PianoModel {
public:
    // The state right after start-up: every key released, MouseMode 0, CurrentKey 0, no
    // demo, the focus on the device list, entry 0 of both lists chosen and that device
    // open.
    PianoModel();

    // A key event reaching whichever control holds the focus, by its computer-key code.
    // On a list a move acts as a click on the entry it moves to, a modifier does
    // nothing, and every other key-down only hands the focus back to the piano; the release of a key pressed
    // on a list is not the piano's, unless the key's auto-repeat reached the piano meanwhile.
    // The playing keys act besides, unless pressed with Ctrl or under the demo lock:
    // Space (32) puts the sustain pedal down, anywhere, and its release lifts it,
    // anywhere and also under the lock; Esc (27) turns every note off, anywhere; Up (38)
    // and Down (40) step the velocity on the piano (on a list they are its moves).
    void keyDown(std::int16_t code, ListMove move = ListMove::None, bool withCtrl = false);
    void keyUp(std::int16_t code);
    // Tab or Shift+Tab: the platform moves the focus along the tab order (the device
    // list, the instrument list, the piano); no key handler sees the key-down.
    void tab(bool forward);

    // Mouse press and release of any button on key k (the release goes to the key of the
    // press, wherever the pointer is by then).
    void mouseDown(int k);
    void mouseUp(int k);

    // A click on an entry of either list: the focus goes back to the piano and the entry
    // is chosen, also when it was chosen already.
    void deviceListClick(int row);
    void soundListClick(int row);

    // The demo lock: a demo starts; the help label is clicked (a stop request, which
    // frees the keys at once); a demo ends (every key shows released, nothing is sent).
    void demoStarts();
    void helpLabelClick();
    void demoEnds();

    // What the device was asked to do since the last call, one line per call:
    // "open -1", "close 0", "90 35 7F 00 to -1".
    std::vector<std::string> takeCalls();

    int value(int k) const { return value_[static_cast<std::size_t>(k)]; }
    const Focus& focus() const { return focus_; }
    int deviceRow() const { return deviceRow_; }
    int soundRow() const { return soundRow_; }
    bool demoPlaying() const { return demoPlaying_; }
    std::int16_t mouseMode() const { return mouseMode_; }
    std::int16_t currentKey() const { return currentKey_; }

private:
    int lookUp(std::int16_t code);
    void pressKey(int k);
    void releaseKey(int k);
    void send(int status, int data1, int data2);
    void noteOn(int note) { send(0x90, note, velocity_); }
    void noteOff(int note) { send(0x90, note, 0); }
    void programChange(int program);
    void chooseDevice(int row);
    void listKeyDown(Control list, std::int16_t code, ListMove move, bool withCtrl);
    void playingKeyDown(std::int16_t code, bool onPiano);
    void pedalUp();
    void allNotesOff();

    std::array<int, Keys> value_{};
    std::int16_t mouseMode_ = 0;
    std::int16_t currentKey_ = 0;
    bool demoPlaying_ = false;
    Focus focus_;
    int deviceRow_ = 0;
    int soundRow_ = 0;
    std::optional<int> openDevice_;
    // The notes sounding on the open device: a close turns them off first, lowest first.
    std::bitset<128> sounding_;
    // The velocity of keys and clicks, the piano's pedal, and whether the open device
    // has it down (a close lifts it there).
    int velocity_ = 127;
    bool pedal_ = false;
    bool devicePedal_ = false;
    std::vector<std::string> calls_;
    // The codes of the keys held down on the piano, and of those pressed on a list.
    std::set<std::int16_t> heldOnPiano_;
    std::set<std::int16_t> pressedOnList_;
};

}  // namespace zelbrin::model
