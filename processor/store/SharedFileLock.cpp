#include "processor/store/SharedFileLock.h"

#include "processor/store/AtomicFileWriter.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace
{
    // Opens the lock file, making it if it is not there yet; -1 when it cannot be opened or
    // something else stands in its place. The lock file is the plug-in's own: it is never
    // reached through a link (one placed there would have it create or lock a file wherever the
    // link leads), and what stands in its place is looked at before it is opened, since opening
    // a device can do something by itself. Opened for reading only, which is all a flock needs,
    // and without waiting, so a named pipe that takes its place meanwhile never holds the caller.
    int openLockFile (const juce::File& lockFile)
    {
        if (lockFile == juce::File())
            return -1;

        const auto path = lockFile.getFullPathName().toStdString();
        const auto flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
        struct stat before {};
        auto lookedAt = ::lstat (path.c_str(), &before) == 0;
        auto descriptor = -1;

        if (lookedAt)
        {
            if (! S_ISREG (before.st_mode))
                return -1;

            descriptor = ::open (path.c_str(), flags);
        }
        else if (errno == ENOENT)
        {
            // Made only where nothing is; where another writer made it meanwhile, that one is
            // opened, once it is known to be a regular file.
            descriptor = ::open (path.c_str(), flags | O_CREAT | O_EXCL, 0644);

            if (descriptor < 0 && errno == EEXIST)
            {
                lookedAt = ::lstat (path.c_str(), &before) == 0;

                if (lookedAt && S_ISREG (before.st_mode))
                    descriptor = ::open (path.c_str(), flags);
            }
        }

        // Still the regular file that was looked at: nothing took its place in between.
        struct stat opened {};

        if (descriptor >= 0 && (::fstat (descriptor, &opened) != 0 || ! S_ISREG (opened.st_mode)
                                 || (lookedAt && (opened.st_ino != before.st_ino || opened.st_dev != before.st_dev))))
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
