// SPDX-License-Identifier: GPL-3.0-or-later
// Which entry a word from the command line names, over lists shaped like the device list
// and the instrument list.
#include "midi/entry_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>

#include "midi/instruments.h"

namespace zelbrin::midi {
namespace {

using Outcome = EntryChoice::Outcome;

// Runs the entry chooser over a table of words and checks the outcome, the index and the
// candidates it returns. Digits are taken as an index, other words are tried as an entry's whole
// text, and then as a part of it with ASCII case ignored. The table refers to these rows by
// position, so inserting or reordering one shifts the expected numbers. The repeated "Synth B:in"
// and the entry "2" are there for the ambiguous cases. A last test repeats the rules over the
// instrument names.
const std::vector<std::string> Devices{
    "MIDI Mapper", "Zelbrin GM Synthesizer", "midi-monitor:input", "Synth B:in", "Synth B:in", "2", "Café",
    "Synth"};

// index is -1 unless the outcome is Chosen, and candidates has rows, in list order, only for
// Several.
struct Case {
    const char* name;
    const char* wanted;
    Outcome outcome;
    int index;
    std::vector<int> candidates;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ChooseDevice : public ::testing::TestWithParam<Case> {};

TEST_P(ChooseDevice, NamesTheEntryOrSaysWhyNot) {
    const Case& c = GetParam();
    const EntryChoice choice = chooseEntry(c.wanted, Devices);
    EXPECT_EQ(choice.outcome, c.outcome);
    EXPECT_EQ(choice.index, c.index);
    EXPECT_EQ(choice.candidates, c.candidates);
}

// For example, "synth" equals no entry exactly, since row 7 is "Synth", so it falls to the part
// search and finds rows 1, 3, 4 and 7. "Synth" is the whole text of row 7 and wins at once.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooseDevice,
    ::testing::Values(
        Case{"a number is the entry's index", "2", Outcome::Chosen, 2, {}},
        Case{"zero is the first entry", "0", Outcome::Chosen, 0, {}},
        Case{"leading zeros are the same number", "002", Outcome::Chosen, 2, {}},
        // Digits are a number even where an entry's text is those digits ("2" at row 5).
        Case{"digits never match as a name", "5", Outcome::Chosen, 5, {}},
        Case{"a number beyond the list", "8", Outcome::NoSuchNumber, -1, {}},
        Case{"a number beyond every integer", "99999999999999999999999", Outcome::NoSuchNumber, -1, {}},
        Case{"the whole text", "MIDI Mapper", Outcome::Chosen, 0, {}},
        // "midi" is a part of two texts but the whole of none: not a unique part.
        Case{"a part of two entries", "midi", Outcome::Several, -1, {0, 2}},
        Case{"a unique part in another case", "MONITOR", Outcome::Chosen, 2, {}},
        Case{"a unique part across a colon", "monitor:in", Outcome::Chosen, 2, {}},
        Case{"the whole text beats being a part of others", "Synth", Outcome::Chosen, 7, {}},
        Case{"the whole text of two entries", "Synth B:in", Outcome::Several, -1, {3, 4}},
        Case{"a part held by two entries of one text", "synth b", Outcome::Several, -1, {3, 4}},
        Case{"the whole text only in another case is a part", "synth", Outcome::Several, -1, {1, 3, 4, 7}},
        Case{"no entry holds it", "piano", Outcome::NoMatch, -1, {}},
        Case{"a sign makes it a name", "-1", Outcome::NoMatch, -1, {}},
        Case{"UTF-8 text matches byte for byte", "Café", Outcome::Chosen, 6, {}},
        Case{"only A-Z fold their case", "CAFÉ", Outcome::NoMatch, -1, {}},
        Case{"the empty word matches nothing", "", Outcome::NoMatch, -1, {}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs distinct names,
        // so two cases must not differ in punctuation alone. "zero is the first entry" becomes
        // "zero_is_the_first_entry".
        std::string name = info.param.name;
        for (char& c : name) {
            // The cast keeps bytes above 127 from reaching isalnum as negative values, which is
            // undefined behaviour.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(ChooseInstrument, ByNumberWholeNameOrUniquePart) {
    const std::vector<std::string> names(InstrumentNames.begin(), InstrumentNames.end());
    EXPECT_EQ(chooseEntry("105", names).index, 105);
    EXPECT_EQ(chooseEntry("127", names).index, 127);
    // 127 is accepted and 128 is not, which pins the list at 128 names counted from 0.
    EXPECT_EQ(chooseEntry("128", names).outcome, Outcome::NoSuchNumber);
    EXPECT_EQ(chooseEntry("banjo", names).index, 105);
    EXPECT_EQ(chooseEntry("Acoustic Grand Piano", names).index, 0);
    // The word is part of six names and the whole of none, so all six come back; the full name
    // above picks row 0 alone.
    const EntryChoice pianos = chooseEntry("piano", names);
    EXPECT_EQ(pianos.outcome, Outcome::Several);
    EXPECT_THAT(pianos.candidates, ::testing::ElementsAre(0, 1, 2, 3, 4, 5));
}

}  // namespace
}  // namespace zelbrin::midi
