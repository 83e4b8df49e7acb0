#include "processor/engine/ReverbTailEstimate.h"

#include "processor/engine/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace
{
    using Engine = ReverbEngine;

    // The shimmer's two read heads lag the write position by between nothing and its whole
    // buffer, crossfaded by that distance; weighted by their crossfade they read on average 0.60
    // of the buffer behind.
    constexpr double shimmerAverageLag = 0.6;

    // Eight steps per octave (2^(1/8)), for the search of the damping's largest gain.
    constexpr double octaveStep = 1.0905077326652577;

    float unitAmount (float value) noexcept   { return juce::jlimit (0.0f, 100.0f, value) / 100.0f; }

    // Dividing 60 dB by the dB lost each time round a loop of gain g gives the number of trips the
    // loop needs to fall by 60 dB; 0 when it keeps nothing.
    double tripsToFall60dB (double gain) noexcept
    {
        if (! (gain > 0.0))
            return 0.0;

        if (gain >= 1.0)
            return std::numeric_limits<double>::infinity();

        return 60.0 / (-20.0 * std::log10 (gain));
    }

    // An allpass of length D and coefficient a delays the sound by D·(1 − a²)/(1 − 2a·cos θ + a²)
    // at phase θ of its length: the most, D·(1 + |a|)/(1 − |a|), where θ is a whole turn (DC and
    // the allpass's resonances) for a positive coefficient, half a turn for a negative one.
    double longestAllpassDelay (double length, float coefficient) noexcept
    {
        const double a = std::abs ((double) coefficient);
        return length * (1.0 + a) / (1.0 - a);
    }

    // An allpass's impulse response loses its coefficient's gain every length samples: its
    // length plus the time to fall by 60 dB, in samples.
    double allpassRinging (double length, float coefficient) noexcept
    {
        return length * (1.0 + tripsToFall60dB (std::abs ((double) coefficient)));
    }

    // The input diffusers' and tank allpasses' coefficients, as the engine sets them (they do
    // not depend on the size).
    PlateTank::Settings diffusionOf (const ReverbEngineParameters& p, int mode) noexcept
    {
        const auto shape = Engine::modeShape (mode, unitAmount (p.modeKnob), 0.0f);
        PlateTank::Settings tank;
        Engine::setDiffusion (tank, mode, shape.c, shape.w, unitAmount (p.diffEarly), unitAmount (p.diffLate));
        return tank;
    }

    // The damping of one tank half as the engine runs it: a high shelf (a one-pole lowpass of
    // coefficient high mixed with the sound it leaves, at gain shelf above its corner), then a low
    // band (a one-pole lowpass of coefficient low) kept at lowMultiplier. Its corners and depth
    // follow "damping" and the damping parameters.
    struct Damping
    {
        double high, shelf, low, lowMultiplier;
    };

    Damping dampingOf (const ReverbEngineParameters& p, int mode, double fs) noexcept
    {
        const float l = Engine::dampingScale[mode] * unitAmount (p.damping);
        return { Engine::onePoleCoefficient (Engine::highDampingHz (mode, l, Engine::highDampingBaseHz (p.dampHfFreq)), (float) fs),
                 (double) ((1.0f - 0.9f * l) * Engine::highShelfGainFor (p.dampHfShelf)),
                 Engine::onePoleCoefficient (Engine::lowDampingHz (p.dampLfFreq), (float) fs),
                 (double) unitAmount (p.dampLfMult) };
    }

    // The most the damping lets through at any frequency. The gain is worked out at DC, at
    // Nyquist and at eight frequencies per octave in between: both filters are smooth, so the
    // largest of these is within a small fraction of a per cent of the true peak. With the low band
    // kept whole the peak is 1, at DC.
    double largestGain (const Damping& d, double fs) noexcept
    {
        const auto gainAt = [&] (double radians)
        {
            using Complex = std::complex<double>;
            const Complex delay = std::polar (1.0, -radians);
            const Complex highLowpass = d.high / (1.0 - (1.0 - d.high) * delay);
            const Complex lowLowpass = d.low / (1.0 - (1.0 - d.low) * delay);
            return std::abs ((d.shelf + (1.0 - d.shelf) * highLowpass) * (1.0 - (1.0 - d.lowMultiplier) * lowLowpass));
        };

        const double nyquist = 0.5 * fs;
        double largest = std::max (gainAt (0.0), gainAt (juce::MathConstants<double>::pi));

        for (double hz = 1.0; hz < nyquist; hz *= octaveStep)
            largest = std::max (largest, gainAt (juce::MathConstants<double>::twoPi * hz / fs));

        return std::min (1.0, largest);
    }

    // The most the damping delays the sound at any frequency, in samples: a few milliseconds at
    // the most. A one-pole lowpass of coefficient k delays by (1 − k)/k samples at DC and less
    // above. The shelf passes (1 − shelf) of its lowpass, which delays by (1 − shelf)·(1 − k)/k at
    // the most; the low band takes (1 − lowMultiplier) of its lowpass away, which delays by less
    // than (1 − lowMultiplier)/k.
    double longestLagSamples (const Damping& d) noexcept
    {
        const double highLag = d.high > 0.0 ? (1.0 - d.shelf) * (1.0 - d.high) / d.high : 0.0;
        const double lowLag = d.low > 0.0 ? (1.0 - d.lowMultiplier) / d.low : 0.0;
        return highLag + lowLag;
    }

    double validRate (double sampleRate) noexcept
    {
        return std::isfinite (sampleRate) && sampleRate >= Engine::minimumSampleRate ? sampleRate : 44100.0;
    }

    // The longest a trip round the tank's loop takes at any frequency, in seconds: its delay
    // lines, each allpass at its longest delay, the damping's longest lag in both halves and the
    // shimmer's lag. The first allpass of each half has its length swung a few samples either way
    // by the tank's modulation; its delay swings with it, around the length counted here.
    double longestTripSeconds (const ReverbEngineParameters& p, int mode, const Damping& damping, double fs) noexcept
    {
        const float f = Engine::modeShape (mode, unitAmount (p.modeKnob), Engine::sizeFor (p.size)).f;
        const float fa = Engine::allpassScaleFor (f);

        // The tank allpasses' coefficients: lines 0 and 2 take a1 of the left and right half,
        // lines 1 and 3 take a2.
        const auto tank = diffusionOf (p, mode);
        const float coefficients[] { tank.decayDiffusion1[0], tank.decayDiffusion2[0],
                                     tank.decayDiffusion1[1], tank.decayDiffusion2[1] };

        double trip = 0.0;

        for (size_t line = 0; line < 4; ++line)
        {
            trip += (double) f * (double) PlateTank::tankDelayLengths[line];
            trip += longestAllpassDelay ((double) fa * (double) PlateTank::tankAllpassLengths[line], coefficients[line]);
        }

        trip /= DelayBank::baseSampleRate;
        trip += 2.0 * longestLagSamples (damping) / fs;

        // The part of each half's output that the shimmer shifts comes out later by its heads' lag.
        const auto shimmer = Engine::shimmerFor (p.pitch);

        if (ShimmerShifter::shifts (shimmer.ratio, shimmer.mix))
            trip += 2.0 * (double) shimmer.mix * shimmerAverageLag * ShimmerShifter::bufferSeconds;

        return trip;
    }

    // The least a trip round the loop loses at any frequency, as a gain: u twice and the damping
    // once in each half.
    double largestTripGain (const ReverbEngineParameters& p, int mode, const Damping& damping, double fs) noexcept
    {
        auto u = Engine::feedbackFor (p.decay);

        if (mode == 2)
            u = Engine::grainFeedback (u);

        const double half = (double) u * (double) u * largestGain (damping, fs);
        return half * half;
    }

    // The tank alone: one trip round the loop plus the margined time its slowest modes need to
    // fall by 60 dB. A mode decays by the loop's loss at its frequency in the time a trip takes
    // there; every trip is taken at its longest and every loss at its least, so no mode is slower.
    double tankSeconds (const ReverbEngineParameters& p, int mode, double fs) noexcept
    {
        const auto damping = dampingOf (p, mode, fs);
        const double trip = longestTripSeconds (p, mode, damping, fs);
        return trip + ReverbTailEstimate::decayMargin * trip * tripsToFall60dB (largestTripGain (p, mode, damping, fs));
    }

    // Whether the wet output takes none of the tank: in Grain mode the engine weighs the tank by
    // 1 − blend, which is exactly 0 once Grain Blend is at 100 (worked out as the engine does, in
    // single precision). The grains read the input, not the tank, so nothing the tank holds comes
    // out by another way.
    bool tankIsMuted (const ReverbEngineParameters& p, int mode) noexcept
    {
        return mode == 2 && 1.0f - unitAmount (p.grainBlend) == 0.0f;
    }

    // What comes before and after the tank: pre-delay, reverse swell, grains, input diffusers,
    // chorus and width stage. The pre-delay and the input diffusers lead into the tank alone, so
    // they count only while the tank is heard.
    double delaysAroundTheTankSeconds (const ReverbEngineParameters& p, int mode, double fs, bool tankHeard) noexcept
    {
        const bool reverse = p.color > 0.5f;
        const bool synced = (p.tempoSync > 0.5f || reverse) && p.hostBpm > 0.0;
        const int syncRateIndex = (int) p.syncRate;

        double seconds = 0.0;

        // Pre-delay.
        const double preDelayMs = synced ? Engine::syncedPreDelayMilliseconds (p.hostBpm, syncRateIndex)
                                         : (double) Engine::preDelayMilliseconds (p.predelay);
        if (tankHeard)
            seconds += std::min (PreDelay::longestSeconds, preDelayMs * 0.001);

        // Reverse swell: the chunk that holds the end of the input finishes recording up to a chunk
        // later and then plays for a chunk. Without a tempo the chunk keeps whatever length it had,
        // at most the buffer's.
        if (reverse)
        {
            const int capacity = ReverseSwell::capacityAt (fs);
            const int chunk = synced ? ReverseSwell::syncedChunkLength (p.hostBpm, syncRateIndex, fs, capacity)
                                     : capacity - 1;
            seconds += 2.0 * chunk / fs;
        }

        // Grains read the last two seconds of input, so they go on sounding and feeding the tank
        // that long.
        if (mode == 2)
            seconds += GrainCloud::bufferSeconds;

        // The input diffusers' ringing.
        if (tankHeard)
        {
            const auto tank = diffusionOf (p, mode);
            double samples = 0.0;

            for (size_t line = 0; line < 4; ++line)
                samples += allpassRinging ((double) PlateTank::inputDiffuserLengths[line], tank.diffusion[line]);

            seconds += samples / DelayBank::baseSampleRate;
        }

        // The chorus layer's feedback loop, as long as its buffer at the most.
        const float depth = unitAmount (p.modDepth);

        if (0.8f * depth > 0.001f)
        {
            const double longestDelay = ChorusLayer::longestDelaySeconds + 8.0 / fs;
            seconds += longestDelay * (1.0 + tripsToFall60dB ((double) (depth * ChorusLayer::feedbackPerDepth)));
        }

        seconds += WidthStage::longestDelaySeconds + 1.0 / fs;
        return seconds;
    }
}

//==============================================================================
double ReverbTailEstimate::seconds (const ReverbEngineParameters& p, double sampleRate) noexcept
{
    if (p.freeze > 0.5f)
        return std::numeric_limits<double>::infinity();

    const double fs = validRate (sampleRate);
    const int mode = ReverbEngine::modeOf (p.mode);
    const bool tankHeard = ! tankIsMuted (p, mode);
    return std::max (shortestSeconds, (tankHeard ? tankSeconds (p, mode, fs) : 0.0)
                                        + delaysAroundTheTankSeconds (p, mode, fs, tankHeard));
}
