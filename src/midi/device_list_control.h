// SPDX-License-Identifier: GPL-3.0-or-later
// The list control that FillDeviceList fills: the four members it needs and nothing more.
// The app adapts its list widget to it; tests use a plain vector.
#pragma once

#include <cstdint>
#include <string>

namespace zelbrin::midi {

class DeviceListControl {
public:
    virtual ~DeviceListControl() = default;

    virtual void Clear() = 0;
    // Appends an entry at the end of the list (the list is never sorted).
    virtual void AddItem(const std::string& text) = 0;
    // Index of the entry added last, -1 when the list is empty.
    virtual int NewIndex() const = 0;
    // The 32-bit datum of the entry at index: the entry's device id.
    virtual std::int32_t ItemData(int index) const = 0;
    virtual void SetItemData(int index, std::int32_t value) = 0;
};

}  // namespace zelbrin::midi
