// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/entry_choice.h"

#include <algorithm>
#include <charconv>

namespace zelbrin::midi {

namespace {

// Resolves a word to one row by trying three readings in turn: a number, the exact text, then a
// part of the text in either case. The first reading that applies settles the outcome, so a word
// of digits is never compared with the texts. The two text readings collect every matching row,
// and the number of rows decides between chosen, none and several.
char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool holdsIgnoringCase(std::string_view text, std::string_view part) {
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                   [](char a, char b) { return foldCase(a) == foldCase(b); });
    return found != text.end();
}

EntryChoice chosen(int index) {
    return {EntryChoice::Outcome::Chosen, index, {}};
}

EntryChoice fromMatches(std::vector<int> matches) {
    if (matches.size() == 1) return chosen(matches.front());
    if (matches.empty()) return {EntryChoice::Outcome::NoMatch, -1, {}};
    return {EntryChoice::Outcome::Several, -1, std::move(matches)};
}

}  // namespace

EntryChoice chooseEntry(std::string_view wanted, const std::vector<std::string>& entries) {
    // An empty part would be found in every entry.
    if (wanted.empty()) return {EntryChoice::Outcome::NoMatch, -1, {}};
    const int count = static_cast<int>(entries.size());

    if (std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        unsigned long long number = 0;
        const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
        // Checked before the cast to int, so a number too large for either type is refused too.
        // With 128 entries, "127" is the last valid number, and "007" means 7.
        if (error != std::errc() || end != wanted.data() + wanted.size() || number >= entries.size())
            return {EntryChoice::Outcome::NoSuchNumber, -1, {}};
        return chosen(static_cast<int>(number));
    }

    std::vector<int> equal;
    for (int i = 0; i < count; ++i) {
        if (entries[static_cast<std::size_t>(i)] == wanted) equal.push_back(i);
    }
    // An exact match hides partial ones: "Flute" picks that entry though "Pan Flute" holds it too,
    // while "flute" matches both and gives Several.
    if (!equal.empty()) return fromMatches(std::move(equal));

    std::vector<int> holding;
    for (int i = 0; i < count; ++i) {
        if (holdsIgnoringCase(entries[static_cast<std::size_t>(i)], wanted)) holding.push_back(i);
    }
    return fromMatches(std::move(holding));
}

}  // namespace zelbrin::midi
