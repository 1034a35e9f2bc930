// SPDX-License-Identifier: GPL-3.0-or-later
// Catches what this process writes to stderr (fd 2, so libraries' own writes too)
// while a capture is alive.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace zelbrin::testing {

class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    ~StderrCapture() { restore(); }

    // Stops capturing and returns everything written meanwhile.
    std::string text() {
        restore();
        std::string captured;
        std::rewind(file_);
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_)) captured.append(buffer, n);
        return captured;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }

    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace zelbrin::testing
