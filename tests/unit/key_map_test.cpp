// SPDX-License-Identifier: GPL-3.0-or-later
#include "piano/key_map.h"

#include <gtest/gtest.h>

#include <set>

namespace zelbrin::piano {
namespace {

// The table is data typed in by hand: these checks catch a slipped digit in any row.
TEST(KeyTable, RowsFollowTheKeyboardsGeometryAndNotes) {
    int whiteCount = 0;
    int nextWhiteLeft = 120;
    std::set<int> codes;
    for (std::size_t i = 0; i < KeyTable.size(); ++i) {
        const KeyInfo& key = KeyTable[i];
        SCOPED_TRACE(key.label);
        EXPECT_EQ(key.index, static_cast<KeyIndex>(i));
        EXPECT_EQ(key.note, key.index + BaseNote);
        EXPECT_TRUE(codes.insert(key.keyCode).second) << "duplicate key code " << key.keyCode;
        if (key.colour == KeyColour::White) {
            EXPECT_EQ(key.leftTwips, 120 + 480 * whiteCount);
            ++whiteCount;
            nextWhiteLeft = 120 + 480 * whiteCount;
        } else {
            // A black key starts 120 twips left of the white key to its right.
            EXPECT_EQ(key.leftTwips, nextWhiteLeft - 120);
        }
    }
    EXPECT_EQ(whiteCount, 19);
    EXPECT_EQ(KeyTable.front().note, 53);
    EXPECT_EQ(KeyTable.back().note, 84);
}

TEST(KeyTable, LettersAndDigitsCarryTheirAsciiCodes) {
    for (const KeyInfo& key : KeyTable) {
        const bool letterOrDigit =
            (key.label >= 'A' && key.label <= 'Z') || (key.label >= '0' && key.label <= '9');
        if (letterOrDigit) {
            EXPECT_EQ(key.keyCode, key.label) << key.label;
        }
    }
}

struct LookupCase {
    std::int16_t keyCode;
    KeyIndex expected;
};

class KeyCodeLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(KeyCodeLookup, FindsTheRowAndRemembersIt) {
    KeyLookup lookup;
    lookup.KeyCodeToIndex(81);  // leave a key index behind, so a miss must overwrite it
    EXPECT_EQ(lookup.KeyCodeToIndex(GetParam().keyCode), GetParam().expected);
    EXPECT_EQ(lookup.CurrentKey(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, KeyCodeLookup,
                         ::testing::Values(LookupCase{81, 0}, LookupCase{188, 19}, LookupCase{219, 31},
                                           LookupCase{48, 29},   // top-row 0
                                           LookupCase{97, -1},   // number-pad 1
                                           LookupCase{65, -1},   // A
                                           LookupCase{16, -1},   // Shift itself
                                           LookupCase{113, -1},  // lower-case q is not a key code
                                           LookupCase{81 + 256, -1}, LookupCase{-1, -1}));

TEST(KeyLookupState, CurrentKeyIsZeroBeforeAnyLookup) {
    EXPECT_EQ(KeyLookup{}.CurrentKey(), 0);
}

}  // namespace
}  // namespace zelbrin::piano
