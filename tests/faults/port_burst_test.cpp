// SPDX-License-Identifier: GPL-3.0-or-later
// Ports registered in bursts by another client on a real JACK server (dummy driver), under
// the real main window (offscreen) on the real system services: the device list shows the
// server's MIDI inputs within a second of a burst's end, reading the ports again a few
// times for a burst of hundreds, and not at all for ports it does not list.
#include <jack/jack.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/ports/rtmidi_ports.h"
#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "fault_support.h"
#include "jack_window_fixture.h"
#include "ui/device_choice.h"
#include "ui/main_window.h"

using namespace std::chrono_literals;
using namespace zelbrin::testing;
using zelbrin::ui::MainWindow;

namespace {

// The services as they are, with the readings of the port list counted.
class CountedReadings : public zelbrin::midi::MidiServices {
public:
    explicit CountedReadings(zelbrin::midi::MidiServices& target) : target_(target) {}

    std::uint32_t getNumDevs() override {
        ++readings;
        return target_.getNumDevs();
    }
    zelbrin::midi::MidiResult getDevCaps(std::uint32_t id, zelbrin::midi::MidiOutCaps* caps,
                                         std::uint32_t size) override {
        return target_.getDevCaps(id, caps, size);
    }
    zelbrin::midi::MidiResult open(zelbrin::midi::MidiOutHandle* handle, std::uint32_t id) override {
        return target_.open(handle, id);
    }
    zelbrin::midi::MidiResult close(zelbrin::midi::MidiOutHandle handle) override {
        return target_.close(handle);
    }
    zelbrin::midi::MidiResult shortMsg(zelbrin::midi::MidiOutHandle handle, std::uint32_t message) override {
        return target_.shortMsg(handle, message);
    }
    zelbrin::midi::MidiResult getErrorText(zelbrin::midi::MidiResult code, char* text,
                                           std::uint32_t size) override {
        return target_.getErrorText(code, text, size);
    }
    void setDevicesChangedCallback(zelbrin::midi::DevicesChangedCallback callback) override {
        target_.setDevicesChangedCallback(std::move(callback));
    }
    zelbrin::midi::MidiInputServices* input() override { return target_.input(); }

    std::atomic<int> readings{0};

private:
    zelbrin::midi::MidiServices& target_;
};

// A client of the test's that registers ports and lets them go, from a thread of its own
// so that the window's thread runs meanwhile.
class PortMaker {
public:
    PortMaker() : client_(jack_client_open("many-ports", JackNoStartServer, nullptr)) {
        // Active, as a program's client is: the server tells its peers of an active
        // client's ports.
        if (client_ != nullptr && jack_activate(client_) != 0) close();
    }
    ~PortMaker() { close(); }
    bool ready() const { return client_ != nullptr; }

    // Registers count ports of that type and direction, one after the other.
    std::thread registerPorts(const char* type, unsigned long flags, int count) {
        return std::thread([=, this] {
            for (int i = 0; i < count; ++i) {
                const std::string name = "p" + std::to_string(i);
                if (jack_port_t* port = jack_port_register(client_, name.c_str(), type, flags, 0))
                    ports_.push_back(port);
            }
        });
    }
    std::thread unregisterPorts() {
        return std::thread([this] {
            for (jack_port_t* port : ports_) jack_port_unregister(client_, port);
            ports_.clear();
        });
    }
    std::thread closeClient() {
        return std::thread([this] { close(); });
    }
    std::size_t registered() const { return ports_.size(); }

private:
    void close() {
        if (client_ != nullptr) jack_client_close(client_);
        client_ = nullptr;
        ports_.clear();
    }

    jack_client_t* client_;
    std::vector<jack_port_t*> ports_;
};

}  // namespace

class PortBurstTest : public QObject {
    Q_OBJECT

private:
    // The MIDI inputs at the server, the program's own left out, in the server's order.
    QStringList serverInputs() {
        QStringList names;
        if (const char** ports = jack_get_ports(probe_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
            for (const char** name = ports; *name != nullptr; ++name) {
                if (!zelbrin::midi::isClientsPort("Zelbrin", *name)) names << QString::fromUtf8(*name);
            }
            jack_free(static_cast<void*>(ports));
        }
        return names;
    }
    // The ports the device list shows, after the mapper and the built-in synthesizer.
    QStringList listedPorts() {
        QListWidget* list = listOf(*window, "List1");
        QStringList names;
        for (int row = 2; row < list->count(); ++row) names << list->item(row)->text();
        return names;
    }
    // Runs a step of the burst on its thread, the window's thread running meanwhile;
    // returns how long the step took.
    qint64 runStep(std::thread step) {
        QElapsedTimer took;
        took.start();
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            step.join();
            done = true;
        });
        while (!done) QTest::qWait(5);
        waiter.join();
        return took.elapsed();
    }
    // After a step that lasted lastedMs: the list shows what the server holds within a
    // second, and the list was read no more than readings allow (at most one reading a
    // RefillGapMs while the notices come, and the last) or, for ports it does not list,
    // not at all.
    void verifyListFollowed(const char* step, qint64 lastedMs, int readingsBefore, bool listed) {
        const bool right = waitFor(
            [&] {
                QTest::qWait(20);
                return listedPorts() == serverInputs();
            },
            1s);
        QVERIFY2(right, qPrintable(QStringLiteral("%1: the list shows %2 ports, the server holds %3")
                                       .arg(step)
                                       .arg(listedPorts().size())
                                       .arg(serverInputs().size())));
        // Late readings would come in this time.
        QTest::qWait(500);
        QCOMPARE(listedPorts(), serverInputs());
        const int readings = counted_->readings - readingsBefore;
        const int allowed =
            listed ? static_cast<int>(lastedMs / zelbrin::ui::DeviceChoice::RefillGapMs) + 3 : 0;
        QVERIFY2(readings <= allowed,
                 qPrintable(QStringLiteral("%1: %2 readings of the list in %3 ms, %4 allowed")
                                .arg(step)
                                .arg(readings)
                                .arg(lastedMs)
                                .arg(allowed)));
        if (listed) QVERIFY2(readings > 0, step);
    }

    // In the order they go: each part refers to those before it.
    std::unique_ptr<DummyJackServer> server_;
    jack_client_t* probe_ = nullptr;
    std::unique_ptr<zelbrin::midi::SystemMidiServices> services_;
    std::unique_ptr<CountedReadings> counted_;
    RecordingPresenter presenter_;
    std::unique_ptr<MainWindow> window;

private slots:
    void cleanup() {
        window.reset();
        counted_.reset();
        services_.reset();
        presenter_.boxes.clear();
        if (probe_ != nullptr) jack_client_close(probe_);
        probe_ = nullptr;
        server_.reset();
    }

    void portsOfAnotherClientAreFollowedWithFewReadings_data() {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("inputs");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("clientCloses");  // the ports go with it, else one by one
        QTest::newRow("audio inputs") << true << true << 500 << false;
        QTest::newRow("audio inputs, their client closed") << true << true << 500 << true;
        QTest::newRow("MIDI outputs") << false << false << 200 << false;
        QTest::newRow("MIDI inputs") << false << true << 500 << false;
        QTest::newRow("MIDI inputs, their client closed") << false << true << 500 << true;
    }
    // Faults guarded: a reading of the list (each a listing of the server's ports and of
    // the ALSA sequencer, on the window's thread) for every port registered, also for ports
    // the list never shows; a port that came or went not shown within a second, notably
    // one that went with its client, whose type the server no longer tells.
    void portsOfAnotherClientAreFollowedWithFewReadings() {
        QFETCH(bool, audio);
        QFETCH(bool, inputs);
        QFETCH(int, count);
        QFETCH(bool, clientCloses);
        server_ = std::make_unique<DummyJackServer>(64, true);
        QVERIFY2(server_->ready(), server_->log().c_str());
        probe_ = jack_client_open("port probe", JackNoStartServer, nullptr);
        QVERIFY(probe_ != nullptr);
        services_ = std::make_unique<zelbrin::midi::SystemMidiServices>(jackOnly());
        counted_ = std::make_unique<CountedReadings>(*services_);
        window = std::make_unique<MainWindow>(*counted_, presenter_);
        window->startUp();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY2(inputPortListed(), "the MIDI input's port Zelbrin:in did not show at the server");
        PortMaker maker;
        QVERIFY(maker.ready());
        // The program's own client and the maker's have come; what they brought is read.
        QTest::qWait(1000);
        QCOMPARE(listedPorts(), serverInputs());

        int before = counted_->readings;
        const char* type = audio ? JACK_DEFAULT_AUDIO_TYPE : JACK_DEFAULT_MIDI_TYPE;
        qint64 lasted =
            runStep(maker.registerPorts(type, inputs ? JackPortIsInput : JackPortIsOutput, count));
        QCOMPARE(maker.registered(), static_cast<std::size_t>(count));
        const bool listed = !audio && inputs;
        verifyListFollowed("registered", lasted, before, listed);
        if (QTest::currentTestFailed()) return;
        if (listed) QCOMPARE(listedPorts().size(), count);

        before = counted_->readings;
        lasted = runStep(clientCloses ? maker.closeClient() : maker.unregisterPorts());
        verifyListFollowed(clientCloses ? "their client closed" : "unregistered", lasted, before, listed);
        QVERIFY(listedPorts().isEmpty());
        QVERIFY(presenter_.boxes.empty());
    }
};

QTEST_MAIN(PortBurstTest)
#include "port_burst_test.moc"
