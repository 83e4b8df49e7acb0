#pragma once

#include <cstddef>

// Counts the lock operations a thread performs while it is armed, by replacing the POSIX
// locking calls for the whole process (the harness exports its replacements, so a plug-in loaded
// into it calls them too; each forwards to the C library's own function):
//
// - an acquisition is every call that may block until a lock is free: pthread_mutex_lock and its
//   timed forms, the read and write locks of pthread_rwlock, pthread_spin_lock and sem_wait with
//   its timed forms;
// - a wait is an acquisition that found the lock taken (a try-lock first tells), so the thread
//   had to wait for another one, plus every wait on a condition variable, which always blocks.
//
// Locks built from atomics alone (juce::SpinLock) and try-locks never block on the kernel and are
// not counted. Other threads and disarmed stretches are never counted.
class LockCounter
{
public:
    static void arm() noexcept;
    static void disarm() noexcept;

    // Counted on this thread since the last arm().
    static std::size_t getAcquisitionCount() noexcept;
    static std::size_t getWaitCount() noexcept;

    // Acquisitions and waits made while code in [begin, end) is on the call stack (a loaded
    // plug-in's code, or one function of it), counted apart as well. Finding that out walks the
    // stack, so only what is counted while armed pays for it.
    static void watchCallsInto (const void* begin, const void* end) noexcept;
    static std::size_t getWatchedAcquisitionCount() noexcept;
    static std::size_t getWatchedWaitCount() noexcept;
};
