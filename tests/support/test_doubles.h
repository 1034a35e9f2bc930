// SPDX-License-Identifier: GPL-3.0-or-later
// Small stand-ins shared by the unit tests: the error presenter that records each box,
// a list control over a vector, and a key focus that counts its requests.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "midi/device_list_control.h"
#include "midi/error_presenter.h"
#include "piano/key_focus.h"

namespace zelbrin::testing {

class RecordingPresenter : public ErrorPresenter {
public:
    // Records the box, then runs onBox, if set, as if the user did something while the
    // box shows; the box counts as closed when present returns.
    void present(const std::string& text) override {
        boxes.push_back(text);
        if (onBox) onBox(boxes.size());
    }
    std::vector<std::string> boxes;
    std::function<void(std::size_t)> onBox;
};

class VectorList : public midi::DeviceListControl {
public:
    struct Entry {
        std::string text;
        std::int32_t data = 0;
        bool operator==(const Entry&) const = default;
    };
    void Clear() override { entries.clear(); }
    void AddItem(const std::string& text) override { entries.push_back({text, 0}); }
    int NewIndex() const override { return static_cast<int>(entries.size()) - 1; }
    std::int32_t ItemData(int index) const override {
        return entries.at(static_cast<std::size_t>(index)).data;
    }
    void SetItemData(int index, std::int32_t value) override {
        entries.at(static_cast<std::size_t>(index)).data = value;
    }
    std::vector<Entry> entries;
};

class CountingFocus : public piano::KeyFocus {
public:
    void focusFirstKey() override { ++focusRequests; }
    int focusRequests = 0;
};

}  // namespace zelbrin::testing
