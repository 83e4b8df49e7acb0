#include "tests/TestMessageLoop.h"

#include "tools/HostMessageLoop.h"

#include <atomic>
#include <memory>

// The test program is linked with --wrap for JUCE's two ways of scheduling a call for later (see
// tests/CMakeLists.txt): every call to them outside JUCE's own event code lands in the wrappers
// below, which count the call and hand it on to JUCE's function.
void realCallAfterDelay (int milliseconds, std::function<void()> call)
    asm ("__real__ZN4juce5Timer14callAfterDelayEiSt8functionIFvvEE");
bool realCallAsync (std::function<void()> call)
    asm ("__real__ZN4juce14MessageManager9callAsyncESt8functionIFvvEE");

namespace
{
    std::atomic<int> pendingCalls { 0 };

    // The call, counted as pending until it has run.
    std::function<void()> counted (std::function<void()> call)
    {
        ++pendingCalls;

        return [call = std::move (call)]
        {
            call();
            --pendingCalls;
        };
    }

    juce::uint32 millisecondsSince (juce::uint32 start)
    {
        return juce::Time::getMillisecondCounter() - start;
    }

    void runLoopBriefly()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Runs the loop until a message posted now has been dispatched: everything posted before it
    // has been, too (the queue is dispatched in the order it was posted). False if that has not
    // happened within the limit; the message then stays pending.
    bool dispatchWhatIsPosted (int limitMilliseconds)
    {
        const auto start = juce::Time::getMillisecondCounter();
        auto dispatched = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([dispatched] { *dispatched = true; });

        while (! *dispatched)
        {
            if (millisecondsSince (start) >= (juce::uint32) limitMilliseconds)
                return false;

            runLoopBriefly();
        }

        return true;
    }
}

void wrappedCallAfterDelay (int milliseconds, std::function<void()> call)
    asm ("__wrap__ZN4juce5Timer14callAfterDelayEiSt8functionIFvvEE");
bool wrappedCallAsync (std::function<void()> call)
    asm ("__wrap__ZN4juce14MessageManager9callAsyncESt8functionIFvvEE");

void wrappedCallAfterDelay (int milliseconds, std::function<void()> call)
{
    realCallAfterDelay (milliseconds, counted (std::move (call)));
}

bool wrappedCallAsync (std::function<void()> call)
{
    if (realCallAsync (counted (std::move (call))))
        return true;

    --pendingCalls;   // never posted, so it will never run
    return false;
}

//==============================================================================
void TestMessageLoop::runFor (int milliseconds)
{
    // JUCE's timer queue runs what falls due in the order of what is left of each delay, so a
    // delayed call made now with this delay runs after every delayed call and timer tick due
    // within it. A message that call posts is dispatched after whatever those posted.
    auto done = std::make_shared<bool> (false);
    const auto start = juce::Time::getMillisecondCounter();

    juce::Timer::callAfterDelay (milliseconds, [done]
    {
        juce::MessageManager::callAsync ([done] { *done = true; });
    });

    while (! *done || millisecondsSince (start) < (juce::uint32) juce::jmax (0, milliseconds))
        runLoopBriefly();
}

bool TestMessageLoop::runUntil (const std::function<bool()>& condition, int limitMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (! condition())
    {
        if (millisecondsSince (start) >= (juce::uint32) limitMilliseconds)
            return false;

        runLoopBriefly();
    }

    return true;
}

bool TestMessageLoop::dispatchPosted (int limitMilliseconds)
{
    return dispatchWhatIsPosted (limitMilliseconds);
}

bool TestMessageLoop::settle (int limitMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        if (! dispatchWhatIsPosted (limitMilliseconds))
            return false;

        if (pendingCalls == 0)
        {
            // Dispatch what those calls may have posted on JUCE's own account (repaints, async
            // updates), until nothing is left in the queue.
            for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}

            if (pendingCalls == 0)
                return true;
        }

        if (millisecondsSince (start) >= (juce::uint32) limitMilliseconds)
            return false;

        runLoopBriefly();
    }
}

int TestMessageLoop::getNumPendingCalls() noexcept
{
    return pendingCalls;
}

void TestMessageLoop::SettleAfterEachTest::OnTestEnd (const testing::TestInfo&)
{
    if (! settle())
        ADD_FAILURE() << getNumPendingCalls() << " delayed or posted calls were still pending "
                      << defaultLimitMilliseconds / 1000 << " s after the test ended";
}
