// What the piano logic needs from the on-screen keys: each key's value (1 shown
// pressed, 0 shown released, the only record of which keys are down) and the focus.
#pragma once

#include "piano/key_map.h"

namespace zelbrin::piano {

class KeyView {
public:
    virtual ~KeyView() = default;

    // k is 0..31; value 1 shows the key pressed, 0 released.
    virtual int keyValue(KeyIndex k) const = 0;
    virtual void setKeyValue(KeyIndex k, int value) = 0;
    // Gives the input focus to key 0, where the computer keyboard plays the piano.
    virtual void focusFirstKey() = 0;
};

}  // namespace zelbrin::piano
