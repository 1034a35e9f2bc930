// SPDX-License-Identifier: GPL-3.0-or-later
// libjack keeps the futexes that wake its clients in one table, by client number, for
// all the JACK clients of a process, and empties an entry when the server tells a client
// of the process that its owner has closed. A client that is still opening skips that
// notice, so a peer that closes while no client of ours is fully open (at start-up,
// after a server restart) leaves its entry behind, still holding the futex the server
// unlinked. The next client of ours the server gives that number keeps the stale futex
// instead of its own and is never woken: the server's whole graph stalls behind it, and
// no port of any program sounds until that client closes.
//
// Such an entry shows as a futex file this process maps while the server has removed it
// ("(deleted)" in /proc/self/maps). Clearing one takes a client that is opened, never
// activated, and closed again: the server hands out the lowest free number, and a client
// given a stale entry maps no futex of its own and empties the entry as it closes.
#pragma once

#include <string>

namespace zelbrin::midi {

// The name of the server libjack would reach now: JACK_DEFAULT_SERVER, else "default".
std::string currentJackServerName();

// Empties the entries that departed peers of the current server left in libjack's table,
// as above, and returns how many it emptied. Returns at once when there are none; each
// one costs an open and a close of a port-less client (with one more for each lower free
// number), which wait on the server. Meant to run just before one of ours opens.
int clearStaleJackWakeups();

}  // namespace zelbrin::midi
