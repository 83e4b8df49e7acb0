#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "tests/AllocationCounter.h"
#include "tests/ProcessorDriver.h"

// The audio thread never allocates in steady state: after the first block at a given size,
// processBlock performs no heap allocation and no release, whatever the mode, the switches, the
// parameter values, the cut filters, the equaliser and the controller messages do.

namespace
{
    class AllocationWatch
    {
    public:
        explicit AllocationWatch (ProcessorDriver& d) : driver (d) {}

        // Runs blocks of the given size of noise, each with the MIDI in `midi`; only blocks after
        // the first one at that size are counted. before(k) runs before block k, outside the count
        // (parameter changes, a new set of MIDI messages).
        template <typename BeforeBlock>
        void run (int numBlocks, int blockSize, BeforeBlock&& before)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);

            for (int k = 0; k < numBlocks; ++k)
            {
                before (k);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

                const bool firstAtThisSize = sizesSeen.insert (blockSize).second;

                if (firstAtThisSize)
                {
                    driver.processor.processBlock (buffer, midi);
                    continue;
                }

                AllocationCounter::arm();
                driver.processor.processBlock (buffer, midi);
                AllocationCounter::disarm();

                allocations += AllocationCounter::getAllocationCount();
                releases += AllocationCounter::getReleaseCount();
                ++countedBlocks;
            }
        }

        void run (int numBlocks, int blockSize)   { run (numBlocks, blockSize, [] (int) {}); }

        juce::MidiBuffer midi;
        size_t allocations = 0, releases = 0;
        int countedBlocks = 0;

    private:
        ProcessorDriver& driver;
        juce::Random random { 11 };
        std::set<int> sizesSeen;
    };

    void setNormalised (ProcessorDriver& driver, const juce::String& id, float normalised)
    {
        driver.processor.parameters.getParameter (id)->setValueNotifyingHost (normalised);
    }

    // Runs thousands of blocks through every mode and switch, parameter sweeps and block sizes.
    void exerciseEverything (ProcessorDriver& driver, AllocationWatch& watch)
    {
        // Every mode with every combination of the switches, the cut filters on and off.
        for (int mode = 0; mode < 3; ++mode)
        {
            driver.set ("mode", (float) mode);

            for (int switches = 0; switches < 32; ++switches)
            {
                driver.set ("freeze",     (switches & 1) != 0 ? 1.0f : 0.0f);
                driver.set ("color",      (switches & 2) != 0 ? 1.0f : 0.0f);
                driver.set ("tempo_sync", (switches & 4) != 0 ? 1.0f : 0.0f);
                driver.set ("wet_lock",   (switches & 8) != 0 ? 1.0f : 0.0f);
                driver.set ("lpFilter",   (switches & 16) != 0 ? 20000.0f : 7410.0f);
                driver.set ("sync_rate",  (float) (switches % 7));
                driver.set ("pitch",      (switches % 3) == 0 ? 100.0f : ((switches % 3) == 1 ? 0.0f : 50.0f));
                driver.setTempo (switches % 5 == 0 ? 240.0 : 120.0);

                watch.run (12, 512);

                driver.set ("bypass", 1.0f);
                watch.run (3, 512);
                driver.set ("bypass", 0.0f);
            }
        }

        // Every parameter swept at once, block by block, through its whole range; equaliser bands
        // crossing zero rebuild their coefficients, the cut filters glide and switch.
        const auto& all = driver.processor.getParameters();
        watch.run (1500, 512, [&] (int k)
        {
            for (int index = 0; index < all.size(); ++index)
            {
                auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (all[index]);

                if (parameter == nullptr || parameter->paramID == "bypass")
                    continue;

                const float phase = (float) k * 0.05f + (float) index * 0.7f;
                parameter->setValueNotifyingHost (0.5f + 0.5f * std::sin (phase));
            }

            if (k % 200 == 0)
                setNormalised (driver, "bypass", k % 400 == 0 ? 1.0f : 0.0f);
        });

        // Other block sizes, up to the prepared size and beyond it.
        driver.set ("bypass", 0.0f);

        for (int blockSize : { 1, 7, 64, 256, 512, 2048, 4096 })
            watch.run (blockSize < 64 ? 400 : 40, blockSize);
    }

    // An optimising compiler may leave out an allocation whose pointer is never used (and its
    // release with it): this makes the pointer look used.
    template <typename Pointer>
    Pointer* kept (Pointer* pointer)
    {
        asm volatile ("" : : "g" (pointer) : "memory");
        return pointer;
    }
}

TEST (RealTimeSafety, CounterSeesEveryFormOfNewOnlyWhileArmedOnThisThread)
{
    std::atomic<bool> go { false };
    std::atomic<int> allocatedElsewhere { 0 };

    std::thread other ([&]
    {
        while (! go.load())
            std::this_thread::yield();

        for (int i = 0; i < 100; ++i)
        {
            std::vector<int> elsewhere ((size_t) i + 1);
            allocatedElsewhere += (int) elsewhere.size() > 0 ? 1 : 0;
        }
    });

    AllocationCounter::arm();
    auto* single = kept (new int (3));
    auto* array = kept (new float[16]);
    auto* aligned = kept (new (std::align_val_t (64)) double);
    auto* nothrow = kept (new (std::nothrow) char[5]);
    go = true;
    other.join();
    delete single;
    delete[] array;
    ::operator delete (aligned, std::align_val_t (64));
    delete[] nothrow;
    AllocationCounter::disarm();

    EXPECT_EQ (allocatedElsewhere.load(), 100);
    EXPECT_EQ (AllocationCounter::getAllocationCount(), 4u);
    EXPECT_EQ (AllocationCounter::getReleaseCount(), 4u);

    auto* unseen = kept (new int (1));
    delete unseen;
    EXPECT_EQ (AllocationCounter::getAllocationCount(), 4u);
    EXPECT_FALSE (AllocationCounter::isArmed());

    if (AllocationCounter::countsMalloc())
    {
        AllocationCounter::arm();
        void* raw = kept (std::malloc (32));
        raw = kept (std::realloc (raw, 4096));
        std::free (raw);
        juce::HeapBlock<float> block (1024);
        kept (block.get());
        block.free();
        AllocationCounter::disarm();

        EXPECT_EQ (AllocationCounter::getAllocationCount(), 3u);
        EXPECT_EQ (AllocationCounter::getReleaseCount(), 2u);
    }
}


TEST (RealTimeSafety, ProcessBlockNeverAllocatesInSteadyState)
{
    // 44.1 kHz is also the rate the processor starts with, so its first preparation there is not a
    // change of rate.
    for (double sampleRate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (sampleRate);
        ProcessorDriver driver (sampleRate, 512);
        AllocationWatch watch (driver);

        exerciseEverything (driver, watch);

        EXPECT_GT (watch.countedBlocks, 3000);
        EXPECT_EQ (watch.allocations, 0u);
        EXPECT_EQ (watch.releases, 0u);
    }
}

TEST (RealTimeSafety, TheTailQueryNeverAllocates)
{
    // Hosts may ask for the tail on the audio thread: whatever the settings, the answer is worked
    // out without touching the heap.
    ProcessorDriver driver;
    const std::vector<std::pair<const char*, float>> changes {
        { "decay", 99.0f }, { "mode", 1.0f }, { "mode", 2.0f }, { "color", 1.0f }, { "pitch", 0.0f },
        { "size", 100.0f }, { "tempo_sync", 1.0f }, { "freeze", 1.0f },
    };

    for (const auto& [id, value] : changes)
    {
        driver.set (id, value);

        AllocationCounter::arm();
        const auto tail = driver.processor.getTailLengthSeconds();
        AllocationCounter::disarm();

        EXPECT_GE (tail, 5.0) << id;
        EXPECT_EQ (AllocationCounter::getAllocationCount(), 0u) << id;
    }
}

TEST (RealTimeSafety, ControllerMessagesNeverAllocateInSteadyState)
{
    ProcessorDriver driver (48000.0, 512);
    auto& processor = driver.processor;

    // Mappings as a mappings file can leave them: several parameters on one controller, one
    // parameter named twice, an identifier that names no parameter, and a list far longer than
    // the layout (one parameter named over and over).
    {
        const juce::ScopedLock lock (processor.midiMappingLock);
        processor.controllerToParameters[20] = { "mix", "width", "decay", "pitch", "eq_1k6" };
        processor.controllerToParameters[21] = { "freeze", "color", "not_a_parameter", "damping", "freeze" };
        processor.controllerToParameters[22] = { "mode" };
        processor.controllerToParameters[23] = std::vector<juce::String> (300, "stereo_drift");
        processor.controllerToParameters[23].push_back ("size");
    }

    AllocationWatch watch (driver);

    // Before each block, a new set of messages: every mapped controller, some twice, on several
    // channels, with controller 1 (unmapped, so it drives the mode's own parameter) between them.
    // Controller 22 steps through the modes, so the fallback reaches each of its three targets.
    const auto fillBlock = [&] (int k)
    {
        watch.midi.clear();
        int position = 0;

        const auto add = [&] (int channel, int number, int value)
        {
            watch.midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value & 127), position);
            position += 37;
        };

        add (1, 22, (k / 10) * 48);
        add (1, 20, k * 5);
        add (2, 1, k * 3);
        add (16, 21, k * 11);
        add (1, 23, k * 7);
        add (3, 20, 127 - k);
        add (1, 1, k * 13);
        add (1, 7, k);         // unmapped
    };

    watch.run (300, 512, fillBlock);
    watch.run (60, 64, fillBlock);

    // An armed learn without a target drops every controller message.
    {
        const juce::ScopedLock lock (processor.midiMappingLock);
        processor.midiLearnParameterID = {};
        processor.onMidiLearned = [] (int) {};
    }

    processor.midiLearnActive = true;
    watch.run (60, 512, fillBlock);
    EXPECT_TRUE (processor.midiLearnActive.load());
    processor.midiLearnActive = false;

    EXPECT_GT (watch.countedBlocks, 400);
    EXPECT_EQ (watch.allocations, 0u);
    EXPECT_EQ (watch.releases, 0u);

    // The messages did drive the parameters (controller 22 left the mode at "Grain").
    EXPECT_EQ (driver.get ("mode"), 2.0f);
}
