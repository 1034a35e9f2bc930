// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/piano_model.h"

#include <algorithm>
#include <cstdio>

namespace zelbrin::model {

namespace {

// Simulates an on-screen piano and records its MIDI traffic as text. Key, mouse and list events
// update focus, key and pedal state; pedal, program and similar messages go through send, which
// tracks what the open device is holding and appends a line to calls_ for takeCalls to hand over.
// lookUp leaves its result in currentKey_, which pressKey and releaseKey read, so keyboard
// handlers call it first. mouseMode_ tells those two that the mouse handlers send the note
// themselves. While demoPlaying_ is set, neither piano keys nor the mouse play notes, but the
// lists still work.
constexpr std::array<int, 13> BlackKeys = {1, 3, 5, 8, 10, 13, 15, 17, 20, 22, 25, 27, 29};
// Left edges in twips, index order.
// clang-format off
constexpr std::array<int, Keys> LeftTwips = {
    120,  480,  600,  960,  1080, 1440, 1560, 2040, 2400, 2520, 2880, 3000, 3480, 3840, 3960, 4320,
    4440, 4800, 4920, 5400, 5760, 5880, 6240, 6360, 6840, 7200, 7320, 7680, 7800, 8160, 8280, 8760};
// clang-format on
constexpr int TwipsPerPixel = 15;

// Each value is cut to one byte, so the length is fixed: 0xB0, 64, 127 gives "B0 40 7F 00", 11
// characters plus the terminator.
std::string hexWord(int status, int data1, int data2) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X 00", status & 0xFF, data1 & 0xFF, data2 & 0xFF);
    return text;
}

}  // namespace

bool isBlack(int k) {
    return std::find(BlackKeys.begin(), BlackKeys.end(), k) != BlackKeys.end();
}

// k indexes LeftTwips unchecked, so it must lie in 0 to Keys - 1.
PixelRect keyRect(int k) {
    const bool black = isBlack(k);
    return {LeftTwips[static_cast<std::size_t>(k)] / TwipsPerPixel, 960 / TwipsPerPixel,
            (black ? 255 : 495) / TwipsPerPixel, (black ? 1335 : 2175) / TwipsPerPixel};
}

// Black keys are tested first because they lie over the white ones. Returns -1 for no key and -2
// for two white keys at once, which can happen because neighbours overlap by a pixel: key 0 starts
// at 8 and is 33 wide, while key 2 starts at 40.
int keyAt(int x, int y) {
    for (int k : BlackKeys) {
        if (keyRect(k).contains(x, y)) return k;
    }
    int found = -1;
    for (int k = 0; k < Keys; ++k) {
        if (isBlack(k) || !keyRect(k).contains(x, y)) continue;
        if (found != -1) return -2;
        found = k;
    }
    return found;
}

std::string Focus::name() const {
    switch (control) {
        case Control::DeviceList:
            return "List1";
        case Control::SoundList:
            return "lst_sound_list";
        case Control::Key:
            return "key" + std::to_string(key);
    }
    return "?";
}

PianoModel::PianoModel() : openDevice_(DeviceIds[0]) {}

// An unknown code leaves currentKey_ at -1, which pressKey and releaseKey ignore.
int PianoModel::lookUp(std::int16_t code) {
    currentKey_ = -1;
    for (int k = 0; k < Keys; ++k) {
        if (KeyCodes[static_cast<std::size_t>(k)] == code) {
            currentKey_ = static_cast<std::int16_t>(k);
            break;
        }
    }
    return currentKey_;
}

void PianoModel::pressKey(int k) {
    if (k == -1) return;
    int& v = value_[static_cast<std::size_t>(k)];
    // Auto-repeat of a held key stops here, so the note is not struck again.
    if (v == 1) return;
    v = 1;
    if (mouseMode_ == 1) return;
    noteOn(currentKey_ + BaseNote);
}

void PianoModel::releaseKey(int k) {
    if (k == -1) return;
    value_[static_cast<std::size_t>(k)] = 0;
    if (mouseMode_ == 1) return;
    noteOff(currentKey_ + BaseNote);
}

void PianoModel::send(int status, int data1, int data2) {
    // A note-on with velocity 0 counts as a release, as MIDI defines it.
    if (status == 0x90) sounding_.set(static_cast<std::size_t>(data1), data2 != 0);
    if (status == 0xB0 && data1 == 64) devicePedal_ = data2 >= 64;
    if (status == 0xB0 && data1 == 123) sounding_.reset();
    calls_.push_back(hexWord(status, data1, data2) + " to " +
                     (openDevice_ ? std::to_string(*openDevice_) : std::string("none")));
}

// The bank select must come first, since a device applies it only at the next program change.
void PianoModel::programChange(int program) {
    send(0xB0, 0, 0);
    send(0xC0, program, 0);
}

void PianoModel::chooseDevice(int row) {
    deviceRow_ = row;
    if (openDevice_) {
        // The old device is silenced while openDevice_ still names it, because send addresses
        // whatever is open at that moment.
        for (int note = 0; note < 128; ++note) {
            if (sounding_.test(static_cast<std::size_t>(note))) noteOff(note);
        }
        if (devicePedal_) send(0xB0, 64, 0);
        calls_.push_back("close " + std::to_string(*openDevice_));
    }
    sounding_.reset();
    devicePedal_ = false;
    openDevice_ = DeviceIds[static_cast<std::size_t>(row)];
    calls_.push_back("open " + std::to_string(*openDevice_));
    // The newly opened device has not been told the selected sound yet.
    programChange(soundRow_);
}

// A code already held on the piano stays out of pressedOnList_, so its key-up still releases the
// note. A key that does not move the selection hands focus to the piano without sounding a piano
// key.
void PianoModel::listKeyDown(Control list, std::int16_t code, ListMove move, bool withCtrl) {
    // The lists ignore the demo lock; the playing keys do not.
    if (heldOnPiano_.count(code) == 0) pressedOnList_.insert(code);
    if (move == ListMove::None && !withCtrl && !demoPlaying_) playingKeyDown(code, false);
    if (move == ListMove::None) {
        focus_ = {Control::Key, 0};
        return;
    }
    if (move == ListMove::Modifier) return;
    const int last = list == Control::DeviceList ? static_cast<int>(DeviceIds.size()) - 1 : Instruments - 1;
    const int row = list == Control::DeviceList ? deviceRow_ : soundRow_;
    const int to = move == ListMove::Up     ? std::max(0, row - 1)
                   : move == ListMove::Down ? std::min(last, row + 1)
                   : move == ListMove::Home ? 0
                                            : last;
    // At either end the clamped row equals the current one, so nothing is sent or reopened.
    if (to == row) return;
    if (list == Control::DeviceList) {
        chooseDevice(to);
    } else {
        soundRow_ = to;
        programChange(soundRow_);
    }
}

void PianoModel::keyDown(std::int16_t code, ListMove move, bool withCtrl) {
    if (focus_.control != Control::Key) {
        listKeyDown(focus_.control, code, move, withCtrl);
        return;
    }
    // The window keeps track of which keys are down under the demo lock too.
    heldOnPiano_.insert(code);
    // A repeat of a key first pressed on a list now belongs to the piano. This keeps a code in at
    // most one of the two sets.
    pressedOnList_.erase(code);
    if (demoPlaying_) return;
    focus_ = {Control::Key, 0};
    mouseMode_ = 0;
    pressKey(lookUp(code));
    if (!withCtrl) playingKeyDown(code, true);
}

void PianoModel::playingKeyDown(std::int16_t code, bool onPiano) {
    constexpr int Levels[] = {16, 32, 48, 64, 80, 96, 112, 127};
    // pedal_ filters out repeats, so holding the key sends one pedal-down.
    if (code == 32 && !pedal_) {
        pedal_ = true;
        send(0xB0, 64, 127);
    } else if (code == 27) {
        allNotesOff();
    } else if (code == 38 && onPiano) {
        // Takes the first level strictly above the current one: 100 goes to 112, and 127 stays.
        // The loop for code 40 mirrors this, taking 100 to 96.
        for (const int level : Levels) {
            if (level > velocity_) {
                velocity_ = level;
                break;
            }
        }
    } else if (code == 40 && onPiano) {
        for (auto it = std::rbegin(Levels); it != std::rend(Levels); ++it) {
            if (*it < velocity_) {
                velocity_ = *it;
                break;
            }
        }
    }
}

void PianoModel::pedalUp() {
    if (!pedal_) return;
    pedal_ = false;
    send(0xB0, 64, 0);
}

void PianoModel::allNotesOff() {
    for (int note = 0; note < 128; ++note) {
        if (sounding_.test(static_cast<std::size_t>(note))) noteOff(note);
    }
    // With pedal_ cleared, the later key-up of code 32 sends no second pedal-up unless a repeat
    // has set it again.
    pedal_ = false;
    send(0xB0, 64, 0);
    send(0xB0, 123, 0);
}

void PianoModel::keyUp(std::int16_t code) {
    // The pedal comes up wherever the release goes, under the lock too.
    if (code == 32) pedalUp();
    // The lists do nothing else with a key-up.
    if (focus_.control != Control::Key) return;
    // This press went to a list and sounded no key, so there is nothing to release.
    if (pressedOnList_.erase(code) > 0) return;
    heldOnPiano_.erase(code);
    if (demoPlaying_) return;
    mouseMode_ = 0;
    releaseKey(lookUp(code));
}

void PianoModel::tab(bool forward) {
    // Tab order: List1, lst_sound_list, the piano (key 0), round again; labels take no
    // focus.
    constexpr int Stops = 3;
    int at = focus_.control == Control::DeviceList ? 0 : focus_.control == Control::SoundList ? 1 : 2;
    // Going back adds Stops - 1 to avoid a negative remainder: from 0, (0 + 2) % 3 gives 2.
    at = (at + (forward ? 1 : Stops - 1)) % Stops;
    focus_ = at == 0   ? Focus{Control::DeviceList, 0}
             : at == 1 ? Focus{Control::SoundList, 0}
                       : Focus{Control::Key, 0};
}

void PianoModel::mouseDown(int k) {
    if (demoPlaying_) return;
    focus_ = {Control::Key, 0};
    // Must be set before pressKey, which would otherwise also send the note of the last key looked
    // up.
    mouseMode_ = 1;
    pressKey(k);
    noteOn(k + BaseNote);
}

void PianoModel::mouseUp(int k) {
    if (demoPlaying_) return;
    releaseKey(k);
    noteOff(k + BaseNote);
}

// Unlike the arrow keys, a click on the current row still closes and reopens the device.
void PianoModel::deviceListClick(int row) {
    focus_ = {Control::Key, 0};
    chooseDevice(row);
}

void PianoModel::soundListClick(int row) {
    focus_ = {Control::Key, 0};
    soundRow_ = row;
    programChange(row);
}

void PianoModel::demoStarts() {
    demoPlaying_ = true;
}

// Lifts the lock but keeps the key states, whereas demoEnds also clears them.
void PianoModel::helpLabelClick() {
    demoPlaying_ = false;
}

void PianoModel::demoEnds() {
    demoPlaying_ = false;
    value_.fill(0);
}

// Swapping empties the log, so each call returns only what was recorded since the previous one.
std::vector<std::string> PianoModel::takeCalls() {
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
}

}  // namespace zelbrin::model
