// The tests' message loop: it runs as far as a test means it to however busy the machine is, it
// counts the calls scheduled for later wherever they are made, and no test ends with one pending.

#include "processor/OrvalleAudioProcessor.h"
#include "tests/TestMessageLoop.h"
#include "tests/TestUserFolders.h"

#include <memory>

namespace
{
    // A message that keeps the loop busy for a while, as a loaded machine does.
    void holdUpTheLoop (int milliseconds)
    {
        juce::MessageManager::callAsync ([milliseconds] { juce::Thread::sleep (milliseconds); });
    }
}

TEST (TestMessageLoop, RunForRunsWhatFallsDueWithinItEvenWhenTheLoopIsHeldUp)
{
    auto delayed = std::make_shared<bool> (false);
    auto postedByIt = std::make_shared<bool> (false);

    holdUpTheLoop (150);
    juce::Timer::callAfterDelay (30, [delayed, postedByIt]
    {
        *delayed = true;
        juce::MessageManager::callAsync ([postedByIt] { *postedByIt = true; });
    });

    TestMessageLoop::runFor (50);
    EXPECT_TRUE (*delayed);
    EXPECT_TRUE (*postedByIt);
}

TEST (TestMessageLoop, DispatchPostedDispatchesJucesOwnMessagesTooEvenWhenTheLoopIsHeldUp)
{
    auto order = std::make_shared<juce::StringArray>();

    holdUpTheLoop (150);

    juce::TextButton button;
    button.onClick = [order] { order->add ("click"); };
    button.triggerClick();   // posted by JUCE itself, outside the count of calls
    juce::MessageManager::callAsync ([order] { order->add ("posted"); });

    EXPECT_TRUE (TestMessageLoop::dispatchPosted());
    EXPECT_EQ (*order, juce::StringArray ({ "click", "posted" }));
}

TEST (TestMessageLoop, SettleRunsEveryPendingCallAndWhatEachStarts)
{
    const auto before = TestMessageLoop::getNumPendingCalls();
    auto last = std::make_shared<bool> (false);

    juce::Timer::callAfterDelay (200, [last]
    {
        juce::MessageManager::callAsync ([last]
        {
            juce::Timer::callAfterDelay (100, [last] { *last = true; });
        });
    });

    EXPECT_EQ (TestMessageLoop::getNumPendingCalls(), before + 1);
    EXPECT_TRUE (TestMessageLoop::settle());
    EXPECT_TRUE (*last);
    EXPECT_EQ (TestMessageLoop::getNumPendingCalls(), 0);
}

TEST (TestMessageLoop, CallsMadeInsideThePlugInAreCounted)
{
    TestUserFolders::removeUserFiles();

    {
        OrvalleAudioProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        auto learned = std::make_shared<int> (-1);

        {
            const juce::ScopedLock lock (processor.midiMappingLock);
            processor.midiLearnParameterID = "decay";
            processor.onMidiLearned = [learned] (int controller) { *learned = controller; };
        }

        processor.midiLearnActive = true;

        // The controller that completes the learn posts the completion to the message thread.
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 0);

        const auto before = TestMessageLoop::getNumPendingCalls();
        processor.processBlock (buffer, midi);
        EXPECT_EQ (TestMessageLoop::getNumPendingCalls(), before + 1);

        EXPECT_TRUE (TestMessageLoop::settle());
        EXPECT_EQ (*learned, 20);
    }

    TestUserFolders::removeUserFiles();
}

TEST (TestMessageLoop, SettleGivesUpOnCallsThatNeverStopAndTheTestsSettleRunsWhatIsLeft)
{
    // A call that schedules itself again until told to stop.
    struct Chain
    {
        static void next (std::shared_ptr<bool> stop)
        {
            if (! *stop)
                juce::Timer::callAfterDelay (10, [stop] { next (stop); });
        }
    };

    auto stop = std::make_shared<bool> (false);
    Chain::next (stop);
    EXPECT_FALSE (TestMessageLoop::settle (100));
    EXPECT_GT (TestMessageLoop::getNumPendingCalls(), 0);

    // Stopped, the chain ends; the settle that follows every test waits for what a test leaves.
    *stop = true;
    auto left = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (100, [left] { *left = true; });

    TestMessageLoop::SettleAfterEachTest().OnTestEnd (*testing::UnitTest::GetInstance()->current_test_info());
    EXPECT_TRUE (*left);
    EXPECT_EQ (TestMessageLoop::getNumPendingCalls(), 0);
}
