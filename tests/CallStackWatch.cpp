#include "tests/CallStackWatch.h"

#include <execinfo.h>

namespace
{
    // A plain thread-local with constant initialisation: reading it inside an allocation or a
    // lock needs no allocation and no thread-local constructor.
    thread_local bool walking = false;
}

void CallStackWatch::watch (const void* begin, const void* end) noexcept
{
    void* frames[4];
    backtrace (frames, 4);

    watchedBegin.store (reinterpret_cast<std::uintptr_t> (begin));
    watchedEnd.store (reinterpret_cast<std::uintptr_t> (end));
}

bool CallStackWatch::isOnCallStack() const noexcept
{
    const auto begin = watchedBegin.load (std::memory_order_relaxed);
    const auto end = watchedEnd.load (std::memory_order_relaxed);

    if (begin >= end)
        return false;

    walking = true;
    void* frames[128];
    const auto numFrames = backtrace (frames, 128);
    walking = false;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (frames[i]);

        if (address >= begin && address < end)
            return true;
    }

    return false;
}

bool CallStackWatch::isWalking() noexcept
{
    return walking;
}
