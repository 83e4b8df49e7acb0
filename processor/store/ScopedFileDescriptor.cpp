/*
 * Closes an owned POSIX descriptor at most once: close and reset leave it at -1, so the
 * destructor's later close does nothing.
 */
#include "processor/store/ScopedFileDescriptor.h"

#include <unistd.h>

ScopedFileDescriptor::ScopedFileDescriptor (int descriptorToOwn) noexcept
    : descriptor (descriptorToOwn)
{
}

ScopedFileDescriptor::~ScopedFileDescriptor()
{
    close();
}

bool ScopedFileDescriptor::close() noexcept
{
    const auto closed = descriptor >= 0 && ::close (descriptor) == 0;
    // Cleared even after a failed close, so no later call closes a number the system may since
    // have reused.
    descriptor = -1;
    return closed;
}

void ScopedFileDescriptor::reset (int descriptorToOwn) noexcept
{
    close();
    descriptor = descriptorToOwn;
}
