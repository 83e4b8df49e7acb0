#include "processor/SharedFileLock.h"

#include "processor/AtomicFileWriter.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace
{
    // Opens the lock file, making it if it is not there yet; -1 when it cannot be opened or is
    // no regular file. Opened for reading only, which is all a flock needs, and without waiting,
    // so a named pipe in its place never holds the caller.
    int openLockFile (const juce::File& lockFile)
    {
        if (lockFile == juce::File())
            return -1;

        const auto path = lockFile.getFullPathName().toStdString();
        const auto flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        auto descriptor = ::open (path.c_str(), flags | O_CREAT, 0644);

        // A folder that may not be written can still hold a lock file made by someone else.
        if (descriptor < 0)
            descriptor = ::open (path.c_str(), flags);

        struct stat info {};

        if (descriptor >= 0 && (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode)))
        {
            ScopedFileDescriptor notALockFile (descriptor);
            return -1;
        }

        return descriptor;
    }
}

juce::File SharedFileLock::lockFileFor (const juce::File& sharedFile)
{
    const auto target = AtomicFileWriter::resolveLinks (sharedFile);
    return target == juce::File() ? juce::File() : target.getSiblingFile ("." + target.getFileName() + ".lock");
}

SharedFileLock::SharedFileLock (const juce::File& sharedFile)
    : descriptor (openLockFile (lockFileFor (sharedFile)))
{
    if (! descriptor.isOpen())
        return;

    // Polled rather than waited for, so the wait can end: a holder stuck on a network mount
    // must not hold the host's thread for longer than a few seconds.
    constexpr int pollMilliseconds = 5;
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (maximumWaitMilliseconds);

    for (;;)
    {
        if (::flock (descriptor.get(), LOCK_EX | LOCK_NB) == 0)
        {
            held = true;
            return;
        }

        // Anything but another holder (no locks on this file system, say): unlocked at once.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;

        if (std::chrono::steady_clock::now() >= giveUpAt)
            return;

        juce::Thread::sleep (pollMilliseconds);
    }
}
