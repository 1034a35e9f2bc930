// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/device_choice.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

#include "ui/choice_list.h"

namespace zelbrin::ui {

namespace {
// Marked here for translation in MainWindow's context and looked up in fill(); the two contexts
// must match, or the translation is not found.
const char* const NoDeviceText = QT_TRANSLATE_NOOP("zelbrin::ui::MainWindow", "(no MIDI output device)");
// The tries of a returning port's open that no change asked for: 250 ms after the
// first failure, doubling up to 2 s, about 15 s in all.
constexpr int MaxRetries = 10;
constexpr int FirstRetryMs = 250;
constexpr int LongestRetryMs = 2000;
}  // namespace

DeviceChoice::DeviceChoice(ChoiceList& list, midi::MIDI_OUT& port, midi::MidiServices& services,
                           std::function<void()> sendInstrument)
    : QObject(&list),
      list_(list),
      port_(port),
      services_(services),
      sendInstrument_(std::move(sendInstrument)) {
    connect(this, &DeviceChoice::servicesToldOfChange, this, &DeviceChoice::onServicesToldOfChange,
            Qt::QueuedConnection);
    refillDue_.setSingleShot(true);
    connect(&refillDue_, &QTimer::timeout, this, &DeviceChoice::onDevicesChanged);
    retry_.setSingleShot(true);
    // A retry is a whole new reading of the list, so the port's row and id are looked up afresh.
    connect(&retry_, &QTimer::timeout, this, &DeviceChoice::onDevicesChanged);
}

DeviceChoice::~DeviceChoice() {
    services_.setDevicesChangedCallback(nullptr);
}

void DeviceChoice::followSystem() {
    services_.setDevicesChangedCallback([this] {
        if (!noticeQueued_.exchange(true)) emit servicesToldOfChange();
    });
}

void DeviceChoice::fill() {
    // Clearing and refilling can move the current row, which the list would raise as choiceClick.
    const QSignalBlocker block(&list_);
    ListDeviceControl devices(list_);
    port_.FillDeviceList(devices);
    if (list_.count() == 0) {
        auto* notice =
            new QListWidgetItem(QCoreApplication::translate("zelbrin::ui::MainWindow", NoDeviceText), &list_);
        notice->setFlags(Qt::NoItemFlags);
    }
}

void DeviceChoice::onClick() {
    const int row = list_.currentRow();
    // Also turns away row -1, for which item() is null, before the open device is touched.
    if (!ListDeviceControl::hasDevice(list_.item(row))) return;
    chosen_ = entryAt(row);
    awaitingReturn_ = false;
    retry_.stop();
    port_.CloseMidiOut();
    port_.OpenMidiOut(deviceAt(row));
    sendInstrument_();
}

void DeviceChoice::onServicesToldOfChange() {
    // Cleared first: a change told while the list is read queues another reading.
    noticeQueued_.store(false);
    // The reading already due will show this change too.
    if (refillDue_.isActive()) return;
    // Before any reading the gap counts as over. A notice 30 ms after the last reading waits the
    // remaining 70 ms.
    const qint64 since = sinceRefill_.isValid() ? sinceRefill_.elapsed() : RefillGapMs;
    if (since >= RefillGapMs) return onDevicesChanged();
    refillDue_.start(static_cast<int>(RefillGapMs - since));
}

void DeviceChoice::onDevicesChanged() {
    sinceRefill_.start();
    if (port_.isShutDown()) return;
    const int scrolled = list_.verticalScrollBar()->value();
    fill();
    list_.verticalScrollBar()->setValue(scrolled);
    const int row = chosen_ ? rowOf(*chosen_) : -1;
    if (row < 0) {
        showChosen(-1);
        // While the port stays away, further changes neither close it again nor restart the count
        // of retries.
        if (!chosen_ || awaitingReturn_) return;
        // Set before the box, which lets other notices and clicks run.
        awaitingReturn_ = true;
        retries_ = 0;
        port_.CloseGoneMidiOut();
        return;
    }
    if (awaitingReturn_) {
        // Back under its name while nothing else was chosen: opened as a Click opens it,
        // but a failure shows nothing and the next change, or a retry, tries again.
        if (!port_.OpenMidiOutQuietly(deviceAt(row))) {
            showChosen(-1);
            // A change that comes while a retry is pending may try the open too, but uses up none
            // of the retries.
            if (retries_ < MaxRetries && !retry_.isActive()) {
                // Retries 0, 1 and 2 wait 250, 500 and 1000 ms, later ones 2000; capping the shift
                // at 3 keeps it from growing with the count.
                retry_.start(std::min(LongestRetryMs, FirstRetryMs << std::min(retries_, 3)));
                ++retries_;
            }
            return;
        }
        awaitingReturn_ = false;
        retry_.stop();
        showChosen(row);
        sendInstrument_();
        return;
    }
    // The chosen port never left, so only its highlight is put back: nothing is reopened and no
    // instrument is sent.
    showChosen(row);
}

void DeviceChoice::showChosen(int row) {
    // Showing is not choosing: unblocked, the row change would raise choiceClick as a user's
    // choice does.
    const QSignalBlocker block(&list_);
    if (row < 0) {
        list_.setCurrentRow(-1);
        list_.clearSelection();
        return;
    }
    list_.setCurrentRow(row);
}

// With "Synth" at rows 0 and 2, row 2 gives {"Synth", 1}, and rowOf() then finds the second
// "Synth" wherever it stands. If only one is left, rowOf() gives -1 and the port counts as gone.
std::optional<DeviceChoice::Entry> DeviceChoice::entryAt(int row) const {
    const QListWidgetItem* item = list_.item(row);
    if (!ListDeviceControl::hasDevice(item)) return std::nullopt;
    Entry entry{item->text(), 0};
    for (int above = 0; above < row; ++above) {
        if (list_.item(above)->text() == entry.name) ++entry.sameNameBefore;
    }
    return entry;
}

int DeviceChoice::rowOf(const Entry& entry) const {
    int seen = 0;
    for (int row = 0; row < list_.count(); ++row) {
        const QListWidgetItem* item = list_.item(row);
        if (!ListDeviceControl::hasDevice(item) || item->text() != entry.name) continue;
        if (seen++ == entry.sameNameBefore) return row;
    }
    return -1;
}

midi::DeviceId DeviceChoice::deviceAt(int row) const {
    // Read from the list as last filled; chosen_ keeps no id, as a refill may bring other ones.
    return static_cast<midi::DeviceId>(ListDeviceControl(list_).ItemData(row));
}

}  // namespace zelbrin::ui
