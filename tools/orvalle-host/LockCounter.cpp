/*
 * Replaces the C library's blocking lock and wait calls with versions that count how often each
 * thread calls them and how often it had to wait, then forwards each call to the C library's own
 * function, found through dlsym with RTLD_NEXT. The counters are thread-local, so arm() resets and
 * starts counting only for the calling thread, and the getters read that same thread's values; a
 * caller arms, runs the code to measure, disarms, then reads. When a watched range is set, each
 * counted operation also asks whether that range is on the call stack and bumps the watched
 * counters as well. Condition waits count as waits but never as acquisitions.
 */
#include "tools/orvalle-host/LockCounter.h"
#include "tests/CallStackWatch.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

namespace
{
    // Set only by arm() and cleared by disarm() on the same thread; while false, each replacement
    // forwards at once without touching a counter or the call stack.
    thread_local bool armed = false;
    // All four counters are zeroed by arm() and keep their values after disarm(), so the getters
    // can be read once counting has stopped.
    thread_local std::size_t acquisitions = 0;
    thread_local std::size_t waits = 0;
    thread_local std::size_t watchedAcquisitions = 0;
    thread_local std::size_t watchedWaits = 0;

    // What the watched code locks is counted apart as well.
    CallStackWatch watched;

    // Counting pauses while CallStackWatch reports a stack walk in progress, so locks taken during
    // the walk are not counted as the measured code's own.
    bool isCounting() noexcept   { return armed && ! CallStackWatch::isWalking(); }

    // The C library's own function behind one of the replacements below, looked up on first use.
    // The look-up takes no lock of its own through these names, so it cannot recurse.
    template <typename Function>
    Function real (std::atomic<Function>& cache, const char* name) noexcept
    {
        // Acquire and release pair, so a thread that sees the cached pointer sees a fully written
        // one; two threads racing on first use both look up the same function and store the same
        // pointer.
        auto function = cache.load (std::memory_order_acquire);

        if (function == nullptr)
        {
            // RTLD_NEXT finds the next definition after this object in the search order, which is
            // the C library's function and not this file's replacement of the same name.
            function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
            cache.store (function, std::memory_order_release);
        }

        return function;
    }

    // The C library's declarations carry attributes that a function pointer type drops, so the
    // pointer types are spelt out.
    using MutexCall       = int (*) (pthread_mutex_t*);
    using MutexTimedCall  = int (*) (pthread_mutex_t*, const timespec*);
    using MutexClockCall  = int (*) (pthread_mutex_t*, clockid_t, const timespec*);
    using RwLockCall      = int (*) (pthread_rwlock_t*);
    using RwLockTimedCall = int (*) (pthread_rwlock_t*, const timespec*);
    using SpinCall        = int (*) (pthread_spinlock_t*);
    using SemaphoreCall   = int (*) (sem_t*);
    using SemaphoreTimedCall = int (*) (sem_t*, const timespec*);
    using CondCall        = int (*) (pthread_cond_t*, pthread_mutex_t*);
    using CondTimedCall   = int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*);
    using CondClockCall   = int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);

    // Each expansion is a separate lambda with its own static cache, so every call site gets one
    // atomic slot, filled on its first call; #name turns the identifier into the symbol string
    // passed to dlsym.
    #define ORVALLE_REAL(Type, name) \
        [] { static std::atomic<Type> cache { nullptr }; return real (cache, #name); }()

    // A blocking acquisition: try first, and count a wait when the lock was taken.
    template <typename TryLock, typename Lock>
    int acquire (TryLock&& tryLock, Lock&& lock) noexcept
    {
        // Disarmed, or inside a stack walk: the blocking call is made directly, with no try-lock
        // before it.
        if (! isCounting())
            return lock();

        // Asked once per acquisition and before locking, so the watched acquisition and any
        // watched wait agree about where the call came from.
        const auto fromWatchedCode = watched.isOnCallStack();
        ++acquisitions;
        if (fromWatchedCode)
            ++watchedAcquisitions;

        // The try-lock takes a free lock and returns 0, and then the blocking call is skipped. Any
        // other result (for a semaphore, -1 with errno set) means the lock was taken, so a wait is
        // counted before blocking.
        if (tryLock() == 0)
            return 0;

        ++waits;
        if (fromWatchedCode)
            ++watchedWaits;
        // The blocking call's result is returned unchanged, so callers see the same return codes
        // as from the C library.
        return lock();
    }

    // Condition-variable waits have no try form and block until signalled or timed out, so each
    // armed call counts one wait and no acquisition.
    template <typename Wait>
    int wait (Wait&& waitForIt) noexcept
    {
        if (isCounting())
        {
            ++waits;
            if (watched.isOnCallStack())
                ++watchedWaits;
        }

        return waitForIt();
    }
}

// Resets this thread's counters before setting armed, so nothing is added to stale values; other
// threads' counters are untouched.
void LockCounter::arm() noexcept
{
    acquisitions = 0;
    waits = 0;
    watchedAcquisitions = 0;
    watchedWaits = 0;
    armed = true;
}

// Each getter returns the calling thread's count; called on another thread it reads that thread's
// values.
void LockCounter::disarm() noexcept                              { armed = false; }
std::size_t LockCounter::getAcquisitionCount() noexcept          { return acquisitions; }
std::size_t LockCounter::getWaitCount() noexcept                 { return waits; }
std::size_t LockCounter::getWatchedAcquisitionCount() noexcept   { return watchedAcquisitions; }
std::size_t LockCounter::getWatchedWaitCount() noexcept          { return watchedWaits; }

// The range goes to the one watched object shared by every thread, unlike the counters, which are
// per thread.
void LockCounter::watchCallsInto (const void* begin, const void* end) noexcept
{
    watched.watch (begin, end);
}

//==============================================================================
extern "C"
{
    // Each replacement below pairs the C library's try form of the same lock with the blocking
    // form it replaces; the timed and clock forms use the plain try-lock, since taking a free lock
    // needs no deadline.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        return acquire ([=] { return ORVALLE_REAL (MutexCall, pthread_mutex_trylock) (mutex); },
                        [=] { return ORVALLE_REAL (MutexCall, pthread_mutex_lock) (mutex); });
    }

    int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until)
    {
        return acquire ([=] { return ORVALLE_REAL (MutexCall, pthread_mutex_trylock) (mutex); },
                        [=] { return ORVALLE_REAL (MutexTimedCall, pthread_mutex_timedlock) (mutex, until); });
    }

    int pthread_mutex_clocklock (pthread_mutex_t* mutex, clockid_t clock, const struct timespec* until)
    {
        return acquire ([=] { return ORVALLE_REAL (MutexCall, pthread_mutex_trylock) (mutex); },
                        [=] { return ORVALLE_REAL (MutexClockCall, pthread_mutex_clocklock) (mutex, clock, until); });
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        return acquire ([=] { return ORVALLE_REAL (RwLockCall, pthread_rwlock_tryrdlock) (lock); },
                        [=] { return ORVALLE_REAL (RwLockCall, pthread_rwlock_rdlock) (lock); });
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        return acquire ([=] { return ORVALLE_REAL (RwLockCall, pthread_rwlock_trywrlock) (lock); },
                        [=] { return ORVALLE_REAL (RwLockCall, pthread_rwlock_wrlock) (lock); });
    }

    int pthread_rwlock_timedrdlock (pthread_rwlock_t* lock, const struct timespec* until)
    {
        return acquire ([=] { return ORVALLE_REAL (RwLockCall, pthread_rwlock_tryrdlock) (lock); },
                        [=] { return ORVALLE_REAL (RwLockTimedCall, pthread_rwlock_timedrdlock) (lock, until); });
    }

    int pthread_rwlock_timedwrlock (pthread_rwlock_t* lock, const struct timespec* until)
    {
        return acquire ([=] { return ORVALLE_REAL (RwLockCall, pthread_rwlock_trywrlock) (lock); },
                        [=] { return ORVALLE_REAL (RwLockTimedCall, pthread_rwlock_timedwrlock) (lock, until); });
    }

    int pthread_spin_lock (pthread_spinlock_t* lock)
    {
        return acquire ([=] { return ORVALLE_REAL (SpinCall, pthread_spin_trylock) (lock); },
                        [=] { return ORVALLE_REAL (SpinCall, pthread_spin_lock) (lock); });
    }

    // When the count is zero, sem_trywait returns -1, which is non-zero, so a semaphore at zero
    // counts as a wait.
    int sem_wait (sem_t* semaphore)
    {
        return acquire ([=] { return ORVALLE_REAL (SemaphoreCall, sem_trywait) (semaphore); },
                        [=] { return ORVALLE_REAL (SemaphoreCall, sem_wait) (semaphore); });
    }

    int sem_timedwait (sem_t* semaphore, const struct timespec* until)
    {
        return acquire ([=] { return ORVALLE_REAL (SemaphoreCall, sem_trywait) (semaphore); },
                        [=] { return ORVALLE_REAL (SemaphoreTimedCall, sem_timedwait) (semaphore, until); });
    }

    // Condition waits go through wait() rather than acquire(), since there is no try form to test
    // first.
    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        return wait ([=] { return ORVALLE_REAL (CondCall, pthread_cond_wait) (condition, mutex); });
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
    {
        return wait ([=] { return ORVALLE_REAL (CondTimedCall, pthread_cond_timedwait) (condition, mutex, until); });
    }

    int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                                const struct timespec* until)
    {
        return wait ([=] { return ORVALLE_REAL (CondClockCall, pthread_cond_clockwait) (condition, mutex, clock, until); });
    }
}
