// SPDX-License-Identifier: GPL-3.0-or-later
// The 32-key piano: one table of every key (label, key code, colour, note, place) and the
// lookup from a key code to a key index. Places are in twips (15 to a pixel at 96 dpi),
// measured from the main window's client area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelbrin::piano {

// 0..31 is a key, numbered from the lowest; -1 is no key.
using KeyIndex = std::int16_t;
inline constexpr KeyIndex NoKey = -1;
inline constexpr int KeyCount = 32;

// Key k always sounds note k + BaseNote: 53 (F3) to 84 (C6).
inline constexpr std::int16_t BaseNote = 53;

enum class KeyColour { White, Black };

struct KeyInfo {
    KeyIndex index;
    char label;            // the computer key printed on the piano key
    std::int16_t keyCode;  // Windows virtual-key code of that computer key
    KeyColour colour;
    std::int16_t note;
    int leftTwips;
    const char* pitch;  // with note 60 called C4
};

inline constexpr int KeyTopTwips = 960;
inline constexpr int WhiteKeyWidthTwips = 495;
inline constexpr int WhiteKeyHeightTwips = 2175;
inline constexpr int BlackKeyWidthTwips = 255;
inline constexpr int BlackKeyHeightTwips = 1335;

// clang-format off
inline constexpr std::array<KeyInfo, KeyCount> KeyTable = [] {
    using enum KeyColour;
    constexpr KeyColour W = White, B = Black;
    return std::array<KeyInfo, KeyCount>{{
    // idx label code colour note left  pitch
    { 0, 'Q',  81, W, 53,  120, "F3"},
    { 1, '2',  50, B, 54,  480, "F#3"},
    { 2, 'W',  87, W, 55,  600, "G3"},
    { 3, '3',  51, B, 56,  960, "G#3"},
    { 4, 'E',  69, W, 57, 1080, "A3"},
    { 5, '4',  52, B, 58, 1440, "A#3"},
    { 6, 'R',  82, W, 59, 1560, "B3"},
    { 7, 'Z',  90, W, 60, 2040, "C4"},
    { 8, 'S',  83, B, 61, 2400, "C#4"},
    { 9, 'X',  88, W, 62, 2520, "D4"},
    {10, 'D',  68, B, 63, 2880, "D#4"},
    {11, 'C',  67, W, 64, 3000, "E4"},
    {12, 'V',  86, W, 65, 3480, "F4"},
    {13, 'G',  71, B, 66, 3840, "F#4"},
    {14, 'B',  66, W, 67, 3960, "G4"},
    {15, 'H',  72, B, 68, 4320, "G#4"},
    {16, 'N',  78, W, 69, 4440, "A4"},
    {17, 'J',  74, B, 70, 4800, "A#4"},
    {18, 'M',  77, W, 71, 4920, "B4"},
    {19, ',', 188, W, 72, 5400, "C5"},
    {20, 'L',  76, B, 73, 5760, "C#5"},
    {21, '.', 190, W, 74, 5880, "D5"},
    {22, ';', 186, B, 75, 6240, "D#5"},
    {23, '/', 191, W, 76, 6360, "E5"},
    {24, 'U',  85, W, 77, 6840, "F5"},
    {25, '8',  56, B, 78, 7200, "F#5"},
    {26, 'I',  73, W, 79, 7320, "G5"},
    {27, '9',  57, B, 80, 7680, "G#5"},
    {28, 'O',  79, W, 81, 7800, "A5"},
    {29, '0',  48, B, 82, 8160, "A#5"},
    {30, 'P',  80, W, 83, 8280, "B5"},
    {31, '[', 219, W, 84, 8760, "C6"},
    }};
}();
// clang-format on

// The table's row for key index k, which must be 0..31.
constexpr const KeyInfo& keyInfo(KeyIndex k) {
    return KeyTable[static_cast<std::size_t>(k)];
}

// The row whose key code is keyCode, -1 when none is. Codes compare whole: no modifier is
// folded in, and the number-pad digits (96..105) are codes of their own.
constexpr KeyIndex findKeyIndex(std::int16_t keyCode) {
    for (const KeyInfo& key : KeyTable) {
        if (key.keyCode == keyCode) return key.index;
    }
    return NoKey;
}

// The lookup the key handlers use: it also remembers its last result in CurrentKey,
// which is 0 until the first lookup.
class KeyLookup {
public:
    KeyIndex KeyCodeToIndex(std::int16_t keyCode) {
        currentKey_ = findKeyIndex(keyCode);
        return currentKey_;
    }
    KeyIndex CurrentKey() const { return currentKey_; }

private:
    KeyIndex currentKey_ = 0;
};

}  // namespace zelbrin::piano
