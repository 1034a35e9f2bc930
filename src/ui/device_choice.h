// SPDX-License-Identifier: GPL-3.0-or-later
// The device list List1 and the device chosen in it: the fill at start-up, the Click,
// and the list following the system's ports as they come and go. The chosen entry is
// kept by its name across every fill (among entries of one name, by its place among
// them). The services tell of a change on their own threads; the notice reaches the
// window's thread through a queued signal, and only there is anything read or opened.
// The list is read again at most every RefillGapMs, the first change after a quiet spell
// at once: a burst of changes (a client registering hundreds of ports) costs a few
// readings, and each change still shows within a second.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>

#include "midi/midi_out.h"
#include "midi/services/midi_services.h"

namespace zelbrin::ui {

class ChoiceList;

class DeviceChoice : public QObject {
    Q_OBJECT
public:
    static constexpr int RefillGapMs = 100;

    // sendInstrument sends the instrument list's program to the open device, as after
    // every device change. All must outlive this.
    DeviceChoice(ChoiceList& list, midi::MIDI_OUT& port, midi::MidiServices& services,
                 std::function<void()> sendInstrument);
    // Stops the services' notices: none is under way or comes once this returns.
    ~DeviceChoice() override;

    // Asks the services for their notices of change; each refills the list.
    void followSystem();
    // Fills the list as start-up does, raising no Click; an empty list shows a notice
    // that cannot be chosen.
    void fill();
    // List1 Click: closes the open device, opens the chosen entry's and sends the
    // instrument, also when it is the device already open.
    void onClick();

signals:
    // Emitted on the services' threads; connected queued to onServicesToldOfChange.
    void servicesToldOfChange();

private:
    struct Entry {
        QString name;
        int sameNameBefore = 0;  // entries of that name above it
    };
    void onServicesToldOfChange();
    void onDevicesChanged();
    std::optional<Entry> entryAt(int row) const;
    int rowOf(const Entry& entry) const;
    midi::DeviceId deviceAt(int row) const;
    void showChosen(int row);

    ChoiceList& list_;
    midi::MIDI_OUT& port_;
    midi::MidiServices& services_;
    std::function<void()> sendInstrument_;
    // The entry chosen last by a Click; empty before the first.
    std::optional<Entry> chosen_;
    // The chosen port left the list: nothing is open for it until it comes back (then
    // it is opened again) or another entry is chosen.
    bool awaitingReturn_ = false;
    // A returning port that did not open (a busy server refuses some opens) is tried
    // again a few times, a little later each time, when no change comes to try it.
    QTimer retry_;
    int retries_ = 0;
    // A notice is queued and not yet handled: later ones need no signal of their own.
    std::atomic<bool> noticeQueued_{false};
    // The reading a notice asks for, while the last one is less than RefillGapMs old.
    QTimer refillDue_;
    QElapsedTimer sinceRefill_;  // invalid before the first
};

}  // namespace zelbrin::ui
