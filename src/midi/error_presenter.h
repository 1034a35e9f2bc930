// SPDX-License-Identifier: GPL-3.0-or-later
// How the output port and the start-up reach the user with a message: a modal box with
// the OK button alone, no icon and the application title as caption in the app, a
// recorder in tests. present() returns when the user has closed the box.
#pragma once

#include <string>

namespace zelbrin {

class ErrorPresenter {
public:
    virtual ~ErrorPresenter() = default;
    virtual void present(const std::string& text) = 0;
};

}  // namespace zelbrin
