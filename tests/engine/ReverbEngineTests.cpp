/*
 * Checks the reverb engine and its units (tank, pre-delay, grain cloud, shimmer shifter, reverse
 * swell, width stage and chorus layer), each prepared for a rate and then driven directly. Two
 * helpers support the tests. `powerAt` measures one frequency's power with a Goertzel recursion.
 * `render` pushes a stereo pair through the engine in blocks and hands it the same parameter
 * snapshot before each block. The engine tests check buffer and delay sizes derived from the rate,
 * the refusal of impossible preparations, recovery from non-finite input, and that a chorus phase
 * left by a low-rate preparation does not carry over. The unit tests check each unit's audible
 * behaviour at its settings' edges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "processor/engine/ReverbEngine.h"

// The engine and its units on their own, driven by a parameter snapshot.

namespace
{
    // Power of one frequency in a signal (Goertzel).
    double powerAt (const std::vector<float>& samples, size_t from, double frequency, double sampleRate)
    {
        // The Goertzel coefficient 2·cos(2πf/fs). For example, 12 kHz at 48 kHz gives 2·cos(π/2) =
        // 0.
        const double coefficient = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
        double s1 = 0.0, s2 = 0.0;

        // Starting at `from` skips the unit's start-up. The shimmer test passes 9600, which is 0.2
        // s at 48 kHz.
        for (size_t i = from; i < samples.size(); ++i)
        {
            const double s0 = samples[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }

        // The squared magnitude from the final two states is not scaled by the window length, so
        // it is only good for comparing frequencies over the same span.
        return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }

    // Renders a mono input through the engine in blocks, stereo, in place.
    void render (ReverbEngine& engine, const ReverbEngineParameters& parameters,
                 std::vector<float>& left, std::vector<float>& right, int blockSize)
    {
        // Flushes denormal floats to zero while rendering, so tails decaying toward zero are not
        // slowed by denormal arithmetic.
        juce::ScopedNoDenormals noDenormals;

        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            // The last block may be shorter. For example, 24000 samples in blocks of 512 give 46
            // full blocks and a last one of 448.
            const auto length = (int) std::min ((size_t) blockSize, left.size() - start);
            // The unchanged snapshot is handed over before every block, just as a processor would
            // hand one per block.
            engine.updateParameters (parameters);
            // Input and output pointers are the same, so each channel is processed in place. The
            // two calls differ only in their last argument.
            engine.processChannel (left.data() + start, left.data() + start, length, 0.0f);
            engine.processChannel (right.data() + start, right.data() + start, length, 1.0f);
        }
    }
}

//==============================================================================
TEST (ReverbEngine, DelayLengthsAndTapsScaleFromTheBaseRateTruncatedButKeepASample)
{
    // Expected lengths for one rate. The diffusers, tank allpasses and tank delays each have four
    // lines, and there are fourteen output taps.
    struct Case
    {
        double sampleRate;
        std::array<int, 4> diffusers, allpasses, delays;
        std::array<int, 14> taps;
        int excursion;
    };

    // At 29761 Hz the values stand as they are, and other rates scale them and truncate. For
    // example, 71·48000/29761 = 114.5 gives 114, and 4453·48000/29761 = 7182.06 gives 7182.
    const Case cases[] {
        { 29761.0, { 71, 53, 190, 139 }, { 672, 1800, 908, 2656 }, { 4453, 3720, 4217, 3163 },
          { 266, 2974, 1913, 1996, 1990, 187, 1066, 353, 3627, 1228, 2673, 2111, 335, 121 }, 16 },
        { 44100.0, { 105, 78, 281, 205 }, { 995, 2667, 1345, 3935 }, { 6598, 5512, 6248, 4686 },
          { 394, 4406, 2834, 2957, 2948, 277, 1579, 523, 5374, 1819, 3960, 3128, 496, 179 }, 23 },
        { 48000.0, { 114, 85, 306, 224 }, { 1083, 2903, 1464, 4283 }, { 7182, 5999, 6801, 5101 },
          { 429, 4796, 3085, 3219, 3209, 301, 1719, 569, 5849, 1980, 4311, 3404, 540, 195 }, 25 },
        // Far below any host's rate the input diffusers would scale to nothing: each keeps one
        // sample. The taps are limited by the lines they read, so they may well be 0.
        { 100.0, { 1, 1, 1, 1 }, { 2, 6, 3, 8 }, { 14, 12, 14, 10 },
          { 0, 9, 6, 6, 6, 0, 3, 1, 12, 4, 8, 7, 1, 0 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);

        ReverbEngine engine;
        engine.prepare (c.sampleRate, 512);
        const auto& tank = engine.getTank();

        // The input diffusers' capacity equals their length, while the tank allpasses and tank
        // delays reserve three times theirs, checked below.
        EXPECT_EQ (tank.getInputDiffusers().lengths, c.diffusers);
        EXPECT_EQ (tank.getInputDiffusers().capacities, c.diffusers);
        EXPECT_EQ (tank.getTankAllpasses().lengths, c.allpasses);
        EXPECT_EQ (tank.getTankDelays().lengths, c.delays);
        EXPECT_EQ (tank.getOutputTaps(), c.taps);
        // The excursion scales the same way: 16·48000/29761 = 25.8 gives 25, and at 100 Hz it
        // truncates to 0.
        EXPECT_EQ (tank.getLfoBaseExcursion(), c.excursion);

        for (size_t line = 0; line < 4; ++line)
        {
            EXPECT_EQ (tank.getTankAllpasses().capacities[line], 3 * c.allpasses[line]);
            EXPECT_EQ (tank.getTankDelays().capacities[line], 3 * c.delays[line]);
            // The delay buffers are allocated at the full capacity, while the diffuser buffers
            // hold just their length.
            EXPECT_EQ (tank.getTankDelays().buffers[line].size(), (size_t) (3 * c.delays[line]));
            EXPECT_EQ (tank.getInputDiffusers().buffers[line].size(), (size_t) c.diffusers[line]);
        }
    }
}

TEST (ReverbEngine, PreparationSizesEveryBufferForTheRateAndBlockSize)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        // Expected sizes. The channel buffer is the one field that depends on the block size.
        int channelBuffer, preDelay, shimmer, grain, chorus, width, swell, fade;
    };

    // The pre-delay is half a second plus a sample (22051 at 44.1 kHz), the shimmer 0.2 s plus
    // one, the grain buffer 2 s, the swell 16 s plus one, the width stage 15 ms plus one and the
    // fade 30 ms. At 1 Hz the floors take over.
    const Case cases[] {
        { 44100.0, 512,  8192,  22051, 8821,  88200,  890,  662,  705601,  1323 },
        { 48000.0, 1000, 8192,  24001, 9601,  96000,  968,  721,  768001,  1440 },
        { 48000.0, 4096, 16384, 24001, 9601,  96000,  968,  721,  768001,  1440 },
        { 192000.0, 64,  8192,  96001, 38401, 384000, 2048, 2881, 3072001, 5760 },
        { 1.0,      512, 8192,  1,     2,     2,      8,    1,    17,      0 },   // the shimmer keeps two
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.blockSize);

        ReverbEngine engine;
        engine.prepare (c.sampleRate, c.blockSize);

        EXPECT_EQ (engine.getChannelBufferSize(), c.channelBuffer);
        EXPECT_EQ (engine.getPreDelay().getLength(), c.preDelay);
        EXPECT_EQ (engine.getTank().shimmer.getLength(), c.shimmer);
        EXPECT_EQ (engine.getGrainCloud().getBufferLength(), c.grain);
        EXPECT_EQ (engine.getChorusLayer().getLength(), c.chorus);
        EXPECT_EQ (engine.getWidthStage().getLength(), c.width);
        EXPECT_EQ (engine.getReverseSwell().getCapacity(), c.swell);
        // The swell's chunk starts at half a second whatever its capacity.
        EXPECT_EQ (engine.getReverseSwell().getChunkLength(), (int) (0.5 * c.sampleRate));
        EXPECT_EQ (engine.getFadeLength(), c.fade);
    }
}

TEST (ReverbEngine, PreparationWithImpossibleValuesChangesNothing)
{
    ReverbEngine engine;
    engine.prepare (48000.0, 256);

    // Zero, negative, NaN and infinite rates, rates below 1 Hz, and block sizes of zero or below.
    for (const auto& [sampleRate, blockSize] : { std::pair { 0.0, 256 }, { -44100.0, 256 },
                                                 { std::numeric_limits<double>::quiet_NaN(), 256 },
                                                 { std::numeric_limits<double>::infinity(), 256 },
                                                 { 0.5, 256 }, { 1.0e-300, 256 },
                                                 { 44100.0, 0 }, { 44100.0, -1 } })
    {
        // Each of these must leave the 48 kHz, 256-sample preparation in place, down to the first
        // tank delay's 7182 samples from the scaling test.
        engine.prepare (sampleRate, blockSize);
        EXPECT_EQ (engine.getSampleRate(), 48000.0);
        EXPECT_EQ (engine.getBlockSize(), 256);
        EXPECT_EQ (engine.getTank().getTankDelays().lengths[0], 7182);
    }
}

TEST (ReverbEngine, NonFiniteInputIsSilenceAndTheTankKeepsSounding)
{
    ReverbEngineParameters parameters;
    parameters.wetLock = 1.0f;

    ReverbEngine engine;
    engine.prepare (48000.0, 512);

    // A second of noise at 48 kHz, the same in both channels.
    std::vector<float> left (48000), right (48000);
    juce::Random random (3);

    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);

    // Half a second in, 512 samples alternate NaN and infinity. The stretch straddles two render
    // blocks, because 24000 is not a multiple of 512.
    for (size_t i = 24000; i < 24512; ++i)
        left[i] = right[i] = (i % 2 == 0) ? std::numeric_limits<float>::quiet_NaN()
                                          : std::numeric_limits<float>::infinity();

    render (engine, parameters, left, right, 512);

    double wetAfter = 0.0;

    for (size_t i = 0; i < left.size(); ++i)
    {
        // Not a single non-finite value may reach the output, including inside the bad stretch.
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;

        // Power summed from 100 ms after the bad stretch ends. A sum above 1 means the engine
        // still sounds rather than having gone quiet.
        if (i >= 24512 + 4800)
            wetAfter += (double) left[i] * left[i];
    }

    EXPECT_GT (wetAfter, 1.0);
}

// The chorus sweep's phase runs on through a preparation. At a rate too low to carry the sweep it
// stands still, so that prepared at a normal rate again the engine sweeps exactly as a new one.
TEST (ReverbEngine, AChorusSweepTooFastForTheRateStandsStill)
{
    ReverbEngineParameters parameters;
    parameters.wetLock = 1.0f;
    parameters.modRate = 100.0f;     // 4 Hz
    parameters.modDepth = 100.0f;
    parameters.stereoDrift = 100.0f;

    // Both engines get identical noise from the same seed, so any difference in output comes from
    // their state.
    const auto noise = [] (std::vector<float>& left, std::vector<float>& right)
    {
        juce::Random random (5);

        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
    };

    ReverbEngine engine, fresh;
    // At 2 Hz a 4 Hz sweep cannot be carried, so its phase must not advance during these 4096
    // samples.
    engine.prepare (2.0, 512);

    std::vector<float> left (4096), right (4096);
    noise (left, right);
    render (engine, parameters, left, right, 512);

    // After re-preparation the used engine must match a never-used one bit for bit, so nothing
    // from the 2 Hz run may survive.
    engine.prepare (48000.0, 512);
    fresh.prepare (48000.0, 512);

    std::vector<float> twinLeft (24000), twinRight (24000);
    // `assign` resizes the buffers to 24000 before the noise refills them.
    left.assign (24000, 0.0f);
    right.assign (24000, 0.0f);
    noise (left, right);
    noise (twinLeft, twinRight);
    render (engine, parameters, left, right, 512);
    render (fresh, parameters, twinLeft, twinRight, 512);

    EXPECT_EQ (left, twinLeft);
    EXPECT_EQ (right, twinRight);
}

//==============================================================================
TEST (GrainCloud, GrainLengthFollowsTheModeKnobWithinItsLimits)
{
    GrainCloud cloud;

    cloud.prepare (48000.0);
    // At 48 kHz the mode knob's ends give 960 and 9600 samples, which are 20 ms and 200 ms.
    EXPECT_EQ (cloud.grainLength (0.0f), 960);
    EXPECT_EQ (cloud.grainLength (1.0f), 9600);

    cloud.prepare (2000.0);
    // At 2000 Hz, 20 ms would be 40 samples, but the grain length does not fall below 64.
    EXPECT_EQ (cloud.grainLength (0.0f), 64);
}

TEST (GrainCloud, VoicesStartAtMostSixteenPlayAndTheOldestIsStolen)
{
    // At 44.1 kHz with the mode knob at 0 a grain lasts 882 samples; at full density one starts
    // every 882 / 16 = 55 samples, so the seventeenth start finds all sixteen still playing.
    GrainCloud cloud;
    // A fixed seed makes the cloud's random choices repeat from run to run.
    cloud.seed (42);
    cloud.prepare (44100.0);

    const int length = cloud.grainLength (0.0f);
    const int interval = GrainCloud::grainInterval (length, 1.0f);
    ASSERT_EQ (length, 882);
    ASSERT_EQ (interval, 55);

    int steals = 0;
    size_t mostActive = 0;

    for (int i = 0; i < 20000; ++i)
    {
        // `auto` drops the reference, so `before` is a copy taken before the call, while `after`
        // refers to the live voices.
        const auto before = cloud.getVoices();
        float left = 0.0f, right = 0.0f;
        cloud.process (std::sin ((float) i * 0.05f), length, interval, 0.5f, 0.5f, left, right);
        const auto& after = cloud.getVoices();

        size_t active = 0;

        for (const auto& voice : after)
            active += voice.active ? 1 : 0;

        ASSERT_LE (active, 16u);
        mostActive = std::max (mostActive, active);

        // A voice that played its first sample in this call was started in it.
        for (size_t v = 0; v < after.size(); ++v)
        {
            // An age of 1 marks a voice that started in this call.
            if (! (after[v].active && after[v].age == 1))
                continue;

            const bool allBusy = std::all_of (before.begin(), before.end(), [] (const auto& voice) { return voice.active; });

            // With an idle voice available, nothing is stolen: every voice with a lower index must
            // have been busy.
            if (! allBusy)
            {
                // The first idle voice in index order.
                for (size_t w = 0; w < v; ++w)
                    ASSERT_TRUE (before[w].active) << i;
            }
            else
            {
                ++steals;

                for (size_t w = 0; w < before.size(); ++w)
                {
                    // A stolen voice is the oldest: no voice is older. Among equally old voices
                    // the lowest index is taken, so those before it must be strictly younger.
                    ASSERT_LE (before[w].age, before[v].age) << i;

                    if (w < v)
                    {
                        ASSERT_LT (before[w].age, before[v].age) << i;
                    }
                }
            }
        }
    }

    // At full density all sixteen voices play at once, and in 20000 samples the cloud steals more
    // than 100 times.
    EXPECT_EQ (mostActive, 16u);
    EXPECT_GT (steals, 100);
}

TEST (GrainCloud, GrainPitchPicksTheIntervalSet)
{
    struct Case { float pitch; std::vector<double> set; double spread; };

    // Each set lists the pitch ratios a grain may take at one range of the pitch setting. The
    // allowed spread widens as the sets grow.
    const std::vector<double> a { 0.5, 1.0, 2.0 };
    const std::vector<double> b { 0.5, 0.6667, 1.0, 1.3348, 1.4983, 2.0 };
    const std::vector<double> c { 0.7937, 0.8409, 1.0, 1.1892, 1.2599, 1.3348, 1.4983, 2.0 };
    const std::vector<double> d { 0.5, 0.5946, 0.6667, 0.7071, 0.7937, 0.8409, 0.8909, 0.9439,
                                  1.0, 1.0595, 1.1225, 1.1892, 1.2599, 1.3348, 1.4142, 1.4983 };
    const std::vector<double> e { 0.25, 0.3536, 0.5, 0.5946, 0.7071, 1.4142, 1.5874, 1.7818,
                                  2.0, 2.3784, 2.8284, 3.0, 3.1748, 4.0, 0.4204, 2.5198 };

    for (const auto& testCase : { Case { 0.0f, a, 0.002 }, Case { 0.19f, a, 0.002 }, Case { 0.2f, b, 0.005 },
                                  Case { 0.4f, c, 0.008 }, Case { 0.6f, d, 0.012 }, Case { 0.8f, e, 0.025 },
                                  Case { 1.0f, e, 0.025 } })
    {
        SCOPED_TRACE (testCase.pitch);

        GrainCloud cloud;
        cloud.seed (7);
        cloud.prepare (44100.0);

        std::set<double> entriesHeard;

        for (int i = 0; i < 40000; ++i)
        {
            float left, right;
            // Silent input, with the grain length and interval from the voice test at 44.1 kHz.
            cloud.process (0.0f, 882, 55, 0.0f, testCase.pitch, left, right);

            for (const auto& voice : cloud.getVoices())
            {
                if (! voice.active || voice.age != 1)
                    continue;

                bool matched = false;

                for (double entry : testCase.set)
                {
                    // A grain's increment matches an entry within half the spread. For example, a
                    // spread of 0.002 on 2.0 allows 1.998 to 2.002.
                    if (std::abs (voice.increment / entry - 1.0) <= testCase.spread / 2 + 1.0e-9)
                    {
                        matched = true;
                        entriesHeard.insert (entry);
                    }
                }

                ASSERT_TRUE (matched) << voice.increment;
            }
        }

        // Every entry of the set must start at least once in 40000 samples, and no ratio outside
        // it may start.
        EXPECT_EQ (entriesHeard.size(), testCase.set.size());
    }
}

//==============================================================================
TEST (ShimmerShifter, RatioTwoShiftsAnOctaveUp)
{
    constexpr double sampleRate = 48000.0;
    ShimmerShifter shimmer;
    shimmer.prepare (sampleRate);
    // The ratio and mix are fields set directly, with no settings object.
    shimmer.shimmerRatio = 2.0f;
    shimmer.shimmerMix = 1.0f;

    std::vector<float> output (48000);

    for (size_t i = 0; i < output.size(); ++i)
        output[i] = shimmer.process (0, std::sin (2.0f * juce::MathConstants<float>::pi * 500.0f * (float) i / (float) sampleRate));

    // Skips 0.2 s of start-up, about one shimmer buffer at this rate.
    const double fundamental = powerAt (output, 9600, 500.0, sampleRate);
    const double octave = powerAt (output, 9600, 1000.0, sampleRate);
    // A factor of 100 in power is 20 dB of octave over the fundamental.
    EXPECT_GT (octave, 100.0 * fundamental);
}

TEST (ShimmerShifter, NearUnityRatioOrSmallMixLeavesTheSignalAlone)
{
    struct Case { float ratio, mix; };

    for (const auto& c : { Case { 1.02f, 1.0f }, Case { 0.98f, 1.0f }, Case { 2.0f, 0.05f }, Case { 2.0f, 0.0f } })
    {
        ShimmerShifter shimmer;
        shimmer.prepare (44100.0);
        shimmer.shimmerRatio = c.ratio;
        shimmer.shimmerMix = c.mix;

        for (int i = 0; i < 20000; ++i)
        {
            const float x = std::sin ((float) i * 0.01f);
            // Exact equality: within 2% of unity, or at a mix of 0.05 or 0, the shifter passes its
            // input bit for bit.
            ASSERT_EQ (shimmer.process (1, x), x) << c.ratio << " " << c.mix;
        }
    }
}

// At 1 Hz a fifth of a second is less than a sample: the buffer still keeps two, so the heads stand
// half of it apart and shift an octave either way without a division by nothing.
TEST (ShimmerShifter, AtOneHertzTheShiftStaysFinite)
{
    for (const float ratio : { 2.0f, 0.5f })
    {
        ShimmerShifter shimmer;
        // At 1 Hz the shimmer buffer is two samples long, as in the preparation table.
        shimmer.prepare (1.0);
        shimmer.shimmerRatio = ratio;
        shimmer.shimmerMix = 1.0f;

        for (int i = 0; i < 1000; ++i)
        {
            ASSERT_TRUE (std::isfinite (shimmer.process (0, std::sin ((float) i * 0.7f)))) << ratio << " " << i;
        }
    }
}

//==============================================================================
TEST (ReverseSwell, EachChunkEntersReversedUnderAHannWindowOneChunkLater)
{
    ReverseSwell swell;
    swell.prepare (48000.0);

    // "1/4" at 120 bpm: one beat, 500 ms.
    const int chunk = swell.syncedChunkLength (120.0, 2, 48000.0);
    // 0.5 s at 48 kHz is 24000 samples.
    ASSERT_EQ (chunk, 24000);

    // A ramp gives every sample a distinct value, so the position being played can be read back
    // from the output.
    auto input = [] (int i) { return (float) (i + 1) / 100000.0f; };
    std::vector<float> output (3 * (size_t) chunk);

    for (int i = 0; i < (int) output.size(); ++i)
        output[(size_t) i] = swell.process (input (i), chunk);

    // The first chunk records in silence.
    for (int i = 0; i < chunk; ++i)
        ASSERT_EQ (output[(size_t) i], 0.0f) << i;

    // Sample chunk − 1 + k plays position k of the first chunk, which is its sample chunk − 1 − k.
    for (int k = 1; k < chunk; ++k)
    {
        // The Hann window over the chunk, at 0 for k = 0 and at 1 halfway through.
        const float window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) chunk);
        // Compared exactly, so the expected product must be formed in floats just as the swell
        // forms it.
        ASSERT_EQ (output[(size_t) (chunk - 1 + k)], window * input (chunk - 1 - k)) << k;
    }

    // And the second chunk follows the same way.
    ASSERT_EQ (output[(size_t) (2 * chunk - 1 + 100)],
               (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * 100.0f / (float) chunk)) * input (2 * chunk - 1 - 100));
}

TEST (ReverseSwell, ChunkLengthIsLimitedAndAShrinkingChunkCompletesAtOnce)
{
    ReverseSwell swell;
    swell.prepare (48000.0);

    // An absurdly fast tempo is held at 64 samples.
    EXPECT_EQ (swell.syncedChunkLength (100000.0, 0, 48000.0), 64);
    // At 1 bpm the slowest division would overrun the 768001-sample buffer and is held at one
    // sample under it. A tempo near zero is held the same way.
    EXPECT_EQ (swell.syncedChunkLength (1.0, 6, 48000.0), swell.getCapacity() - 1);
    EXPECT_EQ (swell.syncedChunkLength (1.0e-300, 6, 48000.0), swell.getCapacity() - 1);

    // Below 4 Hz the buffers hold fewer than 64 samples: the capacity wins.
    ReverseSwell tiny;
    tiny.prepare (1.0);
    // At 1 Hz the capacity is 17, so the chunk is 16 samples even though the floor is 64.
    EXPECT_EQ (tiny.syncedChunkLength (120.0, 0, 1.0), tiny.getCapacity() - 1);

    // Two seconds per chunk at 60 bpm, "1/2"; 50000 samples in, the tempo quadruples.
    const int longChunk = swell.syncedChunkLength (60.0, 3, 48000.0);
    const int shortChunk = swell.syncedChunkLength (240.0, 3, 48000.0);
    ASSERT_EQ (longChunk, 96000);
    ASSERT_EQ (shortChunk, 24000);

    // 50000 samples into a 96000-sample chunk, the swell is still recording, with nothing playing.
    for (int i = 0; i < 50000; ++i)
        swell.process (1.0f, longChunk);

    EXPECT_FALSE (swell.isPlaying());
    // The new 24000-sample chunk is already overrun, so the recording completes on this sample and
    // playback begins.
    swell.process (1.0f, shortChunk);
    EXPECT_TRUE (swell.isPlaying());
    EXPECT_EQ (swell.getChunkLength(), shortChunk);
}

//==============================================================================
TEST (WidthStage, CentreLeavesThePairAloneAndZeroMakesItMono)
{
    WidthStage width;
    width.prepare (48000.0);

    float left = 0.3f, right = -0.7f;
    // Width 0.5 is the centre and passes the pair exactly.
    width.process (left, right, width.makeSettings (0.5f));
    EXPECT_EQ (left, 0.3f);
    EXPECT_EQ (right, -0.7f);

    width.process (left, right, width.makeSettings (0.0f));
    // Width 0 gives both channels their average: 0.5·(0.3 − 0.7) = −0.2.
    EXPECT_EQ (left, 0.5f * (0.3f + -0.7f));
    EXPECT_EQ (right, left);

    // Above the centre the channels are pushed apart by their cross-delayed copies.
    float wideLeft = 0.0f, wideRight = 0.0f;

    // Identical channels go in, and after 2000 samples at full width the cross-delayed copies make
    // them differ.
    for (int i = 0; i < 2000; ++i)
    {
        wideLeft = std::sin ((float) i * 0.1f);
        wideRight = wideLeft;
        width.process (wideLeft, wideRight, width.makeSettings (1.0f));
    }

    EXPECT_NE (wideLeft, wideRight);
}

TEST (ChorusLayer, NoDepthIsOffAndNoSendAddsNothing)
{
    ChorusLayer chorus;
    chorus.prepare (48000.0);

    for (int i = 0; i < 4800; ++i)
    {
        const float x = std::sin ((float) i * 0.02f);
        // The phase runs once per 4800 samples, wrapped into [0, 1).
        const float phase = std::fmod ((float) i / 4800.0f, 1.0f);

        float left = x, right = -x;
        // With the first two settings at zero the pair must pass unchanged.
        chorus.process (left, right, chorus.makeSettings (0.0f, 0.0f, 1.0f, 0.5f, 1.0f, 1.0f), phase, 48000.0);
        ASSERT_EQ (left, x);
        ASSERT_EQ (right, -x);

        left = x;
        right = -x;
        // With only the fifth setting at zero it must pass unchanged too.
        chorus.process (left, right, chorus.makeSettings (0.8f, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f), phase, 48000.0);
        ASSERT_EQ (left, x);
        ASSERT_EQ (right, -x);
    }

    // With a send the delayed copy is heard.
    float left = 0.0f, right = 0.0f;
    // The input is silent, so a non-zero output can only be the delayed copy of the sine written
    // by the earlier calls.
    chorus.process (left, right, chorus.makeSettings (0.8f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f), 0.25f, 48000.0);
    EXPECT_NE (left, 0.0f);
}
