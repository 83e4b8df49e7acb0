#pragma once

#include <atomic>
#include <cstdint>

// Tells whether code in one address range (a loaded plug-in's code, or one function of it) is on
// the current thread's call stack, so that the allocation and lock counters can count what that
// code does apart from the rest. Asking walks the stack; whatever the walk itself allocates or
// locks happens while isWalking() is true on that thread, and the counters skip it.
class CallStackWatch
{
public:
    // Watches [begin, end); an empty range watches nothing. The first stack walk of a process
    // loads the unwinder: it is done here, so it never happens inside a counted stretch.
    void watch (const void* begin, const void* end) noexcept;

    bool isOnCallStack() const noexcept;

    static bool isWalking() noexcept;

private:
    std::atomic<std::uintptr_t> watchedBegin { 0 }, watchedEnd { 0 };
};
