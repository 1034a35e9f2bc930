// SPDX-License-Identifier: GPL-3.0-or-later
#include "piano/key_code_map.h"

namespace zelbrin::piano {
namespace {

// Virtual-key codes of the US punctuation keys the piano uses.
constexpr std::int16_t VkComma = 188, VkPeriod = 190, VkSemicolon = 186, VkSlash = 191, VkBracketLeft = 219;
constexpr std::int16_t VkNumpad0 = 96;

// X11 keycodes of the US digit row (1..9, 0) and of the five punctuation keys.
constexpr std::uint32_t KeycodeDigit1 = 10, KeycodeDigit0 = 19;
struct Position {
    std::uint32_t keycode;
    std::int16_t code;
};
constexpr Position PunctuationPositions[] = {
    {34, VkBracketLeft}, {47, VkSemicolon}, {59, VkComma}, {60, VkPeriod}, {61, VkSlash}};

// The character a key types: its keysym where that is a Latin-1 character (keysyms
// 0x20..0xFF equal their Latin-1 code), else its text, else the toolkit's key number.
char32_t characterOf(const KeyEventData& key) {
    if (key.keysym >= 0x20 && key.keysym <= 0xFF) return key.keysym;
    // Stops here even if there is text, so that for such a key the position decides, not the
    // character.
    if (key.keysym != 0) return 0;  // a keysym of its own: function, keypad or non-Latin key
    if (key.text != 0) return key.text;
    if (key.toolkitKey >= 0x20 && key.toolkitKey <= 0x7E) return static_cast<char32_t>(key.toolkitKey);
    return 0;
}

std::int16_t punctuationCode(char32_t c) {
    switch (c) {
        case U',':
            return VkComma;
        case U'.':
            return VkPeriod;
        case U';':
            return VkSemicolon;
        case U'/':
            return VkSlash;
        case U'[':
            return VkBracketLeft;
        default:
            return 0;
    }
}

// Keycode 10 gives '1' and 18 gives '9'. The 0 key sits after 9 in the row but its code comes
// before '1', so it is handled apart.
std::int16_t digitPositionCode(std::uint32_t keycode) {
    if (keycode < KeycodeDigit1 || keycode > KeycodeDigit0) return 0;
    if (keycode == KeycodeDigit0) return '0';
    return static_cast<std::int16_t>('1' + (keycode - KeycodeDigit1));
}

}  // namespace

// The order of the tests is the rule: keypad, then letters, then position, then character. Each
// step relies on the earlier ones having taken their keys.
std::int16_t virtualKeyCode(const KeyEventData& key) {
    const char32_t c = characterOf(key);
    if (key.keypad) {
        // Keysym 0xFFB5, the keypad's 5, gives 101. A keypad key with any other keysym gets 0, so
        // it is never taken for a key of the digit row.
        if (key.keysym >= 0xFFB0 && key.keysym <= 0xFFB9)
            return static_cast<std::int16_t>(VkNumpad0 + (key.keysym - 0xFFB0));
        if (key.keysym == 0 && c >= U'0' && c <= U'9')
            return static_cast<std::int16_t>(VkNumpad0 + (c - U'0'));
        return 0;
    }
    // Letters come before positions: the French M key sits where the US has ";" (keycode 47) and
    // must give 77, not 186.
    if (c >= U'a' && c <= U'z') return static_cast<std::int16_t>(c - U'a' + 'A');
    if (c >= U'A' && c <= U'Z') return static_cast<std::int16_t>(c);

    if (key.scanCode != 0) {
        // The position wins over the character here: keycode 10 gives '1' although a French layout
        // types "&" on it.
        if (std::int16_t code = digitPositionCode(key.scanCode)) return code;
        // The character goes before the position table: French ";" sits on the US comma key
        // (keycode 59) and gives 186, not 188. A key there that types none of the five falls
        // through to the table.
        if (std::int16_t code = punctuationCode(c)) return code;
        for (const Position& p : PunctuationPositions) {
            if (p.keycode == key.scanCode) return p.code;
        }
        return 0;
    }
    if (c >= U'0' && c <= U'9') return static_cast<std::int16_t>(c);
    return punctuationCode(c);
}

KeyEventData windowsKeyEventData(std::uint32_t scanCode, std::uint32_t virtualKey, char32_t text,
                                 int toolkitKey, bool keypad) {
    constexpr std::uint32_t FirstNumpadVk = 0x60, XkKp0 = 0xFFB0;
    KeyEventData key;
    // 0 must stay 0, as it means no scan code; adding 8 would make it a position. The "1" key's
    // scan code 2 becomes keycode 10.
    key.scanCode = scanCode != 0 ? scanCode + 8 : 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Lower case whatever Shift does, since virtualKeyCode folds both cases. Keys that match
        // neither range keep keysym 0, which lets characterOf go on to the text.
        key.keysym = virtualKey - 'A' + 'a';
    } else if (virtualKey >= FirstNumpadVk && virtualKey <= FirstNumpadVk + 9) {
        key.keysym = XkKp0 + (virtualKey - FirstNumpadVk);
    }
    key.text = text;
    key.toolkitKey = toolkitKey;
    key.keypad = keypad;
    return key;
}

std::int64_t KeyCodeTracker::physicalId(const KeyEventData& key) {
    // Scan codes and toolkit key numbers live in separate halves of the id space.
    if (key.scanCode != 0) return static_cast<std::int64_t>(key.scanCode);
    // Always below 0: key number 0 gives -1, 65 gives -66. The unsigned cast keeps a negative key
    // number from crossing into the scan codes' half.
    return -1 - static_cast<std::int64_t>(static_cast<std::uint32_t>(key.toolkitKey));
}

std::int16_t KeyCodeTracker::press(const KeyEventData& key) {
    const std::int64_t id = physicalId(key);
    // A press that arrives here makes the key the piano's, so its release will be reported.
    heldElsewhere_.erase(id);
    auto it = held_.find(id);
    if (it != held_.end()) return it->second;  // an auto-repeat of a held key
    const std::int16_t code = virtualKeyCode(key);
    held_.emplace(id, code);
    return code;
}

void KeyCodeTracker::pressElsewhere(const KeyEventData& key) {
    const std::int64_t id = physicalId(key);
    // A key already held here stays the piano's, so that its release still gives the code of its
    // press.
    if (held_.count(id) == 0) heldElsewhere_.insert(id);
}

std::optional<std::int16_t> KeyCodeTracker::release(const KeyEventData& key) {
    const std::int64_t id = physicalId(key);
    // The mark serves for one release only.
    if (heldElsewhere_.erase(id) > 0) return std::nullopt;
    auto it = held_.find(id);
    if (it == held_.end()) return virtualKeyCode(key);
    const std::int16_t code = it->second;
    held_.erase(it);
    return code;
}

// Holds one code per physical key, so a code can appear twice, and 0 stands for a held key that
// has none. A release that still arrives afterwards resolves afresh, even for a key pressed
// elsewhere.
std::vector<std::int16_t> KeyCodeTracker::releaseAll() {
    std::vector<std::int16_t> codes;
    for (const auto& [id, code] : held_) codes.push_back(code);
    held_.clear();
    heldElsewhere_.clear();
    return codes;
}

}  // namespace zelbrin::piano
