#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "tests/ProcessorDriver.h"

// The processor's block step around the engine, through its public interface: parameters set as a
// host sets them, audio through processBlock.

namespace
{
    using Signal = ProcessorDriver::Signal;

    constexpr double rate = 48000.0;
    constexpr int block = 512;

    // The engine's mix ramp glides over 20 ms and steps once per channel pass, so in stereo it has
    // settled after 10 ms; the width ramp steps once per frame and settles after 20 ms.
    constexpr size_t settled = 2048;

    // No cut filter active: the engine blends dry and wet itself and nothing runs after it.
    void noCutFilters (ProcessorDriver& driver)
    {
        driver.set ("hpFilter", 20.0f);
        driver.set ("lpFilter", 20000.0f);
    }

    bool identical (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = from; i < a.size(); ++i)
            if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
                return false;

        return true;
    }

    bool identical (const Signal& a, const Signal& b, size_t from = 0)
    {
        return identical (a.left, b.left, from) && identical (a.right, b.right, from);
    }

    double energy (const std::vector<float>& samples, size_t from, size_t to)
    {
        double sum = 0.0;

        for (size_t i = from; i < to && i < samples.size(); ++i)
            sum += (double) samples[i] * samples[i];

        return sum;
    }

    float peakOf (const std::vector<float>& samples, size_t from, size_t to)
    {
        float peak = 0.0f;

        for (size_t i = from; i < to; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        return peak;
    }

    size_t firstNonZero (const std::vector<float>& samples, size_t from)
    {
        for (size_t i = from; i < samples.size(); ++i)
            if (samples[i] != 0.0f)
                return i;

        return samples.size();
    }

    Signal impulseAt (size_t numSamples, size_t position)
    {
        Signal signal (numSamples);
        signal.left[position] = 0.5f;
        signal.right[position] = 0.5f;
        return signal;
    }
}

//==============================================================================
TEST (ProcessBlock, PreparationKeepsTailOnSameSettingsClearsEngineOnNewSizeResetsEqualiserOnNewRate)
{
    auto makeDriver = []
    {
        auto driver = std::make_unique<ProcessorDriver> (rate, block);
        noCutFilters (*driver);
        driver->set ("eq_100", 6.0f);
        driver->set ("eq_4k", -6.0f);
        return driver;
    };

    auto reference = makeDriver();
    auto noisy = ProcessorDriver::noise (24000);
    reference->process (noisy);

    struct Case { const char* name; double newRate; int newBlock; };

    for (const auto& c : { Case { "same rate and size", rate, block },
                           Case { "new block size", rate, 256 },
                           Case { "new rate", 44100.0, block } })
    {
        SCOPED_TRACE (c.name);

        auto driver = makeDriver();
        auto input = ProcessorDriver::noise (24000);
        driver->process (input);

        driver->processor.prepareToPlay (c.newRate, c.newBlock);

        auto tail = ProcessorDriver::silence (9600);
        driver->process (tail, c.newBlock);

        if (c.newRate == rate && c.newBlock == block)
        {
            // Nothing was prepared again: the tail goes on exactly as if there had been no call.
            auto uninterrupted = ProcessorDriver::silence (9600);
            auto twin = makeDriver();
            auto twinInput = ProcessorDriver::noise (24000);
            twin->process (twinInput);
            twin->process (uninterrupted);
            EXPECT_TRUE (identical (tail, uninterrupted));
            EXPECT_GT (energy (tail.left, 4800, 9600), 1.0);
        }
        else if (c.newRate == rate)
        {
            // The engine starts from silence, but the equaliser still rings from before.
            EXPECT_NE (tail.left[0], 0.0f);
            EXPECT_LT (energy (tail.left, 4800, 9600), 1.0e-12);
        }
        else
        {
            // A new rate also clears the equaliser: silence in, exact silence out.
            EXPECT_EQ (energy (tail.left, 0, tail.size()) + energy (tail.right, 0, tail.size()), 0.0);
        }
    }
}

TEST (ProcessBlock, PreparationWithImpossibleRateOrBlockSizeChangesNothing)
{
    ProcessorDriver driver (rate, block), twin (rate, block);

    auto input = ProcessorDriver::noise (12000);
    auto twinInput = input;
    driver.process (input);
    twin.process (twinInput);

    driver.processor.prepareToPlay (0.0, block);
    driver.processor.prepareToPlay (-48000.0, block);
    driver.processor.prepareToPlay (0.5, block);
    driver.processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), block);
    driver.processor.prepareToPlay (std::numeric_limits<double>::infinity(), block);
    driver.processor.prepareToPlay (rate, 0);
    driver.processor.prepareToPlay (rate, -512);
    driver.processor.prepareToPlay (44100.0, -1);

    auto more = ProcessorDriver::noise (12000, 0.5f, 7);
    auto twinMore = more;
    driver.process (more);
    twin.process (twinMore);

    EXPECT_TRUE (identical (more, twinMore));
}

//==============================================================================
TEST (ProcessBlock, MixZeroWithoutCutFilterReturnsTheInputOnceTheRampHasSettled)
{
    ProcessorDriver driver (rate, block);
    noCutFilters (driver);
    driver.set ("mix", 0.0f);

    const auto input = ProcessorDriver::noise (24000);
    auto output = input;
    driver.process (output);

    EXPECT_FALSE (identical (input, output));   // the ramp starts from the preparation value
    EXPECT_TRUE (identical (input, output, settled));
}

TEST (ProcessBlock, WetLockIsFullyWetWhateverTheMix)
{
    auto render = [] (float wetLock, float mix)
    {
        ProcessorDriver driver (rate, block);
        noCutFilters (driver);
        driver.set ("wet_lock", wetLock);
        driver.set ("mix", mix);
        auto signal = ProcessorDriver::noise (24000);
        driver.process (signal);
        return signal;
    };

    const auto reference = render (0.0f, 100.0f);

    EXPECT_TRUE (identical (render (1.0f, 0.0f), reference));
    EXPECT_TRUE (identical (render (1.0f, 26.0f), reference));
    EXPECT_TRUE (identical (render (1.0f, 100.0f), reference));
    EXPECT_FALSE (identical (render (0.0f, 50.0f), reference, settled));
}

TEST (ProcessBlock, WithACutFilterTheEngineRunsWetAndTheDryBlendFollowsTheFilters)
{
    for (const char* filter : { "lpFilter", "hpFilter" })
    {
        SCOPED_TRACE (filter);

        auto render = [filter] (float wetLock, float mix)
        {
            ProcessorDriver driver (rate, block);
            noCutFilters (driver);
            driver.set (filter, std::strcmp (filter, "lpFilter") == 0 ? 3000.0f : 400.0f);
            driver.set ("eq_630", 5.0f);
            driver.set ("wet_lock", wetLock);
            driver.set ("mix", mix);
            auto signal = ProcessorDriver::noise (12000);
            driver.process (signal);
            return signal;
        };

        const auto dry = ProcessorDriver::noise (12000);
        const auto filteredWet = render (1.0f, 26.0f);
        const auto blended = render (0.0f, 40.0f);

        // Every sample, the ramp included: the engine was fully wet from the first block on.
        const float m = 40.0f / 100.0f;

        for (size_t i = 0; i < dry.size(); ++i)
        {
            ASSERT_EQ (blended.left[i], (1.0f - m) * dry.left[i] + m * filteredWet.left[i]) << i;
            ASSERT_EQ (blended.right[i], (1.0f - m) * dry.right[i] + m * filteredWet.right[i]) << i;
        }
    }
}

//==============================================================================
TEST (ProcessBlock, SoftClipBendsOnlySamplesBeyondFullScale)
{
    struct Case { float in, expected; };

    for (const auto& c : { Case { 1.5f, std::tanh (1.5f) }, Case { -1.5f, std::tanh (-1.5f) },
                           Case { 0.9f, 0.9f }, Case { 1.0f, 1.0f }, Case { 4.0f, std::tanh (4.0f) } })
    {
        SCOPED_TRACE (c.in);

        ProcessorDriver driver (rate, block);
        noCutFilters (driver);
        driver.set ("mix", 0.0f);

        auto signal = ProcessorDriver::constant (8192, c.in, c.in);
        driver.process (signal);

        for (size_t i = settled; i < signal.size(); ++i)
        {
            ASSERT_EQ (signal.left[i], c.expected) << i;
            ASSERT_EQ (signal.right[i], c.expected) << i;
        }
    }
}

TEST (ProcessBlock, ModeOrColorChangeFadesTheWholeOutputInOver30msOnBothChannelsAlike)
{
    struct Case { const char* parameter; float value; };

    for (const auto& c : { Case { "mode", 1.0f }, Case { "mode", 2.0f }, Case { "color", 1.0f } })
    {
        SCOPED_TRACE (c.parameter);

        ProcessorDriver driver (rate, block);
        noCutFilters (driver);
        driver.set ("mix", 0.0f);

        auto before = ProcessorDriver::constant (4096, 0.5f, 0.5f);
        driver.process (before);
        ASSERT_EQ (before.left.back(), 0.5f);

        driver.set (c.parameter, c.value);

        auto after = ProcessorDriver::constant (4096, 0.5f, 0.5f);
        driver.process (after);

        constexpr int fadeLength = (int) (0.03 * rate);
        EXPECT_EQ (after.left[0], 0.0f);

        for (int j = 0; j < (int) after.size(); ++j)
        {
            const auto i = (size_t) j;
            ASSERT_EQ (after.left[i], after.right[i]) << j;

            if (j < fadeLength)
            {
                const float gain = 0.5f + 0.5f * std::cos (juce::MathConstants<float>::pi * (float) (fadeLength - j) / (float) fadeLength);
                ASSERT_EQ (after.left[i], 0.5f * gain) << j;
            }
            else
            {
                ASSERT_EQ (after.left[i], 0.5f) << j;
            }
        }
    }
}

//==============================================================================
TEST (ProcessBlock, BypassLeavesAudioUntouchedAndTheTailResumesExactlyWhereItStopped)
{
    auto makeDriver = []
    {
        auto driver = std::make_unique<ProcessorDriver> (rate, block);
        noCutFilters (*driver);
        driver->set ("inputGain", 6.0f);
        return driver;
    };

    auto bypassed = makeDriver();
    auto reference = makeDriver();

    auto first = ProcessorDriver::noise (block * 20, 0.5f, 1);
    auto referenceFirst = first;
    bypassed->process (first);
    reference->process (referenceFirst);

    bypassed->set ("bypass", 1.0f);
    const auto during = ProcessorDriver::noise (block * 10, 0.5f, 2);
    auto duringOut = during;
    bypassed->process (duringOut);

    EXPECT_TRUE (identical (duringOut, during));
    // The meters read the untrimmed input while bypassed.
    EXPECT_EQ (bypassed->processor.inputPeakLevels[0].load(),
               peakOf (during.left, during.size() - (size_t) block, during.size()));

    bypassed->set ("bypass", 0.0f);

    auto second = ProcessorDriver::noise (block * 20, 0.5f, 3);
    auto referenceSecond = second;
    bypassed->process (second);
    reference->process (referenceSecond);

    EXPECT_TRUE (identical (second, referenceSecond));
}

//==============================================================================
TEST (ProcessBlock, TempoSyncedPreDelayFollowsTheHostTempo)
{
    constexpr size_t impulse = 9600;   // after every ramp has settled

    auto render = [] (std::initializer_list<std::pair<const char*, float>> settings, double bpm = 120.0)
    {
        ProcessorDriver driver (rate, block);
        noCutFilters (driver);
        driver.set ("wet_lock", 1.0f);
        driver.setTempo (bpm);

        for (const auto& [id, value] : settings)
            driver.set (id, value);

        auto signal = impulseAt (48000, impulse);
        driver.process (signal);
        return signal;
    };

    // "1/16" at 120 bpm is 31.25 ms, 1500 samples; without pre-delay the line still delays by one.
    const auto plain = render ({ { "predelay", 0.0f } });
    const auto sixteenth = render ({ { "tempo_sync", 1.0f }, { "sync_rate", 0.0f } });
    EXPECT_EQ (firstNonZero (sixteenth.left, impulse) - firstNonZero (plain.left, impulse), 1499u);

    // "1 Bar", "2 Bars" and "4 Bars" at 120 bpm are all held at the 500 ms of "predelay" 100.
    const auto longest = render ({ { "predelay", 100.0f } });

    for (float syncRate : { 4.0f, 5.0f, 6.0f })
        EXPECT_TRUE (identical (render ({ { "tempo_sync", 1.0f }, { "sync_rate", syncRate } }), longest)) << syncRate;

    // A host without a tempo counts as 120 bpm.
    EXPECT_TRUE (identical (render ({ { "tempo_sync", 1.0f }, { "sync_rate", 0.0f } }, -1.0), sixteenth));
}

TEST (ProcessBlock, ColorForcesTheTempoSyncOfThePreDelay)
{
    auto render = [] (float color, float predelay)
    {
        ProcessorDriver driver (rate, block);
        noCutFilters (driver);
        driver.set ("color", color);
        driver.set ("tempo_sync", 0.0f);
        driver.set ("sync_rate", 0.0f);
        driver.set ("predelay", predelay);
        auto signal = ProcessorDriver::noise (72000);
        driver.process (signal);
        return signal;
    };

    EXPECT_TRUE (identical (render (1.0f, 0.0f), render (1.0f, 100.0f)));
    EXPECT_FALSE (identical (render (0.0f, 0.0f), render (0.0f, 100.0f)));
}

//==============================================================================
TEST (ProcessBlock, ShimmerIsSilentAroundTheCentreOfPitch)
{
    auto render = [] (float pitch)
    {
        ProcessorDriver driver (rate, block);
        driver.set ("pitch", pitch);
        driver.set ("decay", 90.0f);
        auto signal = ProcessorDriver::noise (48000);
        driver.process (signal);
        return signal;
    };

    const auto centre = render (50.0f);

    for (float pitch : { 40.0f, 45.0f, 55.0f, 60.0f })
        EXPECT_TRUE (identical (render (pitch), centre)) << pitch;

    for (float pitch : { 0.0f, 75.0f, 100.0f })
        EXPECT_FALSE (identical (render (pitch), centre)) << pitch;
}

TEST (ProcessBlock, WidthZeroGivesIdenticalChannels)
{
    ProcessorDriver driver (rate, block);
    noCutFilters (driver);
    driver.set ("wet_lock", 1.0f);
    driver.set ("width", 0.0f);

    auto signal = ProcessorDriver::noise (24000);
    driver.process (signal);

    EXPECT_TRUE (identical (signal.left, signal.right, settled));
    EXPECT_GT (energy (signal.left, settled, signal.size()), 1.0);
}

TEST (ProcessBlock, FreezeHoldsTheTailAndShutsTheInputOut)
{
    auto makeFrozen = []
    {
        auto driver = std::make_unique<ProcessorDriver> (rate, block);
        noCutFilters (*driver);
        driver->set ("wet_lock", 1.0f);
        driver->set ("decay", 30.0f);
        auto build = ProcessorDriver::noise (48000);
        driver->process (build);
        driver->set ("freeze", 1.0f);
        auto engage = ProcessorDriver::noise (9600, 0.5f, 5);   // the 80 ms freeze ramp
        driver->process (engage);
        return driver;
    };

    auto fedNoise = makeFrozen();
    auto fedSilence = makeFrozen();

    auto noise = ProcessorDriver::noise (96000, 0.5f, 9);
    auto silence = ProcessorDriver::silence (96000);
    fedNoise->process (noise);
    fedSilence->process (silence);

    // Frozen, the input no longer reaches the tank: different inputs, the same tail.
    EXPECT_TRUE (identical (noise, silence));

    // And the tail holds: after two seconds its level is within 6 dB of its level at the start.
    const double early = energy (silence.left, 0, 9600) + energy (silence.right, 0, 9600);
    const double late = energy (silence.left, 86400, 96000) + energy (silence.right, 86400, 96000);
    EXPECT_GT (late, 0.25 * early);
}

//==============================================================================
TEST (ProcessBlock, EqualiserBandsRunFromATenthOfADecibelAndTopBandIsSkippedNearNyquist)
{
    auto render = [] (double sampleRate, const char* band, float gainDb)
    {
        ProcessorDriver driver (sampleRate, block);
        noCutFilters (driver);
        driver.set (band, gainDb);
        auto signal = ProcessorDriver::noise (8192);
        driver.process (signal);
        return signal;
    };

    // The parameter's step is 0.1 dB: 0.0 is the only value below the threshold.
    const auto flat = render (rate, "eq_1k6", 0.0f);
    EXPECT_FALSE (identical (render (rate, "eq_1k6", 0.1f), flat));
    EXPECT_FALSE (identical (render (rate, "eq_16k", 12.0f), flat));

    // At 32 kHz the 16 kHz band lies above 0.49 × fs: it is not built at all.
    EXPECT_TRUE (identical (render (32000.0, "eq_16k", 12.0f), render (32000.0, "eq_16k", 0.0f)));
    EXPECT_FALSE (identical (render (32000.0, "eq_8k", 12.0f), render (32000.0, "eq_8k", 0.0f)));
}

TEST (ProcessBlock, MonoProcessesChannelZeroOnlyAndLeavesTheSecondMetersAtZero)
{
    ProcessorDriver driver (rate, block, true);
    ASSERT_EQ (driver.processor.getTotalNumInputChannels(), 1);

    auto signal = ProcessorDriver::noise (4800);
    const auto untouchedRight = signal.right;
    driver.process (signal);

    EXPECT_TRUE (identical (signal.right, untouchedRight));
    EXPECT_GT (driver.processor.inputPeakLevels[0].load(), 0.0f);
    EXPECT_GT (driver.processor.outputPeakLevels[0].load(), 0.0f);
    EXPECT_EQ (driver.processor.inputPeakLevels[1].load(), 0.0f);
    EXPECT_EQ (driver.processor.outputPeakLevels[1].load(), 0.0f);
}

TEST (ProcessBlock, EmptyBlockTouchesNothing)
{
    ProcessorDriver driver (rate, block);
    auto signal = ProcessorDriver::noise (1024);
    driver.process (signal);
    const float inputPeak = driver.processor.inputPeakLevels[0].load();
    const float outputPeak = driver.processor.outputPeakLevels[0].load();

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    driver.processor.processBlock (empty, midi);

    EXPECT_EQ (driver.processor.inputPeakLevels[0].load(), inputPeak);
    EXPECT_EQ (driver.processor.outputPeakLevels[0].load(), outputPeak);
}

//==============================================================================
// Every rate from 22050 to 192000 Hz, every block size from 1 sample to more than the engine holds,
// through all three modes: full-scale input, NaN, infinities and denormals never make the output
// non-finite, and after a burst of them the plug-in sounds again within one block.
TEST (ProcessBlock, OutputStaysFiniteForAnyRateBlockSizeAndInput)
{
    const double rates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blockSizes[] { 1, 7, 64, 512, 4096, 10000 };
    int index = 0;

    for (double sampleRate : rates)
    {
        for (int blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << sampleRate << " Hz, blocks of " << blockSize);
            ++index;

            // 10000 samples are more than the engine's 8192-sample channel buffers at a prepared
            // block size of 512: the rest of such a block passes dry.
            ProcessorDriver driver (sampleRate, blockSize == 10000 ? 512 : blockSize);
            driver.set ("mode", (float) (index % 3));
            driver.set ("color", index % 4 == 0 ? 1.0f : 0.0f);
            driver.set ("pitch", index % 2 == 0 ? 100.0f : 0.0f);
            driver.set ("decay", 99.0f);
            driver.set ("inputGain", 24.0f);

            if (index % 2 == 0)
            {
                driver.set ("hpFilter", 1500.0f);
                driver.set ("lpFilter", 19000.0f);

                for (const char* band : { "eq_100", "eq_250", "eq_630", "eq_1k6", "eq_4k", "eq_8k", "eq_16k" })
                    driver.set (band, 12.0f);
            }

            const auto length = (size_t) (0.05 * sampleRate);
            auto signal = ProcessorDriver::noise (length * 3, 1.0f, index);
            const size_t burst = length;
            const size_t burstLength = 256;

            for (size_t i = burst; i < burst + burstLength; ++i)
            {
                const float values[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(), 1.0e-40f };
                signal.left[i] = signal.right[i] = values[(i - burst) / 64];
            }

            driver.process (signal, blockSize);

            for (size_t i = 0; i < signal.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (signal.left[i]) && std::isfinite (signal.right[i])) << i;
            }

            const size_t resumed = burst + burstLength;
            const size_t withinOneBlock = resumed + (size_t) juce::jmax (blockSize, 1);
            EXPECT_LT (firstNonZero (signal.left, resumed), withinOneBlock);
            EXPECT_GT (energy (signal.left, signal.size() - length / 2, signal.size()), 0.0);
        }
    }
}

//==============================================================================
// Rates no host should run at, where the engine's shortest lines would scale to nothing, down to
// 1 Hz, and below it rates that are refused like zero: prepared first or after 48 kHz, every mode
// with its extras gives finite output, and prepared at 48 kHz again afterwards the processor
// sounds as one that never saw the low rate.
TEST (ProcessBlock, VeryLowRatesRunEveryModeAndANormalRateAfterwardsSoundsAsBefore)
{
    using Settings = std::vector<std::pair<const char*, float>>;

    // Applied one after another, each followed by blocks of noise: the shimmer up and down, the
    // chorus, widening and narrowing, pre-delay, the cut filters and the equaliser, the grains, the
    // reverse swell, freeze, and a fade at every change of mode.
    const Settings scenes[] {
        { { "mode", 0.0f }, { "pitch", 100.0f }, { "mod_depth", 100.0f }, { "stereo_drift", 100.0f },
          { "mod_rate", 100.0f }, { "width", 100.0f }, { "predelay", 100.0f }, { "size", 100.0f } },
        { { "mode", 1.0f }, { "pitch", 0.0f }, { "width", 10.0f }, { "hpFilter", 1500.0f }, { "lpFilter", 500.0f },
          { "eq_100", 12.0f }, { "eq_1k6", -12.0f }, { "eq_16k", 12.0f } },
        { { "mode", 2.0f }, { "color", 1.0f }, { "grain_density", 100.0f }, { "grain_scatter", 100.0f },
          { "grain_pitch", 100.0f }, { "mode_knob", 100.0f }, { "sync_rate", 6.0f } },
        { { "freeze", 1.0f }, { "sync_rate", 0.0f } },
        { { "freeze", 0.0f }, { "color", 0.0f }, { "mode", 0.0f }, { "tempo_sync", 1.0f } },
    };

    // Back to the defaults, without the two things whose state runs on through a preparation: the
    // chorus sweep's phase and the cut filters' gliding corners.
    const auto settleForComparison = [] (ProcessorDriver& driver)
    {
        for (auto* parameter : driver.processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        noCutFilters (driver);
        driver.set ("mod_depth", 0.0f);
    };

    struct Case { double lowRate; bool afterNormalRate; };

    for (const auto& c : { Case { 1.0, false }, Case { 100.0, false }, Case { 500.0, false }, Case { 561.0, false },
                           Case { 1.0, true },  Case { 100.0, true },  Case { 500.0, true },  Case { 561.0, true },
                           Case { 0.25, false }, Case { 1.0e-300, true } })
    {
        SCOPED_TRACE (testing::Message() << c.lowRate << (c.afterNormalRate ? " Hz after 48 kHz" : " Hz first"));

        ProcessorDriver driver (c.afterNormalRate ? rate : c.lowRate, block);

        if (c.afterNormalRate)
        {
            auto warmUp = ProcessorDriver::noise (24000);
            driver.process (warmUp);
            driver.processor.setRateAndBufferSizeDetails (c.lowRate, block);
            driver.processor.prepareToPlay (c.lowRate, block);
        }

        for (size_t scene = 0; scene < std::size (scenes); ++scene)
        {
            for (const auto& [identifier, value] : scenes[scene])
                driver.set (identifier, value);

            auto signal = ProcessorDriver::noise (8 * block, 0.5f, (int) scene + 11);
            driver.process (signal);

            for (size_t i = 0; i < signal.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (signal.left[i]) && std::isfinite (signal.right[i])) << "scene " << scene << ", " << i;
            }
        }

        // At another block size, so that the engine starts afresh even where the low rate was
        // refused and 48 kHz stayed in force.
        const int laterBlock = block / 2;
        driver.processor.setRateAndBufferSizeDetails (rate, laterBlock);
        driver.processor.prepareToPlay (rate, laterBlock);

        ProcessorDriver twin (rate, laterBlock);
        settleForComparison (driver);
        settleForComparison (twin);

        auto output = ProcessorDriver::noise (24000, 0.5f, 99);
        auto twinOutput = output;
        driver.process (output, laterBlock);
        twin.process (twinOutput, laterBlock);

        // The chorus sweep's phase runs on through a preparation; it is heard while the chorus
        // fades out (30 ms) and for the width stage's 15 ms cross delay after that.
        EXPECT_TRUE (identical (output, twinOutput, 4800));
        EXPECT_GT (energy (output.left, 4800, output.size()), 1.0);
    }
}
