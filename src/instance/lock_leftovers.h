// SPDX-License-Identifier: GPL-3.0-or-later
// What the one-copy channel asks of the system about the files it shares with other
// copies: whether a lock that QLockFile cannot take is nobody's (then it is removed),
// which file a lock is on its device, and whether the socket at a path is this
// process's own. One implementation a system (lock_leftovers_unix.cpp,
// lock_leftovers_windows.cpp); nothing here takes a lock or listens.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace zelbrin::instance {

// What became of a lock that QLockFile could not take.
enum class Leftover {
    Cleared,    // gone, or removed as nobody's: try again
    Kept,       // may be a live copy's lock
    Immovable,  // nobody's, but it cannot be removed (a directory with files in it)
};

// Removes the lock at lockPath when no live copy can be holding it; a live copy listens
// at socketPath.
Leftover clearLeftover(const QString& lockPath, const QString& socketPath);

// Where a file sits on its device: tells the lock file this copy took from one put in
// its place.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Nothing when nothing is at path.
std::optional<FileIdentity> identityOf(const QString& path);

// Whether the socket at socketPath is this process's own listening one; nothing when
// that cannot be told now.
std::optional<bool> listenedByThisProcess(const QString& socketPath);

}  // namespace zelbrin::instance
