// SPDX-License-Identifier: GPL-3.0-or-later
// What the fault tests share: a pass-through view of the MIDI services that keeps every
// call with its result and the handles the window holds, the user's clicks and held
// keys on the real main window, and the process's own open files and threads (which
// a device left open or a client never closed would make grow).
#pragma once

#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "midi/services/midi_services.h"
#include "support/recording_midi_services.h"
#include "ui/main_window.h"
#include "ui/piano_key.h"

namespace zelbrin::testing {

// Forwards every call to target unchanged and records it (RecordedCall, with the
// result the target gave), so a test sees what the real services answered.
class ObservedServices : public midi::MidiServices {
public:
    explicit ObservedServices(midi::MidiServices& target) : target_(target) {}

    std::uint32_t getNumDevs() override { return target_.getNumDevs(); }
    midi::MidiResult getDevCaps(std::uint32_t deviceId, midi::MidiOutCaps* caps,
                                std::uint32_t capsSize) override {
        return target_.getDevCaps(deviceId, caps, capsSize);
    }
    midi::MidiResult open(midi::MidiOutHandle* handle, std::uint32_t deviceId) override {
        const midi::MidiResult result = target_.open(handle, deviceId);
        midi::RecordedCall call{.call = midi::ServiceCall::Open, .deviceId = deviceId, .result = result};
        if (result == 0) {
            call.handle = *handle;
            open_.insert(*handle);
            issued_.push_back(*handle);
        }
        calls_.push_back(call);
        return result;
    }
    midi::MidiResult close(midi::MidiOutHandle handle) override {
        const midi::MidiResult result = target_.close(handle);
        open_.erase(handle);  // gone also when the close failed
        calls_.push_back({.call = midi::ServiceCall::Close, .handle = handle, .result = result});
        return result;
    }
    midi::MidiResult shortMsg(midi::MidiOutHandle handle, std::uint32_t message) override {
        const midi::MidiResult result = target_.shortMsg(handle, message);
        calls_.push_back(
            {.call = midi::ServiceCall::ShortMsg, .handle = handle, .message = message, .result = result});
        return result;
    }
    midi::MidiResult getErrorText(midi::MidiResult code, char* text, std::uint32_t textSize) override {
        return target_.getErrorText(code, text, textSize);
    }

    // The text the target gives for code.
    std::string errorText(midi::MidiResult code) {
        char text[midi::MaxErrorText] = {};
        target_.getErrorText(code, text, midi::MaxErrorText);
        return text;
    }

    const std::vector<midi::RecordedCall>& calls() const { return calls_; }
    // Calls that failed (open, close, send), in order.
    std::vector<midi::RecordedCall> failures() const {
        std::vector<midi::RecordedCall> failed;
        std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(failed),
                     [](const midi::RecordedCall& c) { return c.result != 0; });
        return failed;
    }
    std::size_t count(midi::ServiceCall kind) const {
        return static_cast<std::size_t>(
            std::count_if(calls_.begin(), calls_.end(), [kind](const auto& c) { return c.call == kind; }));
    }
    void clearCalls() { calls_.clear(); }
    // Handles opened and not closed since.
    const std::set<midi::MidiOutHandle>& openHandles() const { return open_; }
    // Every handle the target ever gave out.
    const std::vector<midi::MidiOutHandle>& issuedHandles() const { return issued_; }

private:
    midi::MidiServices& target_;
    std::vector<midi::RecordedCall> calls_;
    std::set<midi::MidiOutHandle> open_;
    std::vector<midi::MidiOutHandle> issued_;
};

// "B0 00 00" for a short-message word: its three bytes, lowest first.
inline std::string wordText(std::uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
    return text;
}

inline QListWidget* listOf(ui::MainWindow& window, const char* name) {
    return window.findChild<QListWidget*>(QString::fromLatin1(name));
}

inline ui::PianoKey* keyOf(ui::MainWindow& window, int k) {
    return window.findChild<ui::PianoKey*>(QStringLiteral("key%1").arg(k));
}

inline int keysShownPressed(ui::MainWindow& window) {
    int pressed = 0;
    for (int k = 0; k < 32; ++k) pressed += keyOf(window, k)->isChecked() ? 1 : 0;
    return pressed;
}

// The row of the entry with that text, -1 when there is none.
inline int rowOf(QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text) return row;
    }
    return -1;
}

// A user's click on a list entry, through the window system's mouse events.
inline void clickRow(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Number of this process's open file descriptors and of its threads.
inline std::size_t openFileCount() {
    std::error_code ignored;
    const std::filesystem::directory_iterator dir("/proc/self/fd", ignored);
    return static_cast<std::size_t>(std::distance(dir, std::filesystem::directory_iterator()));
}

// "fd -> target" for each file open now, as /proc/self/fd shows them.
inline std::set<std::string> openFiles() {
    std::set<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ignored);
        files.insert(entry.path().filename().string() + " -> " + target.string());
    }
    return files;
}

// The files of after that before lacks, joined by ", ".
inline std::string filesOpenedSince(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::string text;
    for (const std::string& file : after) {
        if (before.count(file) == 0) text += (text.empty() ? "" : ", ") + file;
    }
    return text;
}

inline std::size_t threadCount() {
    std::error_code ignored;
    const std::filesystem::directory_iterator dir("/proc/self/task", ignored);
    return static_cast<std::size_t>(std::distance(dir, std::filesystem::directory_iterator()));
}

}  // namespace zelbrin::testing
