#pragma once

#include <cstddef>

// Counts heap allocations and releases made through the global operator new and delete (every
// form: plain, array, nothrow, aligned, sized) on the current thread while it is armed. Linking
// AllocationCounter.cpp into a program replaces those operators for the whole program; they
// allocate from the C library as usual and count on the side. With glibc and no sanitizer the
// malloc family is replaced the same way, so that memory taken straight from malloc is counted
// too. Other threads and disarmed stretches are never counted, so a test can arm it around the
// audio callback alone.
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

    // Whether malloc, calloc, realloc, free and the aligned forms are counted in this build, besides
    // the C++ operators (not under a sanitizer, which brings its own allocator).
    static bool countsMalloc() noexcept;

    // A program that loads libraries can tell what one piece of code allocates from the rest:
    // allocations and releases counted while code in [begin, end) is on the call stack (a loaded
    // plug-in's code, or one function of it) are also counted apart. Finding that out walks the
    // stack, so only what is counted while armed pays for it. An empty range watches nothing.
    static void watchCallsInto (const void* begin, const void* end) noexcept;

    // Counted on this thread since the last arm() with the watched code on the call stack.
    static std::size_t getWatchedAllocationCount() noexcept;
    static std::size_t getWatchedReleaseCount() noexcept;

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
