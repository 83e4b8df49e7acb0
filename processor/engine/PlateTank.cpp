/*
 * Scales the tank's delay banks, output taps and modulation depth to a sample rate and zeroes the
 * running state. prepare must run before the tank's process, which reads limitedTaps and the LFO
 * values set here. reset clears lines and states without resizing.
 */
#include "processor/engine/PlateTank.h"

#include <algorithm>

namespace
{
    // Which tank line each output tap reads: delay line (false) or allpass line (true), and its index.
    struct TapSource
    {
        bool allpass;
        int line;
    };

    // Entry n names the line read by output tap n, in the order process reads them.
    constexpr std::array<TapSource, 14> tapSources {{
        { false, 2 }, { false, 2 }, { true, 3 }, { false, 3 }, { false, 0 }, { true, 1 }, { false, 1 },
        { false, 0 }, { false, 0 }, { true, 1 }, { false, 1 }, { false, 2 }, { true, 3 }, { false, 3 } }};
}

void PlateTank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    inputDiffusers.prepare (inputDiffuserLengths, sampleRate, 1);
    tankAllpasses.prepare (tankAllpassLengths, sampleRate, tankCapacityFactor);
    tankDelays.prepare (tankDelayLengths, sampleRate, tankCapacityFactor);

    for (size_t tap = 0; tap < outputTaps.size(); ++tap)
    {
        outputTaps[tap] = DelayBank::scaleLength (outputTapLengths[tap], sampleRate);

        const auto& source = tapSources[tap];
        const auto& bank = source.allpass ? tankAllpasses : tankDelays;
        // Each tap is held below its source line's capacity, so it never reaches back a whole
        // buffer.
        limitedTaps[tap] = std::min (outputTaps[tap], bank.capacities[(size_t) source.line] - 1);
    }

    tankLfoPhase = 0.0f;
    tankLfoRateHz = 1.0f;
    // The phase step is the rate over the sample rate: 1 Hz at 48000 Hz gives about 0.0000208 per
    // sample.
    tankLfoIncrement = tankLfoRateHz / sampleRate;
    tankLfoBaseExcursion = DelayBank::scaleLength (16, sampleRate);
    tankLfoExcursion = tankLfoBaseExcursion;

    bandwidthState = 0.0f;
    hfDampState = {};
    tankFeedback = {};

    shimmer.prepare (sampleRate);
}

void PlateTank::reset() noexcept
{
    inputDiffusers.clear();
    tankAllpasses.clear();
    tankDelays.clear();
    tankLfoPhase = 0.0f;
    bandwidthState = 0.0f;
    hfDampState = {};
    tankFeedback = {};
}
