// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of each score, computed from its data and compared with the figures the
// tunes must meet: steps by kind, key range, lengths and gaps with their step counts, the
// program changes and where they stand, and the playing time at the demo's tempo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>

#include "demo/demo_scores.h"
#include "demo/pitches.h"

namespace zelbrin::demo {
namespace {

using ::testing::ElementsAre;

// "QuarterNote", "EighthNote x3", "QuarterNote x3/2", "600 ms".
std::string nameOf(const Duration& d) {
    // The table below has no entry for milliseconds, so this case has to return before the value
    // is used as an index.
    if (d.value == NoteValue::Millisecond) return std::to_string(d.times) + " ms";
    // Indexed by the numeric value of NoteValue, so the order here has to follow the enumerators.
    static const char* const names[] = {"WholeNote", "HalfNote", "QuarterNote", "EighthNote"};
    std::string name = names[static_cast<int>(d.value)];
    // The multiple is written even when it is 1 if there is a divisor, giving "x1/2". Nothing is
    // reduced: "EighthNote x2" and "QuarterNote" last about as long but are counted under separate
    // names.
    if (d.times != 1 || d.per != 1) name += " x" + std::to_string(d.times);
    if (d.per != 1) name += "/" + std::to_string(d.per);
    return name;
}

// The rows of the table below fill this aggregate by position, so adding or moving a field means
// changing each row too.
struct Figures {
    int notes = 0, chords2 = 0, chords3 = 0;
    // Both start outside the keyboard, so the first key met replaces them; a score without steps
    // keeps these values.
    int lowestKey = piano::KeyCount, highestKey = -1;
    std::map<std::string, int> lengths;  // steps held for each length
    std::map<std::string, int> gaps;     // steps followed by each non-zero gap
    // The key is the number of keys in the step: {{1, 10}, {2, 1}} means ten single notes and one
    // two-key chord are followed by a gap.
    std::map<int, int> gappedStepsByKeys;
    // "step N: X" for a program change (X a number or "Instrument") or "step N: Instrument := P"
    // standing before step N; N is one past the last step for those after it.
    std::vector<std::string> programEvents;
    std::int64_t totalMs = 0;

    bool operator==(const Figures&) const = default;
};

// GoogleTest finds this through the namespace of Figures and uses it to print both sides of a
// failed comparison.
void PrintTo(const Figures& f, std::ostream* os) {
    *os << "steps " << f.notes << "/" << f.chords2 << "/" << f.chords3 << ", keys " << f.lowestKey << ".."
        << f.highestKey << ", lengths {";
    for (auto& [k, v] : f.lengths) *os << k << ": " << v << ", ";
    *os << "}, gaps {";
    for (auto& [k, v] : f.gaps) *os << k << ": " << v << ", ";
    *os << "}, gapped by keys {";
    for (auto& [k, v] : f.gappedStepsByKeys) *os << k << ": " << v << ", ";
    *os << "}, programs {";
    for (auto& e : f.programEvents) *os << e << ", ";
    *os << "}, " << f.totalMs << " ms";
}

// Walks the score once as a player would: length and gap ops change the current state, and each
// step is counted with whatever state stands when it is reached. The score should set a length
// before its first step, which KeepTheScoreRules checks.
Figures figuresOf(DemoScore score, std::int16_t wholeNote) {
    const Tempo tempo = Tempo::fromWholeNote(wholeNote);
    Figures f;
    Duration length{}, gap = Ms(0);
    int step = 0;
    for (const ScoreOp& op : score) {
        switch (op.kind) {
            case OpKind::SetLength:
                length = op.duration;
                break;
            case OpKind::SetGap:
                gap = op.duration;
                break;
            case OpKind::SetInstrument:
                // step counts the steps already passed, so the event belongs to the next one.
                // After the 121 steps of MockingBird this numbering yields "step 122".
                f.programEvents.push_back("step " + std::to_string(step + 1) +
                                          ": Instrument := " + std::to_string(op.program));
                break;
            case OpKind::SetProgram:
                // UseInstrument is a marker rather than a program number, so it is spelled out.
                // Events keep score order, which is why "Instrument := 105" comes before
                // "Instrument" at the same step.
                f.programEvents.push_back("step " + std::to_string(step + 1) + ": " +
                                          (op.program == ScoreOp::UseInstrument
                                               ? std::string("Instrument")
                                               : std::to_string(op.program)));
                break;
            // Whatever is not one of the four settings above counts as a step; a new kind of
            // setting needs its own case or it would be counted here.
            default: {
                ++step;
                (op.keyCount() == 1 ? f.notes : op.keyCount() == 2 ? f.chords2 : f.chords3)++;
                for (piano::KeyIndex k : op.stepKeys()) {
                    f.lowestKey = std::min<int>(f.lowestKey, k);
                    f.highestKey = std::max<int>(f.highestKey, k);
                }
                ++f.lengths[nameOf(length)];
                // Each length and gap is turned into whole milliseconds before it is added, so
                // truncation adds up per step. With a whole note of 1500, DuelingBanjos gives 56 *
                // 187 + 16 * 375 + 8 * 750 = 22472.
                f.totalMs += length.milliseconds(tempo) + gap.milliseconds(tempo);
                // A gap stays in force until the next SetGap, so each step under it is counted,
                // and the reset to 0 keeps later steps out.
                if (gap.milliseconds(tempo) != 0) {
                    ++f.gaps[nameOf(gap)];
                    ++f.gappedStepsByKeys[op.keyCount()];
                }
            }
        }
    }
    return f;
}

struct ScoreCase {
    DemoId id;
    Figures figures;
};

// Failures then name the tune by its caption.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << demoDefinition(c.id).caption;
}

class ScoreFigures : public ::testing::TestWithParam<ScoreCase> {};

// The tempo comes from the demo's own definition, so a changed whole note shows up here as a
// different playing time.
TEST_P(ScoreFigures, MeetTheTunesTable) {
    const DemoDefinition& demo = demoDefinition(GetParam().id);
    EXPECT_EQ(figuresOf(demo.score, demo.wholeNote), GetParam().figures);
}

// Rules every score keeps: a length before the first step; each non-zero gap set right
// before one step and set back to 0 right after it; chords listed highest key first.
TEST_P(ScoreFigures, KeepTheScoreRules) {
    const DemoScore score = demoDefinition(GetParam().id).score;
    const auto firstStep =
        std::find_if(score.begin(), score.end(), [](const ScoreOp& op) { return op.isStep(); });
    EXPECT_TRUE(std::any_of(score.begin(), firstStep,
                            [](const ScoreOp& op) { return op.kind == OpKind::SetLength; }));

    for (std::size_t i = 0; i < score.size(); ++i) {
        const ScoreOp& op = score[i];
        if (op.kind == OpKind::SetGap && op.duration.times != 0) {
            // Stops the test here because the next two ops are indexed below. Adding to i avoids
            // the unsigned wrap that size() - 2 would give on a short score.
            ASSERT_LT(i + 2, score.size());
            EXPECT_TRUE(score[i + 1].isStep()) << "op " << i;
            EXPECT_EQ(score[i + 2].kind, OpKind::SetGap) << "op " << i;
            EXPECT_EQ(score[i + 2].duration.times, 0) << "op " << i;
        }
        if (op.isStep()) {
            const auto keys = op.stepKeys();
            // Read backwards, the keys must not fall, but equal neighbours would still pass;
            // adjacent_find rejects those. Keys 12, 8, 5 pass, while 12, 8, 8 are sorted yet fail
            // as a duplicate.
            EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()) &&
                        std::adjacent_find(keys.begin(), keys.end()) == keys.end())
                << "op " << i << ": a chord lists distinct keys, highest first";
        }
    }
}

// Gives the nested braces in the table a definite map type. A name listed twice would keep just
// one of its counts.
std::map<std::string, int> counts(std::initializer_list<std::pair<const std::string, int>> list) {
    return list;
}

// The figures of a row can be checked against each other: the length counts add up to the steps
// (MockingBird: 121 = 81 + 35 + 5), and the gap counts to the gapped steps (6 + 2 + 3 = 10 + 1).
INSTANTIATE_TEST_SUITE_P(
    Tunes, ScoreFigures,
    ::testing::Values(
        ScoreCase{
            DemoId::SwaneeRiver,
            {85,
             0,
             0,
             12,
             26,
             counts(
                 {{"WholeNote", 6}, {"HalfNote", 7}, {"QuarterNote", 42}, {"EighthNote", 24}, {"600 ms", 6}}),
             {},
             {},
             {},
             45000}},
        ScoreCase{DemoId::MockingBird,
                  {81,
                   35,
                   5,
                   6,
                   23,
                   counts({{"QuarterNote", 20},
                           {"QuarterNote x3/2", 1},
                           {"EighthNote", 83},
                           {"HalfNote", 8},
                           {"EighthNote x3", 5},
                           {"QuarterNote x3", 4}}),
                   counts({{"EighthNote", 6}, {"EighthNote x2", 2}, {"HalfNote", 3}}),
                   {{1, 10}, {2, 1}},
                   {"step 76: 123", "step 78: Instrument", "step 83: 123", "step 85: Instrument",
                    "step 100: 123", "step 102: Instrument", "step 107: 123", "step 109: Instrument",
                    "step 119: 123", "step 122: 0"},
                   32850}},
        ScoreCase{DemoId::DuelingBanjos,
                  {72,
                   0,
                   0,
                   2,
                   14,
                   counts({{"EighthNote", 56}, {"QuarterNote", 16}}),
                   counts({{"HalfNote", 8}}),
                   {{1, 8}},
                   {"step 10: 24", "step 19: Instrument := 105", "step 19: Instrument", "step 28: 24",
                    "step 37: Instrument := 105", "step 37: Instrument", "step 46: 24",
                    "step 55: Instrument := 105", "step 55: Instrument", "step 64: 24"},
                   22472}},
        ScoreCase{DemoId::Polka,
                  {3,
                   11,
                   39,
                   7,
                   22,
                   counts({{"HalfNote", 8},
                           {"QuarterNote", 7},
                           {"EighthNote", 27},
                           {"EighthNote x3", 6},
                           {"EighthNote x5", 1},
                           {"EighthNote x7", 4}}),
                   counts({{"EighthNote", 4}, {"QuarterNote", 1}}),
                   {{3, 5}},
                   {},
                   24334}}));

// figuresOf starts from a zero gap itself, so the table cannot tell whether this op is present.
TEST(ScoreDetails, SwaneeRiverSetsItsGapBeforeItsFirstStep) {
    const DemoScore score = SwaneeRiverScore();
    EXPECT_EQ(score[0].kind, OpKind::SetGap);
    EXPECT_EQ(score[0].duration.times, 0);
}

TEST(ScoreDetails, SwaneeRiverHoldsItsLastStepForAWholeNoteAfterSix600MsSteps) {
    std::vector<std::string> lastLengths;
    Duration length{};
    for (const ScoreOp& op : SwaneeRiverScore()) {
        if (op.kind == OpKind::SetLength) length = op.duration;
        if (op.isStep()) lastLengths.push_back(nameOf(length));
    }
    // Keeps the last eight steps: the one before the run, the six of 600 ms and the final one. The
    // score must have at least eight.
    lastLengths.erase(lastLengths.begin(), lastLengths.end() - 8);
    EXPECT_THAT(lastLengths, ElementsAre("QuarterNote", "600 ms", "600 ms", "600 ms", "600 ms", "600 ms",
                                         "600 ms", "WholeNote"));
}

// The steps played on the bird's program are single notes: 76-77, 83-84, 100-101,
// 107-108 and the last three.
TEST(ScoreDetails, MockingBirdsEffectsAreSingleNotes) {
    std::vector<int> birdSteps;
    bool onBird = false;
    int step = 0;
    for (const ScoreOp& op : MockingBirdScore()) {
        // Any other program, the Instrument marker included, ends the bird's passage. The switch
        // at step 78 therefore leaves 76 and 77 as bird steps.
        if (op.kind == OpKind::SetProgram) onBird = op.program == 123;
        if (!op.isStep()) continue;
        ++step;
        if (onBird) {
            birdSteps.push_back(step);
            EXPECT_EQ(op.kind, OpKind::Note) << "step " << step;
        }
    }
    EXPECT_THAT(birdSteps, ElementsAre(76, 77, 83, 84, 100, 101, 107, 108, 119, 120, 121));
}

TEST(ScoreDetails, MockingBirdsSecondStepHoldsForOneAndAHalfQuarters) {
    Duration length{};
    int step = 0;
    for (const ScoreOp& op : MockingBirdScore()) {
        if (op.kind == OpKind::SetLength) length = op.duration;
        // step advances only on steps, because the left side is tested first. Breaking at the
        // second leaves length as it stood for that step.
        if (op.isStep() && ++step == 2) break;
    }
    EXPECT_EQ(length.milliseconds(Tempo::fromWholeNote(1200)), 450);
    EXPECT_EQ(nameOf(length), "QuarterNote x3/2");
}

// Eight phrases of nine notes: the guitar repeats each banjo phrase; phrases 1-4, 7 and 8
// are one phrase, 5 and 6 another.
TEST(ScoreDetails, DuelingBanjosPhrasesAnswerEachOther) {
    // Starts with one empty phrase so that back() is valid. A new phrase opens only when a tenth
    // note arrives, so 72 notes make eight phrases with no empty one at the end.
    std::vector<std::vector<piano::KeyIndex>> phrases(1);
    for (const ScoreOp& op : DuelingBanjosScore()) {
        if (!op.isStep()) continue;
        if (phrases.back().size() == 9) phrases.emplace_back();
        phrases.back().push_back(op.keys[0]);
    }
    ASSERT_EQ(phrases.size(), 8u);
    // Indices count from 0 while the message counts from 1: index 6 is phrase 7.
    for (int p : {1, 2, 3, 6, 7})
        EXPECT_EQ(phrases[static_cast<std::size_t>(p)], phrases[0]) << "phrase " << p + 1;
    EXPECT_EQ(phrases[5], phrases[4]);
    EXPECT_NE(phrases[4], phrases[0]);
}

TEST(DemoTempo, NoteValuesAreDerivedOnceAndTruncated) {
    const Tempo t = Tempo::fromWholeNote(1500);
    EXPECT_EQ(t.HalfNote, 750);
    EXPECT_EQ(t.QuarterNote, 375);
    EXPECT_EQ(t.EighthNote, 187);
    // 1500 / 8 is cut to 187 first, so seven eighths last 1309 ms; taking seven eighths of 1500
    // directly would give 1312.
    EXPECT_EQ((EighthNote * 7).milliseconds(t), 7 * 187) << "not seven eighths of 1500";
    EXPECT_EQ((EighthNote * 3).milliseconds(t), 561);
    EXPECT_EQ((EighthNote * 5).milliseconds(t), 935);
    // The multiplication comes before the division: 375 * 3 / 2 is 562, whereas halving first
    // would give 187 * 3 = 561.
    EXPECT_EQ((QuarterNote * 3 / 2).milliseconds(Tempo::fromWholeNote(1500)), 562) << "562.5 truncated";
}

// The pitch names the scores are written in must sound what they say.
TEST(PitchNames, NameTheKeysTheyStandFor) {
    using namespace pitch;
    // Key names use sharps, so the flats Bb4 and Eb5 are expected as "A#4" and "D#5".
    const std::pair<KeyIndex, const char*> names[] = {
        {F3, "F3"},   {G3, "G3"}, {B3, "B3"}, {C4, "C4"},   {D4, "D4"}, {E4, "E4"}, {F4, "F4"},
        {Fs4, "F#4"}, {G4, "G4"}, {A4, "A4"}, {Bb4, "A#4"}, {B4, "B4"}, {C5, "C5"}, {D5, "D5"},
        {Eb5, "D#5"}, {E5, "E5"}, {F5, "F5"}, {G5, "G5"},   {C6, "C6"},
    };
    for (const auto& [key, name] : names) EXPECT_STREQ(piano::keyInfo(key).pitch, name);
}

}  // namespace
}  // namespace zelbrin::demo
