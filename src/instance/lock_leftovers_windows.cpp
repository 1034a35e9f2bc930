// SPDX-License-Identifier: GPL-3.0-or-later
// The channel's leftovers on Windows, where a live copy holds its lock file open without
// sharing it for deletion (QLockFile does) and the channel is a named pipe.
#include <QDir>
#include <QFile>

#include "instance/lock_leftovers.h"

namespace zelbrin::instance {

// Whatever can be removed is nobody's lock. Of a directory only an empty one goes.
Leftover clearLeftover(const QString& lockPath, const QString&) {
    if (QDir(lockPath).exists()) return QDir().rmdir(lockPath) ? Leftover::Cleared : Leftover::Immovable;
    return QFile::remove(lockPath) || !QFile::exists(lockPath) ? Leftover::Cleared : Leftover::Kept;
}

// A named pipe is not a file anyone can remove or replace.
std::optional<bool> listenedByThisProcess(const QString&) {
    return true;
}

// A lock file cannot be removed or replaced while its copy holds it open.
std::optional<FileIdentity> identityOf(const QString&) {
    return FileIdentity{};
}

}  // namespace zelbrin::instance
