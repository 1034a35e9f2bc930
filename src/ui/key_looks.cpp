// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/key_looks.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

#include "ui/piano_key.h"

namespace zelbrin::ui {

namespace {
constexpr double DefaultRefreshRate = 60;
// Rates outside these are taken for a system's guess gone wrong.
constexpr double SlowestRefreshRate = 20;
constexpr double FastestRefreshRate = 500;
}  // namespace

KeyLooks::KeyLooks(const piano::PressedKeys& pressed, const std::array<PianoKey*, piano::KeyCount>& keys,
                   QWidget* window)
    : QObject(window), pressed_(pressed), keys_(keys), window_(window) {
    // Single-shot, so nothing ticks while the keys are at rest: a change that must wait, or a
    // flash to end, starts it again.
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &KeyLooks::drawFrame);
}

int KeyLooks::frameMs() const {
    const QScreen* screen = window_->screen();
    double rate = screen != nullptr ? screen->refreshRate() : DefaultRefreshRate;
    // Negated so that a NaN rate, which fails both comparisons, also falls back to the default.
    if (!(rate >= SlowestRefreshRate && rate <= FastestRefreshRate)) rate = DefaultRefreshRate;
    // 60 Hz gives 16.67, so 17 ms; the accepted rates keep the result between 2 and 50.
    return static_cast<int>(std::lround(1000.0 / rate));
}

bool KeyLooks::drawnPressed(piano::KeyIndex k) const {
    const auto i = static_cast<std::size_t>(k);
    return pressed_.shown(k) || litSince_.test(i) || flashing_.test(i);
}

// Leaves the sets as they are, so the next frame still settles a flash.
void KeyLooks::drawNow(piano::KeyIndex k) {
    keys_[static_cast<std::size_t>(k)]->setChecked(drawnPressed(k));
}

void KeyLooks::drawByNextFrame(piano::KeyIndex k, bool pressed) {
    const auto i = static_cast<std::size_t>(k);
    waiting_.set(i);
    // A key drawn lit already owes no flash: its lit face has been seen.
    if (pressed && !keys_[i]->isChecked()) litSince_.set(i);
    // The pending frame will draw this key too, now that its bit is set.
    if (frame_.isActive()) return;
    const int frame = frameMs();
    // Before the first frame a whole one counts as passed, so the key is drawn at once. Later, 5
    // ms into a 17 ms frame, the timer gets the remaining 12.
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : frame;
    if (since >= frame) {
        drawFrame();
    } else {
        frame_.start(static_cast<int>(frame - since));
    }
}

void KeyLooks::drawFrame() {
    sinceFrame_.start();
    // A flash drawn at the last frame is let go at this one.
    const std::bitset<piano::KeyCount> drawing = waiting_ | flashing_;
    flashing_.reset();
    for (std::size_t i = 0; i < drawing.size(); ++i) {
        if (!drawing.test(i)) continue;
        const auto k = static_cast<piano::KeyIndex>(i);
        const bool shown = pressed_.shown(k);
        const bool lit = shown || litSince_.test(i);
        // Next time litSince_ no longer holds the key, so it is drawn released unless pressed
        // again.
        if (lit && !shown) flashing_.set(i);
        keys_[i]->setChecked(lit);
    }
    waiting_.reset();
    litSince_.reset();
    // Without this a flash would stay lit until the input's next change.
    if (flashing_.any()) frame_.start(frameMs());
}

}  // namespace zelbrin::ui
