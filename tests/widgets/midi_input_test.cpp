// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input playing the main window, on the offscreen platform with the recording
// MIDI services: what a test delivers from a thread of its own (as the input's threads
// do) lights the keys and passes through to the open device, on the window's thread
// alone, in order and with nothing lost; beside the mouse and under a playing demo. What
// is no well-formed channel message is dropped on arrival: no key, no send, no box. The
// keys follow the input at most once a frame of the screen, and a short note flashes.
#include <QElapsedTimer>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "midi/services/result_codes.h"
#include "support/headless_demo.h"
#include "support/message_text.h"
#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/demo_menu.h"
#include "ui/input_link.h"
#include "ui/main_window.h"
#include "ui/piano_key.h"

using zelbrin::midi::RecordingMidiServices;
using zelbrin::testing::messageText;
using zelbrin::ui::MainWindow;
using zelbrin::ui::PianoKey;

namespace {

// The double, also counting sends made off the thread that made it.
class ThreadNotingServices : public RecordingMidiServices {
public:
    zelbrin::midi::MidiResult shortMsg(zelbrin::midi::MidiOutHandle handle, std::uint32_t message) override {
        if (std::this_thread::get_id() != windowThread) ++sendsOffThread;
        return RecordingMidiServices::shortMsg(handle, message);
    }
    std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> sendsOffThread{0};
};

// What a key drew at each of its paints (lit or not), and when, from the recording's start.
class DrawnLooks : public QObject {
public:
    struct Drawn {
        qint64 atMs;
        bool lit;
    };
    explicit DrawnLooks(PianoKey* key) : key_(key) {
        clock_.start();
        key_->installEventFilter(this);
    }
    // The looks in the order drawn, each once however often it was painted again.
    std::vector<Drawn> changes() const {
        std::vector<Drawn> out;
        for (const Drawn& d : drawn_) {
            if (out.empty() || out.back().lit != d.lit) out.push_back(d);
        }
        return out;
    }
    // Paints in all, whatever they drew.
    std::size_t paints() const { return drawn_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == key_ && event->type() == QEvent::Paint)
            drawn_.push_back({clock_.elapsed(), key_->isChecked()});
        return false;
    }

private:
    PianoKey* key_;
    QElapsedTimer clock_;
    std::vector<Drawn> drawn_;
};

QString describe(const std::vector<DrawnLooks::Drawn>& changes) {
    QStringList out;
    for (const DrawnLooks::Drawn& d : changes)
        out << QStringLiteral("%1 at %2 ms").arg(d.lit ? "lit" : "released").arg(d.atMs);
    return out.isEmpty() ? QStringLiteral("nothing drawn") : out.join(QStringLiteral(", "));
}

}  // namespace

class MidiInputTest : public QObject {
    Q_OBJECT

private:
    void start(bool through = true) {
        window = std::make_unique<MainWindow>(*services, presenter);
        window->setMidiThrough(through);
        window->startUp();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        services->clearCalls();
    }
    PianoKey* key(int k) { return window->findChild<PianoKey*>(QStringLiteral("key%1").arg(k)); }
    QStringList sent() const {
        QStringList out;
        for (std::uint32_t word : services->messages()) out << messageText(word);
        return out;
    }
    // Delivers from a thread of its own, as the input's threads do, and waits for it.
    template <typename Deliver>
    void fromInputThread(Deliver deliver) {
        std::thread input(deliver);
        input.join();
    }
    // Clears the record of calls, delivers each message's bytes as they came, then a
    // marker that only passes through (polyphonic pressure of channel 16), and waits until
    // the marker has reached the device: everything before it has been played then.
    // Returns what was sent before it.
    QStringList deliverAndSettle(const std::vector<std::vector<std::uint8_t>>& messages) {
        services->clearCalls();
        fromInputThread([&] {
            for (const auto& bytes : messages) services->deliverInputBytes(bytes);
            services->deliverInput(0xAF, 0x7F, 0x7F);
        });
        const QString marker = QStringLiteral("AF 7F 7F");
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!sent().isEmpty() && sent().constLast() == marker, 20000); }();
        QStringList before = sent();
        before.removeLast();
        return before;
    }
    // A frame of the window's screen, as its platform tells the refresh rate (60 a second
    // where it tells none that makes sense).
    int frameMs() const {
        const double rate = window->screen()->refreshRate();
        return static_cast<int>(1000.0 / (rate >= 20 && rate <= 500 ? rate : 60.0));
    }
    QList<int> keysLitNow() {
        QList<int> lit;
        for (int k = 0; k < 32; ++k) {
            if (key(k)->isChecked()) lit << k;
        }
        return lit;
    }
    // The keys drawn lit once their looks have settled: the input's changes are drawn by
    // the next frame and a short note's flash goes at the frame after, so what holds over
    // three frames is what the input left.
    QList<int> keysLit() {
        QList<int> before = keysLitNow();
        for (int i = 0; i < 100; ++i) {
            QTest::qWait(3 * frameMs());
            const QList<int> now = keysLitNow();
            if (now == before) break;
            before = now;
        }
        return before;
    }
    int keysShown() { return static_cast<int>(keysLit().size()); }

    std::unique_ptr<ThreadNotingServices> services;
    zelbrin::testing::RecordingPresenter presenter;
    std::unique_ptr<MainWindow> window;

private slots:
    void init() {
        services = std::make_unique<ThreadNotingServices>();
        services->addPort("Synth");
    }
    void cleanup() {
        window.reset();
        services.reset();
        presenter.boxes.clear();
        presenter.onBox = nullptr;
    }

    // Faults guarded: the key and the device left untouched by the input, or touched on
    // the input's thread (the model and the widgets belong to the window's thread).
    void aNoteFromTheInputLightsItsKeyAndPassesThroughOnTheWindowsThread() {
        start();
        QThread* drawnOn = nullptr;
        connect(
            key(7), &PianoKey::toggled, this, [&drawnOn] { drawnOn = QThread::currentThread(); },
            Qt::DirectConnection);
        fromInputThread([&] { services->deliverInput(0x95, 60, 99); });
        QTRY_VERIFY(key(7)->isChecked());
        QCOMPARE(drawnOn, window->thread());
        QCOMPARE(sent(), QStringList{"95 3C 63"});
        fromInputThread([&] { services->deliverInput(0x85, 60, 0); });
        QTRY_VERIFY(!key(7)->isChecked());
        QCOMPARE(sent(), (QStringList{"95 3C 63", "85 3C 00"}));
        QCOMPARE(services->sendsOffThread.load(), 0);
        QVERIFY(presenter.boxes.empty());
    }

    // Faults guarded: a burst from the input losing, reordering or doubling messages on
    // their way to the device, or leaving keys lit.
    void tenThousandEventsArriveInOrderWithNothingLost() {
        start();
        constexpr int Count = 10000;
        QStringList expected;
        for (int i = 0; i < Count; ++i) {
            const int note = 53 + (i / 2) % 32;
            expected << QString::asprintf("%02X %02X %02X", 0x90 | ((i / 2) % 16), note,
                                          i % 2 == 0 ? 1 + i % 127 : 0);
        }
        fromInputThread([&] {
            for (int i = 0; i < Count; ++i) {
                const auto note = static_cast<std::uint8_t>(53 + (i / 2) % 32);
                services->deliverInput(static_cast<std::uint8_t>(0x90 | ((i / 2) % 16)), note,
                                       static_cast<std::uint8_t>(i % 2 == 0 ? 1 + i % 127 : 0));
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(services->messages().size(), std::size_t{Count}, 20000);
        QCOMPARE(sent(), expected);
        QCOMPARE(window->inputLink()->dropped(), std::uint64_t{0});
        QCOMPARE(keysShown(), 0);
        QCOMPARE(services->sendsOffThread.load(), 0);
    }

    // Faults guarded: a backlog beyond the queue overwriting what waits, or dropping
    // uncounted; the queue, started again at its front once drained, playing the next
    // burst out of order.
    void aBacklogBeyondTheQueueDropsTheExcessCountedAndPlaysTheRestInOrder() {
        start();
        constexpr int Queued = static_cast<int>(zelbrin::ui::InputLink::QueueSize);
        constexpr int Beyond = 10;
        constexpr int Next = 100;
        // Polyphonic pressure, which only passes through: each event of the run its own.
        const auto pressure = [](int i) {
            return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(0xA0 | (i % 16)),
                                               static_cast<std::uint8_t>((i / 16) % 128),
                                               static_cast<std::uint8_t>((i / 2048) % 128)};
        };
        const auto deliver = [&](int from, int count) {
            fromInputThread([&] {
                for (int i = from; i < from + count; ++i) {
                    const auto bytes = pressure(i);
                    services->deliverInput(bytes[0], bytes[1], bytes[2]);
                }
            });
        };
        const auto expectedUpTo = [&](int end, int skipFrom, int skipTo) {
            QStringList expected;
            for (int i = 0; i < end; ++i) {
                if (i >= skipFrom && i < skipTo) continue;
                const auto bytes = pressure(i);
                expected << QString::asprintf("%02X %02X %02X", bytes[0], bytes[1], bytes[2]);
            }
            return expected;
        };
        // The window's thread waits while the input delivers: nothing is taken meanwhile.
        deliver(0, Queued + Beyond);
        QTRY_COMPARE_WITH_TIMEOUT(services->messages().size(), std::size_t{Queued}, 60000);
        QCOMPARE(window->inputLink()->dropped(), std::uint64_t{Beyond});
        QCOMPARE(sent(), expectedUpTo(Queued, Queued, Queued));
        deliver(Queued + Beyond, Next);
        QTRY_COMPARE_WITH_TIMEOUT(services->messages().size(), std::size_t{Queued + Next}, 20000);
        QCOMPARE(sent(), expectedUpTo(Queued + Beyond + Next, Queued, Queued + Beyond));
        QCOMPARE(window->inputLink()->dropped(), std::uint64_t{Beyond});
    }

    // Fault guarded: the pass-through that cannot be turned off, or that takes the keys
    // along when it is.
    void withThePassThroughOffTheKeysStillShowTheInput() {
        start(false);
        QVERIFY(!window->midiThrough());
        fromInputThread([&] { services->deliverInput(0x90, 84, 64); });
        QTRY_VERIFY(key(31)->isChecked());
        QVERIFY(services->messages().empty());
    }

    // Faults guarded: a key held by the mouse and the input shown released when one of
    // them lets go; the source going away leaving keys lit.
    void aKeyHeldByTheMouseAndTheInputShowsPressedUntilBothLetGo() {
        start();
        fromInputThread([&] { services->deliverInput(0x90, 60, 64); });
        QTRY_VERIFY(key(7)->isChecked());
        QTest::mousePress(key(7), Qt::LeftButton, {}, QPoint(10, 140));
        QTest::mouseRelease(key(7), Qt::LeftButton, {}, QPoint(10, 140));
        QVERIFY(key(7)->isChecked());
        QTest::mousePress(key(7), Qt::LeftButton, {}, QPoint(10, 140));
        fromInputThread([&] { services->deliverInput(0x80, 60, 64); });
        QTest::qWait(20);
        QVERIFY(key(7)->isChecked());
        QTest::mouseRelease(key(7), Qt::LeftButton, {}, QPoint(10, 140));
        QVERIFY(!key(7)->isChecked());

        fromInputThread([&] {
            services->deliverInput(0x90, 53, 64);
            services->deliverInput(0x9F, 84, 64);
            services->deliverSourceGone();
        });
        QTRY_COMPARE(sent().mid(sent().size() - 2), (QStringList{"90 35 00", "9F 54 00"}));
        QCOMPARE(keysShown(), 0);
    }

    // Faults guarded: the input muted or its keys left dark while a demo plays (as the
    // piano's own keys are), or the demo's end showing the input's keys released.
    void whileADemoPlaysTheInputPassesThroughAndLightsItsKeys() {
        start();
        zelbrin::testing::ScriptedSleeper sleeper;
        window->demoMenu().useSleeper(&sleeper);
        bool litDuringTheDemo = false;
        sleeper.onSleep = [&](int n) {
            if (n != 3) return;
            fromInputThread([&] { services->deliverInput(0x92, 84, 90); });
            QCoreApplication::processEvents();
            litDuringTheDemo = key(31)->isChecked() && window->piano().DemoPlaying();
        };
        window->mnuPolka()->trigger();
        QVERIFY(litDuringTheDemo);
        QVERIFY(sent().contains(QStringLiteral("92 54 5A")));
        QVERIFY(!window->piano().DemoPlaying());
        QVERIFY(key(31)->isChecked());
        QCOMPARE(keysShown(), 1);
        fromInputThread([&] { services->deliverInput(0x92, 84, 0); });
        QTRY_VERIFY(!key(31)->isChecked());
        window->demoMenu().useSleeper(nullptr);
    }

    // Faults guarded: a refusing device showing a box per message of the input, or the
    // messages that came while the box showed played out of order or lost.
    void aRefusedMessagesBoxLetsTheNextOnesPlayInOrder() {
        start();
        services->failCall(zelbrin::midi::ServiceCall::ShortMsg, zelbrin::midi::result::Error, 1);
        presenter.onBox = [&](std::size_t) {
            fromInputThread([&] {
                services->deliverInput(0x90, 62, 64);
                services->deliverInput(0x90, 64, 64);
            });
            QCoreApplication::processEvents();
        };
        fromInputThread([&] {
            services->deliverInput(0x90, 60, 64);
            services->deliverInput(0x90, 61, 64);
        });
        QTRY_COMPARE(services->messages().size(), std::size_t{4});
        QCOMPARE(sent(), (QStringList{"90 3C 40", "90 3D 40", "90 3E 40", "90 40 40"}));
        QCOMPARE(presenter.boxes.size(), std::size_t{1});
        QCOMPARE(keysShown(), 4);
    }

    void malformedInputIsDroppedWithNoKeyAndNoBox_data() {
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QStringList>("expectedSent");
        QTest::addColumn<QList<int>>("expectedLit");
        QTest::addColumn<int>("expectedDropped");
        const auto bytes = [](std::initializer_list<int> values) {
            QByteArray out;
            for (int v : values) out.append(static_cast<char>(v));
            return out;
        };
        QTest::newRow("note over 7F")
            << QList{bytes({0x90, 0xC5, 0x7F})} << QStringList{} << QList<int>{} << 1;
        QTest::newRow("velocity over 7F")
            << QList{bytes({0x90, 0x40, 0xF7})} << QStringList{} << QList<int>{} << 1;
        QTest::newRow("lone data byte") << QList{bytes({0x40})} << QStringList{} << QList<int>{} << 1;
        QTest::newRow("running status") << QList{bytes({0x90, 0x3C, 0x40}), bytes({0x3E, 0x40})}
                                        << QStringList{"90 3C 40"} << QList<int>{7} << 1;
        QTest::newRow("wrong lengths")
            << QList{bytes({0x90, 0x3C}), bytes({0xC0, 5, 0}), bytes({0x90, 0x3C, 0x40, 0})} << QStringList{}
            << QList<int>{} << 3;
        QTest::newRow("system exclusive and common")
            << QList{bytes({0xF0, 0x7E, 0xF7}), bytes({0xF2, 0, 0})} << QStringList{} << QList<int>{} << 2;
        QTest::newRow("real-time bytes") << QList{bytes({0xF8}), bytes({0xFA}), bytes({0xFE}), bytes({0xFF})}
                                         << QStringList{} << QList<int>{} << 4;
        QTest::newRow("velocity 0 lets go") << QList{bytes({0x90, 0x3C, 0x40}), bytes({0x90, 0x3C, 0x00})}
                                            << QStringList{"90 3C 40", "90 3C 00"} << QList<int>{} << 0;
        QTest::newRow("malformed note-off keeps the key")
            << QList{bytes({0x90, 0x3C, 0x40}), bytes({0x80, 0x3C, 0x80})} << QStringList{"90 3C 40"}
            << QList<int>{7} << 1;
    }
    // Faults guarded: 90 C5 7F bringing the services' "invalid parameter" box, 90 40 F7
    // lighting key 64 though nothing was sent, a real-time byte or a running-status pair
    // taken for a channel message, the drops going uncounted.
    void malformedInputIsDroppedWithNoKeyAndNoBox() {
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QStringList, expectedSent);
        QFETCH(QList<int>, expectedLit);
        QFETCH(int, expectedDropped);
        start();
        std::vector<std::vector<std::uint8_t>> delivered;
        for (const QByteArray& m : messages) delivered.emplace_back(m.begin(), m.end());
        QCOMPARE(deliverAndSettle(delivered), expectedSent);
        QCOMPARE(keysLit(), expectedLit);
        QCOMPARE(window->inputPlayer().droppedMessages(), std::uint64_t(expectedDropped));
        QVERIFY(presenter.boxes.empty());
    }

    void theExitTurnsOffWhatTheInputLeftSounding_data() {
        QTest::addColumn<bool>("deviceRefuses");
        QTest::addColumn<QStringList>("atExit");
        QTest::addColumn<int>("boxes");
        QTest::newRow("after a malformed message") << false << QStringList{"90 40 00"} << 0;
        QTest::newRow("after the device refused a message") << true << QStringList{} << 1;
    }
    // Fault guarded: one malformed message after a note passed through, refused, making
    // the exit SIGTERM, SIGINT and SIGHUP take (onExitClick) skip the note's note-off.
    // Only a device that refused a well-formed message has gone and gets none.
    void theExitTurnsOffWhatTheInputLeftSounding() {
        QFETCH(bool, deviceRefuses);
        QFETCH(QStringList, atExit);
        QFETCH(int, boxes);
        start();
        deliverAndSettle({{0x90, 0x40, 0x7F}});
        if (deviceRefuses) {
            // The message and the marker after it: the device's last send failed.
            services->failCall(zelbrin::midi::ServiceCall::ShortMsg, zelbrin::midi::result::ServerGone, 2);
            deliverAndSettle({{0x90, 0x3E, 0x7F}});
        } else {
            deliverAndSettle({{0x90, 0xC5, 0x7F}});
        }
        services->clearCalls();
        window->onExitClick();
        QCOMPARE(sent(), atExit);
        QCOMPARE(int(presenter.boxes.size()), boxes);
    }

    // Faults guarded: random input (a sender gone wrong, a port fed noise) queueing boxes
    // (over 400 for 100 kB) or refused sends, or a message neither played nor counted.
    void aHundredKilobytesOfRandomInputBringNoBox() {
        start();
        std::mt19937 random(20270103);
        std::uniform_int_distribution<int> byte(0, 255), length(1, 3);
        std::vector<std::vector<std::uint8_t>> messages;
        std::size_t total = 0;
        while (total < 100 * 1024) {
            std::vector<std::uint8_t> message(static_cast<std::size_t>(length(random)));
            for (auto& b : message) b = static_cast<std::uint8_t>(byte(random));
            total += message.size();
            messages.push_back(std::move(message));
        }
        const QStringList played = deliverAndSettle(messages);
        QVERIFY(presenter.boxes.empty());
        for (const auto& call : services->callsOf(zelbrin::midi::ServiceCall::ShortMsg))
            QVERIFY2(call.result == 0, call.toString().c_str());
        QCOMPARE(std::uint64_t(played.size()) + window->inputPlayer().droppedMessages(),
                 std::uint64_t(messages.size()));
        QCOMPARE(window->inputLink()->dropped(), std::uint64_t{0});
    }

    // Faults guarded: the keys repainted after every batch of a flood of input (each JACK
    // period, 750 times a second), or not drawn at all while the flood lasts; a message of
    // it lost or late. A second of about 10,000 events on one key, in batches a period
    // apart, as JACK hands them on.
    void aFloodOfInputDrawsTheKeysAtMostOnceAFrame() {
        start();
        constexpr int Batches = 750;
        constexpr int PairsPerBatch = 7;
        DrawnLooks drawn(key(7));
        std::atomic<bool> delivered{false};
        qint64 floodMs = 0;
        std::thread input([&] {
            QElapsedTimer took;
            took.start();
            for (int b = 0; b < Batches; ++b) {
                for (int i = 0; i < PairsPerBatch; ++i) {
                    services->deliverInput(0x90, 60, 100);
                    services->deliverInput(0x80, 60, 0);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(1333));
            }
            floodMs = took.elapsed();
            delivered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(delivered.load(), 20000);
        input.join();
        QTRY_COMPARE_WITH_TIMEOUT(services->messages().size(), std::size_t{2 * Batches * PairsPerBatch},
                                  20000);
        const std::size_t frames = static_cast<std::size_t>(floodMs / frameMs());
        QVERIFY2(drawn.paints() <= frames + frames / 10 + 3,
                 qPrintable(QStringLiteral("key 7 painted %1 times in %2 ms of input, %3 frames")
                                .arg(drawn.paints())
                                .arg(floodMs)
                                .arg(frames)));
        QVERIFY2(drawn.changes().size() >= frames / 4,
                 qPrintable(QStringLiteral("key 7 drawn %1 looks in %2 frames of input")
                                .arg(drawn.changes().size())
                                .arg(frames)));
        QCOMPARE(keysShown(), 0);
        QCOMPARE(window->inputLink()->dropped(), std::uint64_t{0});
    }

    void aShortNoteFlashesItsKeyForAFrame_data() {
        QTest::addColumn<QList<QByteArray>>("before");  // delivered with the note, before it
        QTest::addColumn<int>("gapMs");                 // from the note-on to its note-off
        QTest::addColumn<QList<int>>("expectedLit");    // once settled
        const QByteArray otherKey("\x90\x35\x40", 3);   // key 0
        QTest::newRow("on and off together") << QList<QByteArray>{} << 0 << QList<int>{};
        QTest::newRow("a millisecond apart") << QList<QByteArray>{} << 1 << QList<int>{};
        QTest::newRow("behind another key's note, together") << QList{otherKey} << 0 << QList<int>{0};
        QTest::newRow("behind another key's note, a millisecond apart")
            << QList{otherKey} << 1 << QList<int>{0};
        QTest::newRow("held for five frames") << QList<QByteArray>{} << -5 << QList<int>{};
    }
    // Faults guarded: a note shorter than a frame never drawn (its note-off came before the
    // frame that would have drawn it), or drawn lit and at once released; a longer one cut
    // short, or left lit.
    void aShortNoteFlashesItsKeyForAFrame() {
        QFETCH(QList<QByteArray>, before);
        QFETCH(int, gapMs);
        QFETCH(QList<int>, expectedLit);
        start();
        const int frame = frameMs();
        const int gap = gapMs < 0 ? -gapMs * frame : gapMs;
        DrawnLooks drawn(key(7));
        fromInputThread([&] {
            for (const QByteArray& bytes : before)
                services->deliverInputBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            services->deliverInput(0x90, 60, 100);
        });
        if (gap > 0) QTest::qWait(gap);
        fromInputThread([&] { services->deliverInput(0x80, 60, 0); });
        QCOMPARE(keysLit(), expectedLit);
        const std::vector<DrawnLooks::Drawn> changes = drawn.changes();
        QVERIFY2(changes.size() >= 2 && changes.front().lit && !changes[1].lit && changes.back().lit == false,
                 qPrintable(describe(changes)));
        const qint64 litMs = changes[1].atMs - changes[0].atMs;
        const qint64 atLeast = std::max<qint64>(frame / 2, gap - frame);
        QVERIFY2(litMs >= atLeast, qPrintable(QStringLiteral("lit for %1 ms, at least %2 expected: %3")
                                                  .arg(litMs)
                                                  .arg(atLeast)
                                                  .arg(describe(changes))));
    }

    // Fault guarded: input reaching a window that has gone.
    void nothingReachesTheWindowOnceItHasGone() {
        start();
        window.reset();
        services->clearCalls();
        fromInputThread([&] { services->deliverInput(0x90, 60, 64); });
        QCoreApplication::processEvents();
        QVERIFY(services->messages().empty());
    }
};

ZELBRIN_QTEST_MAIN(MidiInputTest)
#include "midi_input_test.moc"
