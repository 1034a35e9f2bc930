// SPDX-License-Identifier: GPL-3.0-or-later
// How the 32 keys look: each drawn pressed or released as piano::PressedKeys shows it.
// What the piano's own playing sets (keys, mouse, demo) is drawn at once. What the MIDI
// input sets is drawn at most once a frame of the window's screen, since a flood of input
// would otherwise repaint the keys after every batch of it (every JACK period): a change
// after a quiet frame is drawn at once, later ones together at the next frame. A key the
// input lit and let go between two frames is drawn lit all the same, until the frame
// after, so that a short note still flashes. The MIDI messages themselves go on at once:
// only the looks wait.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <bitset>

#include "piano/key_map.h"
#include "piano/pressed_keys.h"

class QWidget;

namespace zelbrin::ui {

class PianoKey;

class KeyLooks : public QObject {
    Q_OBJECT
public:
    // pressed, keys and window (whose screen sets the frame) must outlive this.
    KeyLooks(const piano::PressedKeys& pressed, const std::array<PianoKey*, piano::KeyCount>& keys,
             QWidget* window);

    // Draws k as it shows now, with a flash it still owes.
    void drawNow(piano::KeyIndex k);
    // Draws k as it shows by the next frame at the latest; pressed is whether it shows
    // pressed now.
    void drawByNextFrame(piano::KeyIndex k, bool pressed);

    // A frame of the window's screen, in ms: from its refresh rate where the system tells
    // it, else 60 a second's.
    int frameMs() const;

private:
    void drawFrame();
    bool drawnPressed(piano::KeyIndex k) const;

    const piano::PressedKeys& pressed_;
    const std::array<PianoKey*, piano::KeyCount>& keys_;
    QWidget* window_;
    QTimer frame_;
    QElapsedTimer sinceFrame_;               // since the last frame drawn; invalid before the first
    std::bitset<piano::KeyCount> waiting_;   // set by the input, not drawn since
    std::bitset<piano::KeyCount> litSince_;  // lit by the input since the last frame, drawn released
    std::bitset<piano::KeyCount> flashing_;  // drawn lit at the last frame for a flash alone
};

}  // namespace zelbrin::ui
