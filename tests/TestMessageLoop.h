#pragma once

#include <gtest/gtest.h>

#include <functional>

// Where the tests meet the message loop. Every delayed call (juce::Timer::callAfterDelay) and
// posted call (juce::MessageManager::callAsync) made in the test program, by the code under test
// or by a test, is counted from when it is made until it has run: the test program's link routes
// both through TestMessageLoop.cpp. With that count a test runs the loop as far as it means to,
// however fast or busy the machine, and no test ends with such a call still pending.
class TestMessageLoop
{
public:
    // How long a test waits at most for what it expects the loop to bring about: far beyond any
    // delay of the code under test, so that only a fault reaches it.
    static constexpr int defaultLimitMilliseconds = 60000;

    // Runs the loop for at least the given time and until everything falling due within it has
    // happened: the delayed calls and timer ticks due by then have run, and the messages posted
    // before the end have been dispatched. A slow or busy machine makes it last longer; it never
    // stops short of what a quick machine would have run.
    static void runFor (int milliseconds);

    // Runs the loop until the condition holds; false if it still does not after the limit.
    static bool runUntil (const std::function<bool()>& condition, int limitMilliseconds = defaultLimitMilliseconds);

    // Runs the loop until every message posted so far has been dispatched, JUCE's own too (a
    // button's click from triggerClick, a component's asynchronous update); false if they still
    // have not been after the limit. Delayed calls not yet due stay pending.
    static bool dispatchPosted (int limitMilliseconds = defaultLimitMilliseconds);

    // Runs the loop until no delayed or posted call is pending and every message posted so far
    // has been dispatched; false if calls are still pending after the limit.
    static bool settle (int limitMilliseconds = defaultLimitMilliseconds);

    // Delayed and posted calls made and not yet run.
    static int getNumPendingCalls() noexcept;

    // Settles the loop after each test, once the test's own objects are gone, and fails the test
    // when calls it started are still pending then.
    class SettleAfterEachTest : public testing::EmptyTestEventListener
    {
    public:
        void OnTestEnd (const testing::TestInfo&) override;
    };
};
