// SPDX-License-Identifier: GPL-3.0-or-later
// Text that comes from the system's MIDI services (device names, error texts) as bytes:
// Windows' multimedia services give it in the ANSI code page, the Linux services in UTF-8.
#pragma once

#include <QString>
#include <QtGlobal>
#include <string>

namespace zelbrin::ui {

inline QString systemText(const std::string& bytes) {
#if defined(Q_OS_WIN)
    // On Windows the local 8-bit encoding is the ANSI code page (CP_ACP).
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
#else
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
#endif
}

}  // namespace zelbrin::ui
