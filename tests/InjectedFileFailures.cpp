/*
 * Makes chmod, fchmod, rename and fsync fail with a chosen errno while an InjectedFileFailures
 * object has set the matching bits, and otherwise calls the real function through the linker's
 * __real_ names. The constructor resets the shared refusal count and then sets the bits; the
 * destructor clears only the bits, so refusals() still reports the count after the object is gone.
 */
#include "tests/InjectedFileFailures.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>

namespace
{
    std::atomic<int> failing { 0 };
    std::atomic<int> refused { 0 };

    bool refuse (int kind, int error)
    {
        // A call fails only when its kind's bit is set; the count and errno change only on
        // failure, so passing calls leave errno alone.
        if ((failing & kind) == 0)
            return false;

        ++refused;
        errno = error;
        return true;
    }

    bool isThere (const char* path)
    {
        struct stat info {};
        // lstat does not follow a link, so a dangling link still counts as an existing target.
        return ::lstat (path, &info) == 0;
    }
}

extern "C" int __real_chmod (const char* path, mode_t mode);
extern "C" int __real_fchmod (int descriptor, mode_t mode);
extern "C" int __real_rename (const char* from, const char* to);
extern "C" int __real_fsync (int descriptor);

extern "C" int __wrap_chmod (const char* path, mode_t mode)
{
    return refuse (InjectedFileFailures::modeChanges, EPERM) ? -1 : __real_chmod (path, mode);
}

extern "C" int __wrap_fchmod (int descriptor, mode_t mode)
{
    return refuse (InjectedFileFailures::modeChanges, EPERM) ? -1 : __real_fchmod (descriptor, mode);
}

extern "C" int __wrap_rename (const char* from, const char* to)
{
    // The target is checked first, so a rename onto a free name always goes through and is never
    // counted.
    return isThere (to) && refuse (InjectedFileFailures::renamesOntoExistingNames, EPERM) ? -1 : __real_rename (from, to);
}

extern "C" int __wrap_fsync (int descriptor)
{
    return refuse (InjectedFileFailures::syncs, EIO) ? -1 : __real_fsync (descriptor);
}

InjectedFileFailures::InjectedFileFailures (int kinds)
{
    refused = 0;
    failing = kinds;
}

InjectedFileFailures::~InjectedFileFailures()
{
    failing = 0;
}

int InjectedFileFailures::refusals()
{
    return refused;
}
