#include "processor/store/SharedFileLock.h"

#include "processor/store/AtomicFileWriter.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    enum class Opening
    {
        opened,
        noLockHere,   // nothing to lock: no name, something else in its place, no access
        tryAgain      // an error that may pass (an I/O error, a mount that is dropping)
    };

    // Errors that say no lock file can be made or opened here, however long one waits: a
    // read-only folder, no permission, no room, no folder.
    bool meansNoLockHere (int error)
    {
        return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT
            || error == ENAMETOOLONG || error == ELOOP || error == EMLINK || error == ENOENT || error == ENOTDIR;
    }

    // Opens the lock file, making it if it is not there yet; -1 when it cannot be opened or
    // something else stands in its place. The lock file is the plug-in's own: it is never
    // reached through a link (one placed there would have it create or lock a file wherever the
    // link leads), and what stands in its place is looked at before it is opened, since opening
    // a device can do something by itself. Opened for reading only, which is all a flock needs,
    // and without waiting, so a named pipe that takes its place meanwhile never holds the caller.
    int openLockFile (const juce::File& lockFile, Opening& opening)
    {
        opening = Opening::noLockHere;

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

                if (lookedAt && ! S_ISREG (before.st_mode))
                    return -1;

                if (lookedAt)
                    descriptor = ::open (path.c_str(), flags);
            }
        }

        if (descriptor < 0)
        {
            if (! meansNoLockHere (errno))
                opening = Opening::tryAgain;

            return -1;
        }

        // Still the regular file that was looked at: nothing took its place in between.
        struct stat opened {};

        if (::fstat (descriptor, &opened) != 0 || ! S_ISREG (opened.st_mode)
             || (lookedAt && (opened.st_ino != before.st_ino || opened.st_dev != before.st_dev)))
        {
            ScopedFileDescriptor notALockFile (descriptor);
            return -1;
        }

        opening = Opening::opened;
        return descriptor;
    }

    // Whether the name still leads to the file open at the descriptor.
    bool stillNamedBy (const juce::File& lockFile, int descriptor)
    {
        struct stat named {}, opened {};
        return ::lstat (lockFile.getFullPathName().toRawUTF8(), &named) == 0 && ::fstat (descriptor, &opened) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    }

    // flock's errors that say this file system keeps no such locks at all.
    bool meansNoLocksOnThisFileSystem (int error)
    {
        return error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
    }
}

juce::File SharedFileLock::lockFileFor (const juce::File& sharedFile)
{
    const auto target = AtomicFileWriter::resolveLinks (sharedFile);
    return target == juce::File() ? juce::File() : target.getSiblingFile ("." + target.getFileName() + ".lock");
}

SharedFileLock::SharedFileLock (const juce::File& sharedFile)
    : descriptor (-1)
{
    const auto lockFile = lockFileFor (sharedFile);

    // Polled rather than waited for, so the wait can end: a holder stuck on a network mount
    // must not hold the host's thread for longer than a few seconds. A lock that fails with an
    // error (one a mount that is dropping gives, say) is waited for as a busy one: taking it for
    // a free one would let two writers change the file at once.
    constexpr int pollMilliseconds = 5;
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (maximumWaitMilliseconds);

    for (;;)
    {
        if (! descriptor.isOpen())
        {
            auto opening = Opening::noLockHere;
            descriptor.reset (openLockFile (lockFile, opening));

            if (opening == Opening::noLockHere)
                return;
        }

        if (descriptor.isOpen())
        {
            if (::flock (descriptor.get(), LOCK_EX | LOCK_NB) == 0)
            {
                // A lock file that its holder removed while this one waited on it locks nothing
                // any more: the next writer makes a new one under its name, and that one counts.
                if (stillNamedBy (lockFile, descriptor.get()))
                {
                    held = true;
                    lockFileHeld = lockFile;
                    return;
                }

                // Opened anew on the next round, after the usual pause, so that a look that
                // keeps failing never spins here past the limit.
                descriptor.close();
            }
            else if (meansNoLocksOnThisFileSystem (errno))
            {
                return;
            }
        }

        if (std::chrono::steady_clock::now() >= giveUpAt)
            return;

        juce::Thread::sleep (pollMilliseconds);
    }
}

void SharedFileLock::removeLockFile()
{
    if (held)
        ::unlink (lockFileHeld.getFullPathName().toRawUTF8());
}
