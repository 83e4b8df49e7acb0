#include "tests/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Plain thread-locals with constant initialisation: reading them inside operator new needs no
    // allocation and no thread-local constructor.
    thread_local bool armed = false;
    thread_local std::size_t allocations = 0;
    thread_local std::size_t releases = 0;

    void* allocate (std::size_t size) noexcept
    {
        if (armed)
            ++allocations;

        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        if (armed)
            ++allocations;

        auto align = static_cast<std::size_t> (alignment);

        if (align < sizeof (void*))
            align = sizeof (void*);

        void* result = nullptr;

        if (posix_memalign (&result, align, size == 0 ? 1 : size) != 0)
            return nullptr;

        return result;
    }

    void release (void* pointer) noexcept
    {
        if (pointer == nullptr)
            return;

        if (armed)
            ++releases;

        std::free (pointer);
    }

    void* allocateOrThrow (std::size_t size)
    {
        if (auto* result = allocate (size))
            return result;

        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        if (auto* result = allocateAligned (size, alignment))
            return result;

        throw std::bad_alloc();
    }
}

void AllocationCounter::arm() noexcept
{
    allocations = 0;
    releases = 0;
    armed = true;
}

void AllocationCounter::disarm() noexcept                   { armed = false; }
bool AllocationCounter::isArmed() noexcept                  { return armed; }
std::size_t AllocationCounter::getAllocationCount() noexcept { return allocations; }
std::size_t AllocationCounter::getReleaseCount() noexcept   { return releases; }

//==============================================================================
void* operator new (std::size_t size)                                    { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                  { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept    { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept  { return allocate (size); }

void* operator new (std::size_t size, std::align_val_t alignment)        { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment)      { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept    { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept  { return allocateAligned (size, alignment); }

void operator delete (void* pointer) noexcept                                   { release (pointer); }
void operator delete[] (void* pointer) noexcept                                 { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept                      { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept                    { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept            { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept          { release (pointer); }

void operator delete (void* pointer, std::align_val_t) noexcept                              { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept                            { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept                 { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept               { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept       { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept     { release (pointer); }
