// SPDX-License-Identifier: GPL-3.0-or-later
// The device list following the system's ports, on the offscreen platform with the
// recording MIDI services: the services tell of a change (from any thread), the window
// reads the list again on its own thread and keeps the chosen entry by its name; a
// chosen port that goes shows one box and is opened again when it comes back.
#include <QElapsedTimer>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "midi/services/result_codes.h"
#include "support/headless_demo.h"
#include "support/message_text.h"
#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/demo_menu.h"
#include "ui/device_choice.h"
#include "ui/main_window.h"
#include "ui/piano_key.h"

using zelbrin::midi::RecordedCall;
using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;
using zelbrin::testing::messageText;
using zelbrin::ui::MainWindow;
namespace result = zelbrin::midi::result;

namespace {

// The double, also noting which thread reads the device count.
class ThreadNotingServices : public RecordingMidiServices {
public:
    std::uint32_t getNumDevs() override {
        if (std::this_thread::get_id() != readerThread) ++readsOffThread;
        ++reads;
        return RecordingMidiServices::getNumDevs();
    }
    std::thread::id readerThread = std::this_thread::get_id();
    std::atomic<int> reads{0};
    std::atomic<int> readsOffThread{0};
};

}  // namespace

class DeviceListFollowTest : public QObject {
    Q_OBJECT

private:
    void start() {
        window = std::make_unique<MainWindow>(*services, presenter);
        window->startUp();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
        services->clearCalls();
    }

    QListWidget* devices() { return window->findChild<QListWidget*>(QStringLiteral("List1")); }
    QStringList entries() {
        QStringList texts;
        for (int row = 0; row < devices()->count(); ++row) texts << devices()->item(row)->text();
        return texts;
    }
    // What a fresh start would list: the mapper, then the ports in their order.
    QStringList freshList() const {
        QStringList texts{QStringLiteral("MIDI Mapper")};
        for (const std::string& port : services->ports()) texts << QString::fromStdString(port);
        return texts;
    }
    QString chosen() {
        const QListWidgetItem* item = devices()->currentItem();
        return item != nullptr && item->isSelected() ? item->text() : QString();
    }
    // A user's click on the entry of that name.
    void click(const QString& name) {
        const int row = static_cast<int>(entries().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        devices()->scrollToItem(devices()->item(row));
        QTest::mouseClick(devices()->viewport(), Qt::LeftButton, {},
                          devices()->visualItemRect(devices()->item(row)).center());
        QCOMPARE(chosen(), name);
    }
    void choose(const QString& name) {
        click(name);
        services->clearCalls();
    }
    // Tells of a change as the system services do and waits for the reading it asks for:
    // a tenth of a second after the one before at the latest, well within the second a
    // change may take to show.
    void announce() {
        const int before = services->reads;
        services->announceDevicesChanged();
        QTRY_VERIFY_WITH_TIMEOUT(services->reads > before, 1000);
    }
    // Port C chosen, gone (its box cleared) and back, its next opens refused.
    void bringChosenPortBackRefusing(int refusedOpens) {
        start();
        choose(QStringLiteral("Port C"));
        services->removePort("Port C");
        announce();
        presenter.boxes.clear();
        services->addPort("Port C");
        services->failCall(ServiceCall::Open, result::Allocated, refusedOpens);
        announce();
    }
    // Opens, closes and messages since the last clearCalls: "open 2", "B0 00 00", ...
    QStringList deviceCalls() const {
        QStringList out;
        for (const RecordedCall& call : services->calls()) {
            if (call.call == ServiceCall::Open)
                out << QStringLiteral("open %1").arg(static_cast<std::int32_t>(call.deviceId));
            if (call.call == ServiceCall::Close) out << QStringLiteral("close");
            if (call.call == ServiceCall::ShortMsg) out << messageText(call.message);
        }
        return out;
    }
    std::string goneText() { return "Test error " + std::to_string(result::DeviceGone); }

    std::unique_ptr<ThreadNotingServices> services;
    zelbrin::testing::RecordingPresenter presenter;
    std::unique_ptr<MainWindow> window;

private slots:
    void init() {
        services = std::make_unique<ThreadNotingServices>();
        services->addPort("Synth");
        services->addPort("Port B");
        services->addPort("Port C");
    }
    void cleanup() {
        window.reset();
        services.reset();
        presenter.boxes.clear();
        presenter.onBox = nullptr;
    }

    // Faults guarded: a port that came or went not shown (or shown out of the order a
    // fresh start gives), the chosen entry lost or moved to another device by the new
    // numbering, and a refill that raises a Click (a reopen and a program change). Rows:
    // the change, and the entry chosen before it.
    void portsThatComeAndGoShowInTheOrderOfAFreshStart_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("added");  // "index:name"
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("a port before the chosen one") << "Port B" << QStringList{"0:Early"} << QStringList{};
        QTest::newRow("a port after it") << "Port B" << QStringList{"3:Late"} << QStringList{};
        QTest::newRow("a port above it goes") << "Port C" << QStringList{} << QStringList{"Synth"};
        QTest::newRow("several at once") << "Port C" << QStringList{"0:A", "4:Z"} << QStringList{"Port B"};
        QTest::newRow("the mapper chosen") << "MIDI Mapper" << QStringList{"1:New"} << QStringList{"Synth"};
    }
    void portsThatComeAndGoShowInTheOrderOfAFreshStart() {
        QFETCH(QString, choice);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removed);
        start();
        choose(choice);
        for (const QString& name : removed) services->removePort(name.toStdString());
        for (const QString& entry : added)
            services->insertPort(entry.section(':', 0, 0).toUInt(), entry.section(':', 1).toStdString());
        announce();
        QCOMPARE(entries(), freshList());
        QCOMPARE(chosen(), choice);
        QCOMPARE(deviceCalls(), QStringList());
        QVERIFY(presenter.boxes.empty());

        // A click on another entry then opens that entry's device under its new number.
        const QString other = choice == QStringLiteral("MIDI Mapper") ? QStringLiteral("Port C")
                                                                      : QStringLiteral("MIDI Mapper");
        click(other);
        const auto& ports = services->ports();
        const auto id = other == QStringLiteral("MIDI Mapper")
                            ? -1
                            : std::find(ports.begin(), ports.end(), other.toStdString()) - ports.begin();
        QCOMPARE(deviceCalls().mid(0, 2), (QStringList{"close", QStringLiteral("open %1").arg(id)}));
    }

    // Faults guarded: a chosen port that goes giving no box, or a box per notice, a send
    // to it, or note-offs that reach nobody; the list still showing it chosen.
    void theChosenPortGoingShowsOneBoxAndOpensNothing() {
        start();
        choose(QStringLiteral("Port B"));
        window->focusFirstKey();
        QTest::keyPress(window->findChild<zelbrin::ui::PianoKey*>(QStringLiteral("key0")), Qt::Key_Q);
        services->clearCalls();
        // Another notice while the box shows finds the port still gone: no second box.
        presenter.onBox = [&](std::size_t) { announce(); };
        services->removePort("Port B");
        announce();
        QCOMPARE(presenter.boxes, std::vector<std::string>{goneText()});
        QCOMPARE(deviceCalls(), QStringList{"close"});
        QVERIFY2(services->openHandles().empty(), zelbrin::midi::describeCalls(services->calls()).c_str());
        QCOMPARE(chosen(), QString());
        QCOMPARE(entries(), freshList());

        // Nothing is open until the user chooses: a played note says so.
        presenter.onBox = nullptr;
        presenter.boxes.clear();
        announce();
        QVERIFY(presenter.boxes.empty());
        choose(QStringLiteral("Port C"));
        QVERIFY(presenter.boxes.empty());
        QCOMPARE(services->openHandles().size(), std::size_t{1});
    }

    // Faults guarded: a port that comes back under the chosen name left closed, opened
    // with a box, opened without its instrument, or opened although the user chose
    // another entry meanwhile. Rows: where it comes back, and whether another was chosen.
    void aReturningPortIsOpenedAgainUnlessAnotherWasChosen_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("otherChosen");
        QTest::newRow("at its place") << 1 << false;
        QTest::newRow("at another place") << 0 << false;
        QTest::newRow("another chosen meanwhile") << 1 << true;
    }
    void aReturningPortIsOpenedAgainUnlessAnotherWasChosen() {
        QFETCH(int, index);
        QFETCH(bool, otherChosen);
        start();
        QListWidget* sounds = window->findChild<QListWidget*>(QStringLiteral("lst_sound_list"));
        sounds->setCurrentRow(24);
        choose(QStringLiteral("Port B"));
        services->removePort("Port B");
        announce();
        QCOMPARE(presenter.boxes.size(), std::size_t{1});
        if (otherChosen) choose(QStringLiteral("Synth"));
        services->clearCalls();
        services->insertPort(static_cast<std::size_t>(index), "Port B");
        announce();
        QCOMPARE(entries(), freshList());
        QCOMPARE(presenter.boxes.size(), std::size_t{1});
        if (otherChosen) {
            QCOMPARE(chosen(), QStringLiteral("Synth"));
            QCOMPARE(deviceCalls(), QStringList());
            return;
        }
        QCOMPARE(chosen(), QStringLiteral("Port B"));
        QCOMPARE(deviceCalls(), (QStringList{QStringLiteral("open %1").arg(index), "B0 00 00", "C0 18 00"}));
        // And it stays chosen through later changes without being opened again.
        services->clearCalls();
        services->addPort("Port D");
        announce();
        QCOMPARE(chosen(), QStringLiteral("Port B"));
        QCOMPARE(deviceCalls(), QStringList());
    }

    // Fault guarded: a returning port whose open fails showing a box, or never tried
    // again, or shown chosen while nothing is open.
    void aReturningPortThatDoesNotOpenIsTriedAtTheNextChange() {
        bringChosenPortBackRefusing(1);
        QVERIFY(presenter.boxes.empty());
        QCOMPARE(chosen(), QString());
        QVERIFY(services->openHandles().empty());
        announce();
        QVERIFY(presenter.boxes.empty());
        QCOMPARE(chosen(), QStringLiteral("Port C"));
        QCOMPARE(services->openHandles().size(), std::size_t{1});
    }

    // Fault guarded: a returning port whose open failed left unopened for good when no
    // further change comes (a busy JACK server refuses the first open and then goes
    // quiet), or a port that keeps refusing tried without end.
    void aReturningPortThatDoesNotOpenIsTriedAgainWithoutAChange() {
        bringChosenPortBackRefusing(2);
        QCOMPARE(chosen(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(chosen(), QStringLiteral("Port C"), 5000);
        QCOMPARE(services->openHandles().size(), std::size_t{1});
        QVERIFY(presenter.boxes.empty());

        services->removePort("Port C");
        announce();
        presenter.boxes.clear();
        services->addPort("Port C");
        services->failCall(ServiceCall::Open, result::Allocated);
        services->clearCalls();
        announce();
        const auto opens = [&] {
            return std::count_if(services->calls().begin(), services->calls().end(),
                                 [](const RecordedCall& call) { return call.call == ServiceCall::Open; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(opens() > 3, 5000);
        QTest::qWait(20000);
        const auto tried = opens();
        QVERIFY2(tried <= 12, qPrintable(QStringLiteral("%1 opens").arg(tried)));
        QTest::qWait(2500);
        QCOMPARE(opens(), tried);
        QVERIFY(presenter.boxes.empty());
        QCOMPARE(chosen(), QString());
    }

    // Fault guarded: a demo whose port goes showing a box for the port and then another
    // for its first refused note, or playing on to no device.
    void aDemoWhosePortGoesEndsWithTheOneBox() {
        start();
        choose(QStringLiteral("Port B"));
        zelbrin::testing::ScriptedSleeper sleeper;
        window->demoMenu().useSleeper(&sleeper);
        sleeper.onSleep = [&](int n) {
            if (n != 5) return;
            services->removePort("Port B");
            announce();
        };
        window->mnuPolka()->trigger();
        QCOMPARE(presenter.boxes, std::vector<std::string>{goneText()});
        QVERIFY(sleeper.count < 10);
        QVERIFY(!window->piano().DemoPlaying());
        window->demoMenu().useSleeper(nullptr);
    }

    // Faults guarded: the list read on the services' thread, notices lost, or one
    // reading per notice (a burst of a thousand filling the list a thousand times).
    void noticesFromAnotherThreadAreReadOnTheWindowsThread() {
        start();
        choose(QStringLiteral("Port B"));
        services->reads = 0;
        services->insertPort(0, "Early");
        std::thread notifier([&] {
            for (int i = 0; i < 1000; ++i) services->announceDevicesChanged();
        });
        notifier.join();
        QTRY_COMPARE(entries(), freshList());
        QCoreApplication::processEvents();
        QCOMPARE(services->readsOffThread.load(), 0);
        QVERIFY2(services->reads >= 1 && services->reads <= 3, qPrintable(QString::number(services->reads)));
        QCOMPARE(chosen(), QStringLiteral("Port B"));
        QCOMPARE(deviceCalls(), QStringList());
    }

    // Faults guarded: one reading per change while changes keep coming (a client
    // registering its ports one by one: each reading lists them all, so the cost grows with
    // the square of their number), or the last change never read. Half a second of
    // changes, one a millisecond.
    void aBurstOfChangesIsReadAtMostEveryTenthOfASecond() {
        start();
        choose(QStringLiteral("Port B"));
        services->reads = 0;
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; burst.elapsed() < 500; ++i) {
            services->addPort("Burst " + std::to_string(i));
            services->announceDevicesChanged();
            QTest::qWait(1);
        }
        const qint64 lasted = burst.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(entries(), freshList(), 1000);
        const int allowed = static_cast<int>(lasted / zelbrin::ui::DeviceChoice::RefillGapMs) + 2;
        QVERIFY2(
            services->reads <= allowed,
            qPrintable(
                QStringLiteral("%1 readings in %2 ms of changes").arg(services->reads.load()).arg(lasted)));
        QCOMPARE(chosen(), QStringLiteral("Port B"));
        QCOMPARE(deviceCalls(), QStringList());
    }

    // Fault guarded: a notice reaching a window that has gone.
    void noNoticeReachesTheWindowOnceItHasGone() {
        start();
        window.reset();
        services->reads = 0;
        services->announceDevicesChanged();
        QCoreApplication::processEvents();
        QCOMPARE(services->reads.load(), 0);
    }
};

ZELBRIN_QTEST_MAIN(DeviceListFollowTest)
#include "device_list_follow_test.moc"
