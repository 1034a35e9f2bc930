// SPDX-License-Identifier: GPL-3.0-or-later
// libjack keeps one table of the JACK clients of a process. Once any of them is told that
// its server shut down or dropped it, libjack's next jack_client_open anywhere in the
// process closes and frees every client the process still has, whether their own
// notices have come or not, and stops their threads where they are: a client freed so
// must never be read, used or closed again. This record counts those losses for the
// whole process, so that each client of ours knows whether it may still be used, and
// holds a new open back until the monitors of a lost server have heard of it, and a
// moment longer. What a lost client's threads may still reach is kept here until that
// freeing is done, and no longer, so that it does not grow with the servers lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "backends/system/common/bounded_call.h"

namespace zelbrin::midi {

class JackClientLosses {
public:
    class Opening;

    // One client of this process that hears its server's shutdown notice (a monitor),
    // from just after its open to its close.
    class Watched {
    public:
        ~Watched();
        Watched(const Watched&) = delete;
        Watched& operator=(const Watched&) = delete;
        // False once a loss has come since the client was opened: libjack has freed it,
        // or frees it at the process's next open.
        bool usable() const;
        // The client's own shutdown notice came: a loss, unless one came since its open.
        void noticed();
        // Whatever its notice sets off has been done: a new open no longer waits for it.
        void told();

    private:
        friend class Opening;
        explicit Watched(std::uint64_t lossesAtOpen) : lossesAtOpen_(lossesAtOpen) {}
        const std::uint64_t lossesAtOpen_;
        bool told_ = false;  // guarded by the record's mutex
    };

    // Holds a jack_client_open (or anything that opens a JACK client: RtMidi, FluidSynth)
    // back until the monitors of a lost server have heard of it, or until deadline (half a
    // second at most), and clears what departed peers left in libjack's table of wake-ups
    // (see jack_wakeups.h), so that the open is woken. While no monitor of ours is open
    // on the server, opens take turns, from the construction to the destruction: a peer
    // that leaves while one is under way leaves an entry that another beside it could be
    // given before it is cleared; an open client of ours empties the entry at once. An
    // open that waits for its turn past deadline goes ahead.
    class Opening {
    public:
        explicit Opening(SteadyClock::time_point deadline);
        // Lets go of what is kept for the clients a freeing set off by this thread's open
        // has freed (see keepUntilFreed).
        ~Opening();
        Opening(const Opening&) = delete;
        Opening& operator=(const Opening&) = delete;
        // The losses a client this open made was opened at: after any freeing the open
        // set off, before any loss that came meanwhile (which makes the client unusable).
        std::uint64_t lossesAfter() const;
        // Records a client this open made, opened at lossesAfter.
        std::unique_ptr<Watched> watch() const;

    private:
        std::unique_lock<std::timed_mutex> turn_;
        std::uint64_t lossesBefore_ = 0;
    };

    // Keeps held, what a client of ours left to libjack may still use (its process cycle
    // runs until libjack stops it), until libjack has freed every client the process has
    // now: released once a later open's freeing (see Opening) is done.
    static void keepUntilFreed(std::shared_ptr<const void> held);

    // Called with every message libjack prints through its error function: the one it
    // prints as it frees the clients left of a lost server is a loss too.
    static void libjackSaid(const char* message);

    // The losses so far.
    static std::uint64_t losses();
};

}  // namespace zelbrin::midi
