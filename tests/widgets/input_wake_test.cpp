// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input's way to the window's thread, on the offscreen platform with the
// recording MIDI services: the input's threads hand their events on without allocating
// (a JACK thread must not), however often the window's thread is woken for them, and
// every event is played, in order (on Windows, whose services have no input, a queued
// call wakes the window, and only the order is judged). This program replaces the global
// operator new, to count what each thread allocates.
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "support/message_text.h"
#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/input_link.h"
#include "ui/main_window.h"

namespace {
thread_local std::size_t allocations = 0;
}  // namespace

// The replacements below are a matching pair over malloc and free; MinGW's GCC takes the
// free in a replaced operator delete for a mismatch with the operator new it cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using zelbrin::midi::RecordingMidiServices;
using zelbrin::ui::MainWindow;

class InputWakeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordingMidiServices> services;
    zelbrin::testing::RecordingPresenter presenter;
    std::unique_ptr<MainWindow> window;

private slots:
    void init() {
        services = std::make_unique<RecordingMidiServices>();
        services->addPort("Synth");
        window = std::make_unique<MainWindow>(*services, presenter);
        window->startUp();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        services->clearCalls();
        // What is made once, at the first events (the timers of the keys' looks), is made
        // before the count.
        std::thread warmUp([&] {
            services->deliverInput(0x90, 60, 64);
            services->deliverInput(0x80, 60, 0);
        });
        warmUp.join();
        QTRY_COMPARE(services->messages().size(), std::size_t{2});
        QTest::qWait(100);
        services->clearCalls();
    }
    void cleanup() {
        window.reset();
        services.reset();
    }

    void handingEventsOnAllocatesNothingOnTheInputsThread_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("batch");    // events delivered together
        QTest::addColumn<int>("pauseUs");  // between two batches
        QTest::newRow("one at a time, each woken for") << 1000 << 1 << 1000;
        QTest::newRow("a JACK period's worth at 10,000 a second") << 10000 << 14 << 1333;
        QTest::newRow("all at once") << 10000 << 10000 << 0;
    }
    // Faults guarded: a wake that allocates (a queued signal posts an event made on the
    // heap); events lost or reordered between wakes that come while others are played.
    void handingEventsOnAllocatesNothingOnTheInputsThread() {
        QFETCH(int, count);
        QFETCH(int, batch);
        QFETCH(int, pauseUs);
        std::atomic<std::size_t> allocated{0};
        std::atomic<bool> done{false};
        std::thread input([&] {
            const std::size_t before = allocations;
            for (int i = 0; i < count; ++i) {
                services->deliverInput(static_cast<std::uint8_t>(0xA0 | (i % 16)),
                                       static_cast<std::uint8_t>((i / 16) % 128),
                                       static_cast<std::uint8_t>((i / 2048) % 128));
                if ((i + 1) % batch == 0 && pauseUs > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
            }
            allocated = allocations - before;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
        input.join();
        QTRY_COMPARE_WITH_TIMEOUT(services->messages().size(), static_cast<std::size_t>(count), 20000);
#if defined(Q_OS_WIN)
        // A queued call wakes the window there, which allocates: Windows' services have no
        // MIDI input (see input_link.h).
        Q_UNUSED(allocated);
#else
        QCOMPARE(allocated.load(), std::size_t{0});
#endif
        for (int i = 0; i < count; ++i) {
            const std::uint32_t expected = static_cast<std::uint32_t>(0xA0 | (i % 16)) |
                                           static_cast<std::uint32_t>((i / 16) % 128) << 8 |
                                           static_cast<std::uint32_t>((i / 2048) % 128) << 16;
            const std::uint32_t got = services->messages()[static_cast<std::size_t>(i)];
            if (got != expected)
                QFAIL(qPrintable(
                    QStringLiteral("message %1 is %2, %3 expected")
                        .arg(i)
                        .arg(zelbrin::testing::messageText(got), zelbrin::testing::messageText(expected))));
        }
        QCOMPARE(window->inputLink()->dropped(), std::uint64_t{0});
    }
};

ZELBRIN_QTEST_MAIN(InputWakeTest)
#include "input_wake_test.moc"
