#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // JUCE's own message loop step (the one its applications and its plug-in wrapper's message
    // thread run): dispatches the next event, waiting for one when asked to.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Runs the message loop for the given time as a host's own loop does, sleeping until the next
// event. (MessageManager::runDispatchLoopUntil instead wakes every millisecond to look for one,
// which alone costs about 2 % of a core and would be counted as the window's.) Shared by the
// editor benchmark and the host harness's editor timing.
inline void runMessageLoopLikeAHostFor (int milliseconds)
{
    // Wakes the loop at the end, should nothing else.
    struct Alarm : public juce::Timer
    {
        void timerCallback() override   { stopTimer(); }
    } alarm;

    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    alarm.startTimer (juce::jmax (1, milliseconds));

    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}
