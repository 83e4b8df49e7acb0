/*
 * Replaces the global operator new and delete, and with glibc and no sanitizer the malloc family
 * too, with thin wrappers that forward each request to the C library and count it on the calling
 * thread while that thread is armed. Every path ends in countAllocation or countRelease, which
 * read only thread-local flags and counters, so other threads and disarmed stretches add nothing.
 * A count is also added to the watched totals when the CallStackWatch finds the watched range on
 * the stack. That walk marks itself with isWalking(), so whatever it allocates is neither counted
 * nor walked again. watchCallsInto belongs before arm(), since watch() makes the first stack walk
 * outside any counted stretch.
 */
#include "tests/AllocationCounter.h"
#include "tests/CallStackWatch.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

// Where the C library allows it (glibc, no address or thread sanitizer, which bring their own
// allocator), malloc and its family are replaced as well, so that allocations made straight
// through malloc (JUCE's HeapBlock, AudioBuffer and Array storage) are counted too. The
// replacements hand every request to glibc's own allocator. Under a sanitizer only the C++
// operators are counted.
#if defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define ORVALLE_SANITIZER_ALLOCATOR 1
 #endif
#endif

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 // GCC reports the sanitizers through these macros, while Clang answers through __has_feature
 // above; either one turns malloc counting off.
 #define ORVALLE_SANITIZER_ALLOCATOR 1
#endif

#if defined (__GLIBC__) && ! defined (ORVALLE_SANITIZER_ALLOCATOR)
 // Only with this set are the malloc family replaced below and the __libc_ entry points used.
 #define ORVALLE_COUNT_MALLOC 1

// C linkage, so that the names bind to glibc's own allocator symbols.
extern "C"
{
    // These reach glibc's allocator directly, so the replacements below can forward to it without
    // calling themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}
#endif

namespace
{
    // Plain thread-locals with constant initialisation: reading them inside an allocation needs
    // no allocation and no thread-local constructor.
    thread_local bool armed = false;
    // Per thread, so counts from other threads never mix in; arm() zeroes all four.
    thread_local std::size_t allocations = 0;
    thread_local std::size_t releases = 0;
    thread_local std::size_t watchedAllocations = 0;
    thread_local std::size_t watchedReleases = 0;

    // What the watched code allocates is counted apart as well.
    CallStackWatch watched;

    // Called before the system allocator. For example, an armed thread with the watched range on
    // its stack adds one to allocations and one to watchedAllocations.
    void countAllocation() noexcept
    {
        // While isOnCallStack walks the stack, any allocation the walk makes lands here with
        // isWalking() true; returning early keeps it out of the counts and stops a nested walk.
        if (! armed || CallStackWatch::isWalking())
            return;

        ++allocations;

        // The stack is walked only for allocations that are already counted, so disarmed code
        // never pays for it.
        if (watched.isOnCallStack())
            ++watchedAllocations;
    }

    void countRelease() noexcept
    {
        if (! armed || CallStackWatch::isWalking())
            return;

        ++releases;

        if (watched.isOnCallStack())
            ++watchedReleases;
    }

   #if ORVALLE_COUNT_MALLOC
    // With malloc replaced, the C++ operators go to glibc directly, so one new is not counted a
    // second time by the replaced malloc.
    void* systemMalloc (std::size_t size) noexcept                        { return __libc_malloc (size); }
    void* systemMemalign (std::size_t align, std::size_t size) noexcept   { return __libc_memalign (align, size); }
    void systemFree (void* pointer) noexcept                              { __libc_free (pointer); }
   #else
    // Without malloc counting, the standard functions are not replaced and can be called as they
    // are.
    void* systemMalloc (std::size_t size) noexcept                        { return std::malloc (size); }

    void* systemMemalign (std::size_t align, std::size_t size) noexcept
    {
        void* result = nullptr;
        // The error code is turned into a null pointer, which the throwing forms turn into
        // std::bad_alloc.
        return posix_memalign (&result, align, size) == 0 ? result : nullptr;
    }

    void systemFree (void* pointer) noexcept                              { std::free (pointer); }
   #endif

    void* allocate (std::size_t size) noexcept
    {
        countAllocation();
        // A request for zero bytes becomes one byte, so new of size zero still gets its own
        // non-null pointer.
        return systemMalloc (size == 0 ? 1 : size);
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        countAllocation();
        auto align = static_cast<std::size_t> (alignment);

        // posix_memalign rejects alignments below the size of a pointer, so a smaller one is
        // raised: on a 64-bit build an alignment of 4 becomes 8.
        if (align < sizeof (void*))
            align = sizeof (void*);

        return systemMemalign (align, size == 0 ? 1 : size);
    }

    // Deleting null is a no-op and is not counted as a release.
    void release (void* pointer) noexcept
    {
        if (pointer == nullptr)
            return;

        countRelease();
        systemFree (pointer);
    }

    // The plain forms of new throw when the system returns null; the nothrow forms call allocate
    // directly and pass the null on.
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

// The counters are zeroed here and nowhere else, so disarm() leaves them readable until the next
// arm().
void AllocationCounter::arm() noexcept
{
    allocations = 0;
    releases = 0;
    watchedAllocations = 0;
    watchedReleases = 0;
    armed = true;
}

void AllocationCounter::disarm() noexcept                    { armed = false; }
bool AllocationCounter::isArmed() noexcept                   { return armed; }
std::size_t AllocationCounter::getAllocationCount() noexcept { return allocations; }
std::size_t AllocationCounter::getReleaseCount() noexcept    { return releases; }

// The range is stored in atomics and is shared by every thread, unlike the thread-local counters.
void AllocationCounter::watchCallsInto (const void* begin, const void* end) noexcept
{
    watched.watch (begin, end);
}

std::size_t AllocationCounter::getWatchedAllocationCount() noexcept   { return watchedAllocations; }
std::size_t AllocationCounter::getWatchedReleaseCount() noexcept      { return watchedReleases; }

// Fixed at build time by the checks at the top of the file.
bool AllocationCounter::countsMalloc() noexcept
{
   #if ORVALLE_COUNT_MALLOC
    return true;
   #else
    return false;
   #endif
}

//==============================================================================
void* operator new (std::size_t size)                                    { return allocateOrThrow (size); }
// Array, nothrow and aligned forms all take the same two paths, so each of them counts exactly
// like the plain form.
void* operator new[] (std::size_t size)                                  { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept    { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept  { return allocate (size); }

void* operator new (std::size_t size, std::align_val_t alignment)        { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment)      { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept    { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept  { return allocateAligned (size, alignment); }

// Every delete form ends in release; the size and alignment arguments are ignored because the
// system free takes neither.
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

//==============================================================================
#if ORVALLE_COUNT_MALLOC
extern "C"
{
    // Zero-size requests are passed to glibc unchanged and counted like any other.
    void* malloc (std::size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    // A realloc counts as one release when it is given a pointer and size zero, and as one
    // allocation otherwise: realloc(p, 64) and realloc(nullptr, 16) each add one allocation and no
    // release.
    void* realloc (void* pointer, std::size_t size)
    {
        if (size == 0 && pointer != nullptr)
            countRelease();
        else
            countAllocation();

        return __libc_realloc (pointer, size);
    }

    // Only a non-null pointer counts as a release, matching release above.
    void free (void* pointer)
    {
        if (pointer != nullptr)
            countRelease();

        __libc_free (pointer);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    // Forwarded to glibc's memalign and counted like memalign.
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    // A bad alignment is rejected before counting: 12 is not a power of two, and 4 is below the
    // pointer size, so either returns EINVAL with nothing counted.
    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        countAllocation();
        auto* memory = __libc_memalign (alignment, size);

        if (memory == nullptr)
            return ENOMEM;

        *result = memory;
        // The output pointer is written only when memory was obtained.
        return 0;
    }
}
#endif
