#pragma once

#include <cstddef>

// Counts the heap allocations made through operator new on the calling thread while a
// ScopedCount is alive. The test executable replaces the global operator new for this.
namespace AllocationCounter
{
    struct ScopedCount
    {
        ScopedCount();
        ~ScopedCount();

        size_t allocations() const;
    };
}
