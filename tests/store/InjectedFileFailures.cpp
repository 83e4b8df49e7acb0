/*
 * Makes chosen file-system calls fail in the program under test by standing in for them at link
 * time. The constructor sets which kinds of failure are on, and each `__wrap_` function checks
 * that mask or the single call observer before calling through its `__real_` name. The observer is
 * set by `observeCalls` and seen only on the thread that set it. The shared state is the failure
 * mask, the refusal count and the latched lost connection. Renames combine all three mechanisms,
 * in a fixed order.
 */
#include "tests/store/InjectedFileFailures.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
    // The `Kind` bits now on; 0 lets every call through.
    std::atomic<int> failing { 0 };
    // Counts the calls `refuse` failed, for `refusals()`. It is reset only by the next
    // constructor, so the count stays readable after the destructor.
    std::atomic<int> refused { 0 };
    // Latched once a rename under `connectionLostAfterASetAside` has moved a file to a ".old"
    // name. From then on every rename fails, until a new instance resets it.
    std::atomic<bool> connectionLost { false };

    // Fails a call only when its kind is on: it sets errno and counts the refusal. The caller then
    // returns -1 (or null) without making the real call.
    bool refuse (int kind, int error)
    {
        if ((failing & kind) == 0)
            return false;

        ++refused;
        errno = error;
        return true;
    }

    // The observer of single calls and the thread whose calls it sees.
    std::mutex observerMutex;
    // Checked without the mutex, so the wrappers pay nothing while no observer is set.
    std::atomic<bool> observing { false };
    std::thread::id observedThread;
    InjectedFileFailures::CallObserver observer;

    // 0, or the error the observer fails the call with.
    int observe (InjectedFileFailures::Call call, const char* path, const char* to)
    {
        if (! observing)
            return 0;

        InjectedFileFailures::CallObserver current;

        {
            const std::lock_guard<std::mutex> lock (observerMutex);

            // Calls from any other thread pass through untouched.
            if (! observer || std::this_thread::get_id() != observedThread)
                return 0;

            // The observer is copied and called outside the lock. An observer that itself renames
            // or lists files re-enters `observe` without blocking on this non-recursive mutex.
            current = observer;
        }

        return current (call, path, to);
    }

    bool isThere (const char* path)
    {
        struct stat info {};
        return ::lstat (path, &info) == 0;
    }
}

// With the linker's `--wrap` option, these names reach the system's own calls while the program's
// calls reach the `__wrap_` functions.
extern "C" int __real_chmod (const char* path, mode_t mode);
extern "C" int __real_fchmod (int descriptor, mode_t mode);
extern "C" int __real_rename (const char* from, const char* to);
extern "C" int __real_fsync (int descriptor);
extern "C" DIR* __real_opendir (const char* name);
extern "C" int __real_unlink (const char* path);
extern "C" int __real_flock (int descriptor, int operation);
extern "C" int __real_closedir (DIR* listing);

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
    // The observer goes first, so a step-by-step test can fail or stop a rename before any other
    // injected failure applies.
    if (const auto error = observe (InjectedFileFailures::Call::rename, from, to))
    {
        errno = error;
        return -1;
    }

    // Killed before the real rename, so the new file never reaches its name.
    if ((failing & InjectedFileFailures::killedAtRename) != 0)
        ::raise (SIGKILL);

    if (connectionLost && refuse (InjectedFileFailures::connectionLostAfterASetAside, ENOTCONN))
        return -1;

    // Under `connectionLostAfterASetAside`, renames onto an existing name are refused with EPERM
    // too, before the connection drops.
    if (isThere (to) && (refuse (InjectedFileFailures::renamesOntoExistingNames, EPERM)
                          || refuse (InjectedFileFailures::connectionLostAfterASetAside, EPERM)))
        return -1;

    const auto result = __real_rename (from, to);
    const auto length = std::strlen (to);

    // `length > 4` keeps `to + length - 4` inside the string. Example: renaming to
    // "/p/.c.orp.1.old" ends in ".old" and latches the lost connection.
    if (result == 0 && (failing & InjectedFileFailures::connectionLostAfterASetAside) != 0
         && length > 4 && std::strcmp (to + length - 4, ".old") == 0)
        connectionLost = true;

    return result;
}

extern "C" int __wrap_fsync (int descriptor)
{
    return refuse (InjectedFileFailures::syncs, EIO) ? -1 : __real_fsync (descriptor);
}

extern "C" int __wrap_unlink (const char* path)
{
    if (const auto error = observe (InjectedFileFailures::Call::removal, path, nullptr))
    {
        errno = error;
        return -1;
    }

    return __real_unlink (path);
}

extern "C" int __wrap_flock (int descriptor, int operation)
{
    if (const auto error = observe (InjectedFileFailures::Call::lock, nullptr, nullptr))
    {
        errno = error;
        return -1;
    }

    return __real_flock (descriptor, operation);
}

extern "C" int __wrap_closedir (DIR* listing)
{
    // Closes first and ignores what the observer returns, so an end of listing never fails.
    const auto result = __real_closedir (listing);
    observe (InjectedFileFailures::Call::endOfListing, nullptr, nullptr);
    return result;
}

extern "C" DIR* __wrap_opendir (const char* name)
{
    if (const auto error = observe (InjectedFileFailures::Call::listing, name, nullptr))
    {
        errno = error;
        return nullptr;
    }

    return __real_opendir (name);
}

void InjectedFileFailures::observeCalls (CallObserver newObserver)
{
    const std::lock_guard<std::mutex> lock (observerMutex);
    observer = std::move (newObserver);
    // Records the calling thread; only its calls are observed.
    observedThread = std::this_thread::get_id();
    observing = static_cast<bool> (observer);
}

InjectedFileFailures::InjectedFileFailures (int kinds)
{
    // The counters are reset before the mask is set, so no wrapper sees the new kinds with the
    // state of an earlier instance.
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
