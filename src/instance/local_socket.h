// SPDX-License-Identifier: GPL-3.0-or-later
// Unix domain sockets as the one-copy channel uses them: a connection that does not wait,
// a listening socket of the user's alone, and who is at the other end of a connection.
// Unix systems only.
#pragma once

#include <sys/stat.h>

#include <QString>

namespace zelbrin::instance {

// A path longer than an address holds (sun_path, 108 bytes on Linux) is reached through
// its folder (see local_socket_unix.cpp): the socket file is at path all the same.

// A connection to the Unix domain socket at path, not waiting: its descriptor, or -1 with
// errno set (ENAMETOOLONG for a path too long for an address on a system that has no way
// round it).
int connectToLocalSocket(const QString& path);

// A socket listening at path, in place of whatever file is there, which only the user
// may use; *bound tells the file it made. Its descriptor, or -1 with errno set.
int listenOnLocalSocket(const QString& path, struct stat* bound);

// Whether path has an address at all, so that a copy can listen there and another reach
// it.
bool localSocketAddressable(const QString& path);

// The process at the other end of a connected Unix domain socket; -1 for what the system
// does not tell.
struct LocalSocketPeer {
    long long uid = -1;
    long long pid = -1;
};
LocalSocketPeer localSocketPeer(int fd);

}  // namespace zelbrin::instance
