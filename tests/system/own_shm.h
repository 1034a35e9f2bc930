// SPDX-License-Identifier: GPL-3.0-or-later
// A /dev/shm of the test process's own, entered before main.
//
// jack2 names a client's socket in /dev/shm by the client's name and the user alone,
// whatever its server: two clients of one name, opened at the same moment on two
// servers of one user, break each other's opening. The tests of another build beside
// us on the machine open the same names (Zelbrin, Zelbrin monitor, peer-a), and then
// one of ours fails ("Cannot connect to client name = Zelbrin" in the server's log,
// the open refused), hangs in libjack, or opens a client that never runs, so that a
// synchronous server stalls for seconds and the ports opened meanwhile lose what they
// are sent. So a test program that includes this moves, while it has one thread, into
// a mount namespace with a /dev/shm of its own where the system allows one (as root,
// or in a user namespace of its own); the JACK servers and clients it starts inherit
// it and meet no one else's, and nothing of theirs is left behind when it ends.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace zelbrin::testing::detail {

inline bool writeProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A user namespace that maps our own user and group to themselves: the mount
// namespace then needs no privilege, and the process keeps its ids.
inline bool enterUserNamespace() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    return writeProcFile("/proc/self/setgroups", "deny") &&
           writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

inline bool enterOwnShm() {
    if (unshare(CLONE_NEWNS) != 0 && !enterUserNamespace()) return false;
    // Private first, so that the new /dev/shm does not show outside.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
}

inline const bool ownShm = [] {
    const bool entered = enterOwnShm();
    if (!entered) {
        std::fprintf(stderr,
                     "note: /dev/shm is shared with the machine's other JACK users (no mount namespace "
                     "of the test's own: %s)\n",
                     std::strerror(errno));
    }
    return entered;
}();

}  // namespace zelbrin::testing::detail
