/*
 * Wraps chmod and fchmod under the linker's --wrap names: while refusing is set, each call is
 * counted and fails with -1 and EPERM instead of reaching the real one. Construction zeroes the
 * count and then refuses; destruction stops refusing but keeps the count for refusals().
 */
#include "tests/RefusedModeChanges.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>

namespace
{
    std::atomic<bool> refusing { false };
    std::atomic<int> refused { 0 };

    bool refuse()
    {
        if (! refusing)
            return false;

        ++refused;
        errno = EPERM;
        return true;
    }
}

extern "C" int __real_chmod (const char* path, mode_t mode);
extern "C" int __real_fchmod (int descriptor, mode_t mode);

extern "C" int __wrap_chmod (const char* path, mode_t mode)
{
    return refuse() ? -1 : __real_chmod (path, mode);
}

extern "C" int __wrap_fchmod (int descriptor, mode_t mode)
{
    return refuse() ? -1 : __real_fchmod (descriptor, mode);
}

RefusedModeChanges::RefusedModeChanges()
{
    refused = 0;
    refusing = true;
}

RefusedModeChanges::~RefusedModeChanges()
{
    refusing = false;
}

int RefusedModeChanges::refusals()
{
    return refused;
}
