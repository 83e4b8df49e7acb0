#pragma once

#include <cstddef>

// Counts heap allocations and releases made through the global operator new and delete (every
// form: plain, array, nothrow, aligned, sized) on the current thread while it is armed. Linking
// AllocationCounter.cpp into a program replaces those operators for the whole program; they
// allocate with malloc and posix_memalign as usual and count on the side. Other threads and
// disarmed stretches are never counted, so a test can arm it around the audio callback alone.
class AllocationCounter
{
public:
    // Starts counting on this thread from zero.
    static void arm() noexcept;

    // Stops counting on this thread; the counts stay readable.
    static void disarm() noexcept;

    static bool isArmed() noexcept;

    // Allocations and releases counted on this thread since the last arm().
    static std::size_t getAllocationCount() noexcept;
    static std::size_t getReleaseCount() noexcept;

    // Arms for its lifetime.
    class ScopedArm
    {
    public:
        ScopedArm() noexcept    { arm(); }
        ~ScopedArm()            { disarm(); }

        ScopedArm (const ScopedArm&) = delete;
        ScopedArm& operator= (const ScopedArm&) = delete;
    };
};
