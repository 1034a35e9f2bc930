// SPDX-License-Identifier: GPL-3.0-or-later
// The score format of the demos: durations named by note value, the instructions
// (ScoreOp) a score is made of, and the definition of one demo (DemoDefinition).
// Durations stay symbolic in the data and become milliseconds only against a demo's
// tempo, so every multiple is a multiple of the truncated note values.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "piano/key_map.h"

namespace zelbrin::demo {

// WholeNote and the values derived from it once per demo: WholeNote / 2, / 4 and / 8,
// each truncated to its whole part (1500 gives 750, 375, 187).
struct Tempo {
    std::int32_t WholeNote;
    std::int32_t HalfNote;
    std::int32_t QuarterNote;
    std::int32_t EighthNote;

    static constexpr Tempo fromWholeNote(std::int16_t wholeNote) {
        // Halving, quartering and eighthing a positive whole number and truncating equals
        // the integer quotient, so no floating step is needed to get the same values.
        return Tempo{wholeNote, wholeNote / 2, wholeNote / 4, wholeNote / 8};
    }
};

enum class NoteValue : std::uint8_t { Whole, Half, Quarter, Eighth, Millisecond };

// base × times / per, truncated: EighthNote * 7 is 7 × EighthNote, QuarterNote * 3 / 2 is
// 1.5 × QuarterNote cut to its whole part. Millisecond counts fixed milliseconds.
struct Duration {
    NoteValue value;
    std::int16_t times = 1;
    std::int16_t per = 1;

    constexpr std::int32_t milliseconds(const Tempo& tempo) const {
        std::int32_t base = 1;
        switch (value) {
            case NoteValue::Whole:
                base = tempo.WholeNote;
                break;
            case NoteValue::Half:
                base = tempo.HalfNote;
                break;
            case NoteValue::Quarter:
                base = tempo.QuarterNote;
                break;
            case NoteValue::Eighth:
                base = tempo.EighthNote;
                break;
            case NoteValue::Millisecond:
                base = 1;
                break;
        }
        return base * times / per;
    }
    constexpr Duration operator*(int factor) const {
        return {value, static_cast<std::int16_t>(times * factor), per};
    }
    constexpr Duration operator/(int divisor) const {
        return {value, times, static_cast<std::int16_t>(per * divisor)};
    }
    constexpr bool operator==(const Duration&) const = default;
};

inline constexpr Duration WholeNote{NoteValue::Whole};
inline constexpr Duration HalfNote{NoteValue::Half};
inline constexpr Duration QuarterNote{NoteValue::Quarter};
inline constexpr Duration EighthNote{NoteValue::Eighth};
constexpr Duration Ms(std::int16_t ms) {
    return {NoteValue::Millisecond, ms, 1};
}

enum class OpKind : std::uint8_t {
    SetLength,      // NoteLength := duration
    SetGap,         // NoteGap := duration
    SetInstrument,  // Instrument := program (no message)
    SetProgram,     // program change to program, or to Instrument
    Note,
    Chord2,
    Chord3,
};

// Marks a SetProgram that sends whatever Instrument holds when it runs.
struct InstrumentTag {};
inline constexpr InstrumentTag Instrument{};

struct ScoreOp {
    static constexpr std::int16_t UseInstrument = -1;

    OpKind kind;
    Duration duration{NoteValue::Millisecond, 0, 1};
    std::int16_t program = 0;  // 0..127, or UseInstrument
    std::array<piano::KeyIndex, 3> keys{};

    // Number of keys a step plays: 1..3, 0 for the other kinds.
    constexpr int keyCount() const {
        switch (kind) {
            case OpKind::Note:
                return 1;
            case OpKind::Chord2:
                return 2;
            case OpKind::Chord3:
                return 3;
            default:
                return 0;
        }
    }
    constexpr bool isStep() const { return keyCount() > 0; }
    constexpr std::span<const piano::KeyIndex> stepKeys() const {
        return std::span(keys).first(static_cast<std::size_t>(keyCount()));
    }
};

// The instructions, named as a score reads them.
constexpr ScoreOp SetLength(Duration d) {
    return {OpKind::SetLength, d};
}
constexpr ScoreOp SetGap(Duration d) {
    return {OpKind::SetGap, d};
}
constexpr ScoreOp SetGap(int zero) {
    return {OpKind::SetGap, Ms(static_cast<std::int16_t>(zero))};
}
constexpr ScoreOp SetInstrument(std::int16_t program) {
    return {OpKind::SetInstrument, {}, program};
}
constexpr ScoreOp SetProgram(std::int16_t program) {
    return {OpKind::SetProgram, {}, program};
}
constexpr ScoreOp SetProgram(InstrumentTag) {
    return {OpKind::SetProgram, {}, ScoreOp::UseInstrument};
}
constexpr ScoreOp Note(piano::KeyIndex k) {
    return {OpKind::Note, {}, 0, {k, 0, 0}};
}
// Chords list their highest key first; they light, sound and release in that order.
constexpr ScoreOp Chord2(piano::KeyIndex k1, piano::KeyIndex k2) {
    return {OpKind::Chord2, {}, 0, {k1, k2, 0}};
}
constexpr ScoreOp Chord3(piano::KeyIndex k1, piano::KeyIndex k2, piano::KeyIndex k3) {
    return {OpKind::Chord3, {}, 0, {k1, k2, k3}};
}

using DemoScore = std::span<const ScoreOp>;

// Joins phrases into one score at compile time, so that a phrase that recurs in a tune is
// written once: joinScore(phraseA, std::to_array({SetProgram(24)}), phraseA).
template <std::size_t... N>
constexpr std::array<ScoreOp, (N + ...)> joinScore(const std::array<ScoreOp, N>&... parts) {
    std::array<ScoreOp, (N + ...)> out{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return out;
}

struct DemoDefinition {
    const char* name;            // its short name for command lines and tools: "swanee"
    const char* menuItem;        // object name of its menu item, e.g. "mnuSwanee"
    const char* caption;         // its menu caption, "&" before the access key
    const char* titleLine;       // first line of the help caption
    const char* instrumentLine;  // second line; Random Voice: the text before the drawn name
    std::int16_t wholeNote;      // milliseconds
    bool randomProgram;          // Random Voice: the starting program is drawn
    std::int16_t startingProgram;
    DemoScore score;
};

}  // namespace zelbrin::demo
