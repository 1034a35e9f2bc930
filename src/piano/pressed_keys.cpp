#include "piano/pressed_keys.h"

#include <algorithm>

namespace zelbrin::piano {

void PressedKeys::set(KeyIndex k, int value) {
    const bool pressed = value == 1;
    pressed_.at(static_cast<std::size_t>(k)) = pressed;
    if (observer_ != nullptr) observer_->keySet(k, pressed);
}

int PressedKeys::pressedCount() const {
    return static_cast<int>(std::count(pressed_.begin(), pressed_.end(), true));
}

}  // namespace zelbrin::piano
