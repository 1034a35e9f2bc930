// The one record of which of the 32 keys show pressed. Live playing (Piano) and the demo
// steps set it; the window only draws it, told of every set through the observer, and
// never holds the state itself. Toolkit-free, one thread.
#pragma once

#include <array>

#include "piano/key_map.h"

namespace zelbrin::piano {

class PressedKeys {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        // k's value was set, changed or not (the demo's end shows every key released
        // whatever it showed).
        virtual void keySet(KeyIndex k, bool pressed) = 0;
    };

    // observer, if given, must outlive this or be replaced first.
    explicit PressedKeys(Observer* observer = nullptr) : observer_(observer) {}
    void setObserver(Observer* observer) { observer_ = observer; }

    // k is 0..31; 1 shows the key pressed, 0 released. All start released.
    int value(KeyIndex k) const { return pressed_.at(static_cast<std::size_t>(k)) ? 1 : 0; }
    // value 1 shows k pressed, anything else released.
    void set(KeyIndex k, int value);
    // How many keys show pressed.
    int pressedCount() const;

private:
    std::array<bool, KeyCount> pressed_{};
    Observer* observer_ = nullptr;
};

}  // namespace zelbrin::piano
