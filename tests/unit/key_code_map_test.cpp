// SPDX-License-Identifier: GPL-3.0-or-later
// Key events to key-table codes, with the values X11 delivers on US, German and French
// layouts (keycode = PC scan code + 8, keysym with the modifiers applied), and those
// Windows delivers (scan code, virtual-key code, text) on the same layouts.
#include "piano/key_code_map.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "piano/key_map.h"

namespace zelbrin::piano {
namespace {

// Keysyms used below that are not ASCII characters.
constexpr std::uint32_t XkDeadCircumflex = 0xFE52, XkKp1 = 0xFFB1, XkShiftL = 0xFFE1, XkCyrillicI = 0x6C9;

struct MappingCase {
    const char* name;
    KeyEventData key;
    std::int16_t code;
};

void PrintTo(const MappingCase& c, std::ostream* os) {
    *os << c.name;
}

KeyEventData x11(std::uint32_t keycode, std::uint32_t keysym) {
    KeyEventData key;
    key.scanCode = keycode;
    key.keysym = keysym;
    if (keysym < 0x80) key.text = keysym;
    return key;
}

KeyEventData noScanCode(char32_t text, int toolkitKey) {
    KeyEventData key;
    key.text = text;
    key.toolkitKey = toolkitKey;
    return key;
}

// Windows' view: scan code, virtual-key code and the text typed.
KeyEventData win(std::uint32_t scanCode, std::uint32_t virtualKey, char32_t text, int toolkitKey = 0,
                 bool keypad = false) {
    return windowsKeyEventData(scanCode, virtualKey, text, toolkitKey, keypad);
}

// Virtual-key codes below that are not letters or digits.
constexpr std::uint32_t VkOem1 = 0xBA, VkOemComma = 0xBC, VkOemMinus = 0xBD, VkOemPeriod = 0xBE,
                        VkOem2 = 0xBF, VkOem3 = 0xC0, VkOem4 = 0xDB, VkOem6 = 0xDD, VkOem8 = 0xDF,
                        VkNumpad1 = 0x61, VkEnd = 0x23;
// Qt's key numbers for keys that type no ASCII character.
constexpr int QtKeyDeadCircumflex = 0x01001252, QtKeyEnd = 0x01000011;

class VirtualKeyCode : public ::testing::TestWithParam<MappingCase> {};

TEST_P(VirtualKeyCode, GivesTheTablesCode) {
    EXPECT_EQ(virtualKeyCode(GetParam().key), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, VirtualKeyCode,
    ::testing::Values(
        MappingCase{"us_q", x11(24, 'q'), 81}, MappingCase{"us_shift_q", x11(24, 'Q'), 81},
        MappingCase{"us_2", x11(11, '2'), 50}, MappingCase{"us_shift_2_gives_at", x11(11, '@'), 50},
        MappingCase{"us_0", x11(19, '0'), 48}, MappingCase{"us_comma", x11(59, ','), 188},
        MappingCase{"us_shift_comma", x11(59, '<'), 188}, MappingCase{"us_period", x11(60, '.'), 190},
        MappingCase{"us_semicolon", x11(47, ';'), 186}, MappingCase{"us_shift_semicolon", x11(47, ':'), 186},
        MappingCase{"us_slash", x11(61, '/'), 191}, MappingCase{"us_bracket", x11(34, '['), 219},
        MappingCase{"us_shift_bracket", x11(34, '{'), 219},
        MappingCase{"us_a_not_in_table", x11(38, 'a'), 65}, MappingCase{"us_shift_key", x11(50, XkShiftL), 0},
        MappingCase{"us_5_not_in_table", x11(14, '5'), 53},
        // German QWERTZ: Z and Y change places; the punctuation keys by position.
        MappingCase{"de_z", x11(29, 'z'), 90}, MappingCase{"de_y", x11(52, 'y'), 89},
        MappingCase{"de_shift_2_quote", x11(11, '"'), 50}, MappingCase{"de_odiaeresis", x11(47, 0xF6), 186},
        MappingCase{"de_udiaeresis", x11(34, 0xFC), 219}, MappingCase{"de_minus", x11(61, '-'), 191},
        MappingCase{"de_comma", x11(59, ','), 188}, MappingCase{"de_period", x11(60, '.'), 190},
        // French AZERTY: letters move, digits are shifted, ";" and "," lie elsewhere.
        MappingCase{"fr_a_at_us_q", x11(24, 'a'), 65}, MappingCase{"fr_q_at_us_a", x11(38, 'q'), 81},
        MappingCase{"fr_z_at_us_w", x11(25, 'z'), 90}, MappingCase{"fr_w_at_us_z", x11(52, 'w'), 87},
        MappingCase{"fr_m_at_us_semicolon", x11(47, 'm'), 77},
        MappingCase{"fr_comma_at_us_m", x11(58, ','), 188},
        MappingCase{"fr_semicolon_at_us_comma", x11(59, ';'), 186},
        MappingCase{"fr_colon_at_us_period", x11(60, ':'), 190},
        MappingCase{"fr_exclam_at_us_slash", x11(61, '!'), 191},
        MappingCase{"fr_dead_circumflex", x11(34, XkDeadCircumflex), 219},
        MappingCase{"fr_ampersand_is_1", x11(10, '&'), 49}, MappingCase{"fr_eacute_is_2", x11(11, 0xE9), 50},
        MappingCase{"fr_agrave_is_0", x11(19, 0xE0), 48},
        // The number pad has codes of its own; a non-Latin letter has no code.
        MappingCase{"keypad_1",
                    [] {
                        auto k = x11(87, XkKp1);
                        k.keypad = true;
                        k.text = '1';
                        return k;
                    }(),
                    97},
        MappingCase{"cyrillic_letter", x11(24, XkCyrillicI), 0},
        // Without a scan code the character decides.
        MappingCase{"bare_q", noScanCode(U'q', 0x51), 81},
        MappingCase{"bare_bracket", noScanCode(U'[', 0x5B), 219},
        MappingCase{"bare_key_only_9", noScanCode(0, 0x39), 57},
        MappingCase{"bare_semicolon", noScanCode(U';', 0x3B), 186},
        MappingCase{"bare_dash", noScanCode(U'-', 0x2D), 0},
        // Windows, US: virtual-key codes name the US keys.
        MappingCase{"win_us_q", win(0x10, 'Q', U'q'), 81},
        MappingCase{"win_us_shift_2_gives_at", win(0x03, '2', U'@'), 50},
        MappingCase{"win_us_comma", win(0x33, VkOemComma, U','), 188},
        MappingCase{"win_us_semicolon", win(0x27, VkOem1, U';'), 186},
        MappingCase{"win_us_slash", win(0x35, VkOem2, U'/'), 191},
        MappingCase{"win_us_bracket", win(0x1A, VkOem4, U'['), 219},
        MappingCase{"win_us_ctrl_q", win(0x10, 'Q', U'\x11'), 81},
        MappingCase{"win_us_ctrl_bracket", win(0x1A, VkOem4, U'\x1B'), 219},
        // German: the virtual-key codes of the US ";" and "`" keys lie elsewhere.
        MappingCase{"win_de_z", win(0x15, 'Z', U'z'), 90},
        MappingCase{"win_de_udiaeresis_is_vk_oem_1", win(0x1A, VkOem1, U'\u00FC'), 219},
        MappingCase{"win_de_odiaeresis", win(0x27, VkOem3, U'\u00F6'), 186},
        MappingCase{"win_de_minus", win(0x35, VkOemMinus, U'-'), 191},
        // French: the letters by their virtual-key codes, the rest by place or character.
        MappingCase{"win_fr_a_at_us_q", win(0x10, 'A', U'a'), 65},
        MappingCase{"win_fr_m_at_us_semicolon", win(0x27, 'M', U'm'), 77},
        MappingCase{"win_fr_comma_at_us_m", win(0x32, VkOemComma, U','), 188},
        MappingCase{"win_fr_semicolon_at_us_comma", win(0x33, VkOemPeriod, U';'), 186},
        MappingCase{"win_fr_colon_at_us_period", win(0x34, VkOem2, U':'), 190},
        MappingCase{"win_fr_exclam_at_us_slash", win(0x35, VkOem8, U'!'), 191},
        MappingCase{"win_fr_dead_circumflex", win(0x1A, VkOem6, 0, QtKeyDeadCircumflex), 219},
        MappingCase{"win_fr_ampersand_is_1", win(0x02, '1', U'&'), 49},
        MappingCase{"win_fr_eacute_is_2", win(0x03, '2', U'\u00E9'), 50},
        // The number pad, with Num Lock on: a digit, and with Shift the key's other use.
        MappingCase{"win_keypad_1", win(0x4F, VkNumpad1, U'1', '1', true), 97},
        MappingCase{"win_shift_keypad_1_is_end", win(0x4F, VkEnd, 0, QtKeyEnd, true), 0}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

// One layout's keys as X11 gives them unshifted: keycode and keysym.
struct Layout {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
};

std::vector<std::pair<std::uint32_t, std::uint32_t>> rows(const char* digits,
                                                          const std::vector<std::uint32_t>& qRow,
                                                          const std::vector<std::uint32_t>& aRow,
                                                          const std::vector<std::uint32_t>& zRow) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
    for (std::uint32_t i = 0; digits[i]; ++i)
        keys.emplace_back(10 + i, static_cast<unsigned char>(digits[i]));
    for (std::size_t i = 0; i < qRow.size(); ++i) keys.emplace_back(24 + i, qRow[i]);
    for (std::size_t i = 0; i < aRow.size(); ++i) keys.emplace_back(38 + i, aRow[i]);
    for (std::size_t i = 0; i < zRow.size(); ++i) keys.emplace_back(52 + i, zRow[i]);
    return keys;
}

class EveryKeyPlayable : public ::testing::TestWithParam<Layout> {};

// The fault guarded: a layout on which some piano key cannot be reached at all.
TEST_P(EveryKeyPlayable, OnTheLayout) {
    std::set<std::int16_t> reached;
    for (auto [keycode, keysym] : GetParam().keys) reached.insert(virtualKeyCode(x11(keycode, keysym)));
    for (const piano::KeyInfo& info : piano::KeyTable) {
        EXPECT_TRUE(reached.count(info.keyCode)) << "key '" << info.label << "' cannot be played";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EveryKeyPlayable,
    ::testing::Values(
        Layout{"us", rows("1234567890-=", {'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']'},
                          {'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\''},
                          {'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/'})},
        Layout{"de", rows("1234567890\xDF\xB4", {'q', 'w', 'e', 'r', 't', 'z', 'u', 'i', 'o', 'p', 0xFC, '+'},
                          {'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', 0xF6, 0xE4},
                          {'y', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '-'})},
        Layout{"fr", rows("&\xE9\"'(-\xE8_\xE7\xE0)=",
                          {'a', 'z', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', XkDeadCircumflex, '$'},
                          {'q', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', 'm', 0xF9},
                          {'w', 'x', 'c', 'v', 'b', 'n', ',', ';', ':', '!'})}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Shift+2 under X11: "@" on the press, "2" on the release once Shift is up; and a French
// Shift+";" types ".", which must not turn the release into another key.
TEST(KeyCodeTracker, ReleaseGivesThePressCode) {
    KeyCodeTracker tracker;
    EXPECT_EQ(tracker.press(x11(11, '@')), 50);
    EXPECT_EQ(tracker.release(x11(11, '2')), 50);

    EXPECT_EQ(tracker.press(x11(59, '.')), 190);
    EXPECT_EQ(tracker.press(x11(59, '.')), 190) << "auto-repeat press";
    EXPECT_EQ(tracker.release(x11(59, ';')), 190);
    EXPECT_EQ(tracker.release(x11(59, ';')), 186) << "a release without a press resolves afresh";
}

// A key pressed in a list hands the focus to the piano, which then gets the release of a
// press it never saw: that release is not the piano's, unless an auto-repeat press
// reached the piano first and so sounded the key.
TEST(KeyCodeTracker, AKeyPressedElsewhereIsReleasedElsewhere) {
    KeyCodeTracker tracker;
    tracker.pressElsewhere(x11(24, 'q'));
    EXPECT_EQ(tracker.release(x11(24, 'q')), std::nullopt);
    EXPECT_EQ(tracker.release(x11(24, 'q')), 81) << "a later release without a press resolves afresh";

    tracker.pressElsewhere(x11(24, 'q'));
    EXPECT_EQ(tracker.press(x11(24, 'q')), 81) << "auto-repeat on the piano";
    EXPECT_EQ(tracker.release(x11(24, 'q')), 81);

    tracker.pressElsewhere(x11(11, '2'));
    EXPECT_TRUE(tracker.releaseAll().empty());
    EXPECT_EQ(tracker.release(x11(11, '2')), 50) << "forgotten with the held keys";
}

TEST(KeyCodeTracker, KeysHeldTogetherKeepTheirOwnCodes) {
    KeyCodeTracker tracker;
    EXPECT_EQ(tracker.press(x11(24, 'q')), 81);
    EXPECT_EQ(tracker.press(x11(11, '2')), 50);
    EXPECT_EQ(tracker.release(x11(24, 'Q')), 81);
    EXPECT_EQ(tracker.release(x11(11, '@')), 50);
}

}  // namespace
}  // namespace zelbrin::piano
