// SPDX-License-Identifier: GPL-3.0-or-later
// Turns what the toolkit says about a physical key (X11 keycode, keysym, text, the
// toolkit's key number; Windows' scan and virtual-key codes) into the Windows
// virtual-key code the key table is written in.
// Toolkit-free: the window passes plain values, so the rules are testable as a table.
// It knows nothing of the piano: keys the table lacks simply get codes it will not find.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zelbrin::piano {

struct KeyEventData {
    // X11 keycode (PC scan code + 8); 0 where the platform gives none.
    std::uint32_t scanCode = 0;
    // The layout's keysym for the key with the current modifiers; 0 when unknown.
    std::uint32_t keysym = 0;
    // The first character the key types (UTF-32), 0 when none.
    char32_t text = 0;
    // The toolkit's key number; for Latin letters, digits and ASCII punctuation it is
    // the ASCII code of the upper-case character, as in Qt.
    int toolkitKey = 0;
    bool keypad = false;
};

// The virtual-key code of one key event, 0 for keys that have none here.
//  - Letters go by the letter the layout types, in either case: on every Latin layout
//    the key printed "Q" gives 81.
//  - Digits and the five punctuation keys (, . ; / [) go by their US position, from the
//    scan code, so German and French keyboards reach all of them; where the layout puts
//    one of those five characters unshifted on some other key (French ";" and ","),
//    that key gives the character's code instead, which keeps all 32 keys playable.
//  - Without a scan code the character decides.
//  - Number-pad digits give 96..105, as on Windows.
std::int16_t virtualKeyCode(const KeyEventData& key);

// A Windows key event in the terms above: Qt's native scan code there is the PC scan
// code (0x100 added for the extended keys), which is X11's keycode less 8; the letter
// and number-pad keys' virtual-key codes name the letter and digit the key types, as
// X11's keysyms do. The other virtual-key codes are named after the US keys (VK_OEM_1 is
// ";" there but "$" on a French keyboard), so for those keys the typed text decides.
KeyEventData windowsKeyEventData(std::uint32_t scanCode, std::uint32_t virtualKey, char32_t text,
                                 int toolkitKey, bool keypad);

// Press and release of one physical key resolve to the same code: the code found at the
// press is remembered until the release, whatever Shift did in between (X11 gives "@"
// for the press of Shift+2 and "2" for the release once Shift is up).
class KeyCodeTracker {
public:
    std::int16_t press(const KeyEventData& key);
    // A key whose press went to another control (a list, which handed the focus to the
    // piano): its release is not the piano's, unless a press of it (an auto-repeat)
    // reaches the piano first.
    void pressElsewhere(const KeyEventData& key);
    // The code of the key's press; a release without a press resolves afresh; nothing
    // for a key pressed elsewhere.
    std::optional<std::int16_t> release(const KeyEventData& key);
    // The codes of every key pressed and not released, in no set order; forgets them.
    // For a window that loses the keyboard, which then never sees their releases.
    std::vector<std::int16_t> releaseAll();

private:
    static std::int64_t physicalId(const KeyEventData& key);
    std::map<std::int64_t, std::int16_t> held_;
    std::set<std::int64_t> heldElsewhere_;
};

}  // namespace zelbrin::piano
