#include "tests/store/InjectedFileFailures.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace
{
    std::atomic<int> failing { 0 };
    std::atomic<int> refused { 0 };
    std::atomic<bool> connectionLost { false };

    bool refuse (int kind, int error)
    {
        if ((failing & kind) == 0)
            return false;

        ++refused;
        errno = error;
        return true;
    }

    // The folder whose next listing runs the action, by its real path; empty when none. Any
    // thread may list a folder (JUCE's own among them), so both are read and set under the mutex.
    std::mutex listingMutex;
    std::atomic<bool> listingWatched { false };
    std::string listedFolder;
    std::function<void()> duringListing;

    std::string realPathOf (const char* path)
    {
        char resolved[PATH_MAX];
        return ::realpath (path, resolved) != nullptr ? std::string (resolved) : std::string();
    }

    bool isThere (const char* path)
    {
        struct stat info {};
        return ::lstat (path, &info) == 0;
    }
}

extern "C" int __real_chmod (const char* path, mode_t mode);
extern "C" int __real_fchmod (int descriptor, mode_t mode);
extern "C" int __real_rename (const char* from, const char* to);
extern "C" int __real_fsync (int descriptor);
extern "C" DIR* __real_opendir (const char* name);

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
    if ((failing & InjectedFileFailures::killedAtRename) != 0)
        ::raise (SIGKILL);

    if (connectionLost && refuse (InjectedFileFailures::connectionLostAfterASetAside, ENOTCONN))
        return -1;

    if (isThere (to) && (refuse (InjectedFileFailures::renamesOntoExistingNames, EPERM)
                          || refuse (InjectedFileFailures::connectionLostAfterASetAside, EPERM)))
        return -1;

    const auto result = __real_rename (from, to);
    const auto length = std::strlen (to);

    if (result == 0 && (failing & InjectedFileFailures::connectionLostAfterASetAside) != 0
         && length > 4 && std::strcmp (to + length - 4, ".old") == 0)
        connectionLost = true;

    return result;
}

extern "C" int __wrap_fsync (int descriptor)
{
    return refuse (InjectedFileFailures::syncs, EIO) ? -1 : __real_fsync (descriptor);
}

extern "C" DIR* __wrap_opendir (const char* name)
{
    if (listingWatched)
    {
        std::function<void()> action;

        {
            const std::lock_guard<std::mutex> lock (listingMutex);

            if (! listedFolder.empty() && realPathOf (name) == listedFolder)
            {
                listedFolder.clear();
                listingWatched = false;
                action = std::exchange (duringListing, nullptr);
            }
        }

        if (action)
            action();
    }

    return __real_opendir (name);
}

void InjectedFileFailures::duringNextListingOf (const std::string& folderPath, std::function<void()> action)
{
    const std::lock_guard<std::mutex> lock (listingMutex);
    listedFolder = folderPath.empty() ? std::string() : realPathOf (folderPath.c_str());
    duringListing = std::move (action);
    listingWatched = ! listedFolder.empty();
}

InjectedFileFailures::InjectedFileFailures (int kinds)
{
    refused = 0;
    connectionLost = false;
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
