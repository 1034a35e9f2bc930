// SPDX-License-Identifier: GPL-3.0-or-later
// Which entry of a list (the device list, the instrument list) a user's word names: its
// number, its whole text, or a part of its text that no other entry holds; and the rows
// the window starts on. Knows nothing of where the list comes from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelbrin::midi {

struct EntryChoice {
    enum class Outcome {
        Chosen,        // index names the entry
        NoSuchNumber,  // a number beyond the list
        NoMatch,       // a name no entry holds
        Several,       // a name several entries hold (or equal): candidates are those
    };
    Outcome outcome = Outcome::NoMatch;
    int index = -1;
    // Several: the entries that match, in list order; otherwise empty.
    std::vector<int> candidates;
};

// wanted made of the digits 0-9 alone is an entry's number (its index, 0 first). Any
// other word names the entry whose text equals it; failing that, the one entry whose text
// holds it as a part, letters A-Z matching either case. Two entries of exactly that text
// are Several too. An empty word matches nothing.
EntryChoice chooseEntry(std::string_view wanted, const std::vector<std::string>& entries);

// The entries the window starts on, by their rows in the device list and the instrument
// list: entry 0 of each unless the command line named others.
struct StartRows {
    int device = 0;
    int instrument = 0;
};

}  // namespace zelbrin::midi
