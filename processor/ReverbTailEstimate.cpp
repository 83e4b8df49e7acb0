#include "processor/ReverbTailEstimate.h"

#include "processor/PlateTank.h"
#include "processor/ReverbEngine.h"
#include "processor/ReverseSwell.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace
{
    // The rate the tank's lengths are given at.
    constexpr double baseRate = 29761.0;

    // Buffer lengths of the stages around the tank, in seconds.
    constexpr double longestPreDelaySeconds = 0.5;
    constexpr double shimmerBufferSeconds = 0.2;      // per tank half
    constexpr double grainBufferSeconds = 2.0;
    constexpr double swellCapacitySeconds = 16.0;
    constexpr int shortestSwellChunk = 64;             // samples
    constexpr double widthBufferSeconds = 0.015;
    constexpr double chorusBufferSeconds = 0.02;
    constexpr float chorusFeedbackPerDepth = 0.55f;

    // The shimmer's two read heads lag the write position by between nothing and its whole
    // buffer, crossfaded by that distance; weighted by their crossfade they read on average 0.60
    // of the buffer behind.
    constexpr double shimmerAverageLag = 0.6;

    // Eight steps per octave (2^(1/8)), for the search of the damping's largest gain.
    constexpr double octaveStep = 1.0905077326652577;

    // The engine's damping constants by mode (Space, Plate, Grain): the scale of "damping" and
    // the factor of the high-damping corner.
    constexpr float dampingScale[]      { 1.0f, 0.3f, 0.7f };
    constexpr float highDampingFactor[] { 0.35f, 1.8f, 1.0f };

    // The engine's mode constants (Space, Plate, Grain) that shape the tank: the diffusion base c
    // and its second base w from the mode knob m, the tank length scale f from the size ramp
    // value t, and the factor of the second decay diffusion.
    struct ModeShape
    {
        float c, w, f, secondDecayDiffusion;
    };

    ModeShape modeShape (int mode, float m, float t) noexcept
    {
        switch (mode)
        {
            case 1:   { const float c = 0.8f * m + 0.2f; return { c, 0.7f * c,  0.25f * t + 0.15f, 0.65f }; }
            case 2:   { const float c = 0.9f * m + 0.1f; return { c, 0.65f * c, 0.7f * t + 0.8f,   0.55f }; }
            default:  return { m, 0.625f * m, 1.7f * t + 0.8f, 0.5f };
        }
    }

    int engineMode (float mode) noexcept           { return mode < 0.0f ? 0 : (mode > 2.0f ? 2 : (int) mode); }
    float unitAmount (float value) noexcept        { return juce::jlimit (0.0f, 100.0f, value) / 100.0f; }

    // The tank feedback gain u the engine runs on (freeze off).
    float feedbackGain (const ReverbEngineParameters& p) noexcept
    {
        float u = 0.99f * std::pow (juce::jlimit (0.0f, 0.99f, p.decay / 100.0f), 0.3f);

        if (engineMode (p.mode) == 2 && u < 0.4f)
            u = 0.5f * u + 0.4f;

        return u;
    }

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

    // An allpass of this length and coefficient, the way the tank's loop holds sound in it: its
    // group delay D·(1 − a²)/(1 − 2a·cos θ + a²) averaged over frequency weighted by itself.
    double lingeringDelay (double length, float coefficient) noexcept
    {
        const double a2 = (double) coefficient * (double) coefficient;
        return length * (1.0 + a2) / (1.0 - a2);
    }

    // An allpass's impulse response loses its coefficient's gain every length samples: its
    // length plus the time to fall by 60 dB, in samples.
    double allpassRinging (double length, float coefficient) noexcept
    {
        return length * (1.0 + tripsToFall60dB (std::abs ((double) coefficient)));
    }

    // The most the damping of one tank half lets through at any frequency: a high shelf whose
    // corner and depth follow "damping" and the high-damping parameters, then a low band scaled by
    // the low multiplier, both one-pole filters as the engine runs them. The gain is worked out
    // at DC, at Nyquist and at eight frequencies per octave in between: both filters are smooth,
    // so the largest of these is within a small fraction of a per cent of the true peak.
    double largestDampingGain (const ReverbEngineParameters& p, int mode, double fs) noexcept
    {
        const float l = dampingScale[mode] * unitAmount (p.damping);
        const float highHz = std::min ((1.0f - 0.75f * l) * (unitAmount (p.dampHfFreq) * 15000.0f + 1000.0f)
                                         * highDampingFactor[mode], 18000.0f);
        const double high = 1.0 - std::exp (-6.2832 * (double) highHz / fs);
        const double shelf = (double) ((1.0f - 0.9f * l) * std::pow (10.0f, (-24.0f * unitAmount (p.dampHfShelf)) / 20.0f));
        const double low = 1.0 - std::exp (-6.2832 * (double) (unitAmount (p.dampLfFreq) * 450.0f + 50.0f) / fs);
        const double lowMultiplier = (double) unitAmount (p.dampLfMult);

        const auto gainAt = [&] (double radians)
        {
            using Complex = std::complex<double>;
            const Complex delay = std::polar (1.0, -radians);
            const Complex highLowpass = high / (1.0 - (1.0 - high) * delay);
            const Complex lowLowpass = low / (1.0 - (1.0 - low) * delay);
            return std::abs ((shelf + (1.0 - shelf) * highLowpass) * (1.0 - (1.0 - lowMultiplier) * lowLowpass));
        };

        const double nyquist = 0.5 * fs;
        double largest = std::max (gainAt (0.0), gainAt (juce::MathConstants<double>::pi));

        for (double hz = 1.0; hz < nyquist; hz *= octaveStep)
            largest = std::max (largest, gainAt (juce::MathConstants<double>::twoPi * hz / fs));

        return std::min (1.0, largest);
    }

    // The shimmer's mix, 0 when it leaves the tank alone. As the engine maps "pitch": nothing
    // within ±10 of its centre, then a ratio up to an octave away mixed in by the square of the
    // amount; a mix of 0.05 or less, or a ratio within 0.02 of 1, leaves the tank untouched.
    double shimmerMix (float pitch) noexcept
    {
        const float distance = std::abs (std::min (pitch, 100.0f) / 100.0f - 0.5f);

        if (distance < 0.1f)
            return 0.0;

        const float amount = juce::jlimit (0.0f, 1.0f, (distance - 0.1f) / 0.4f);
        const float ratio = std::pow (2.0f, amount);
        const float mix = amount * amount;
        return mix > 0.05f && std::abs (ratio - 1.0f) > 0.02f ? (double) mix : 0.0;
    }

    double validRate (double sampleRate) noexcept
    {
        return std::isfinite (sampleRate) && sampleRate >= ReverbEngine::minimumSampleRate ? sampleRate : 44100.0;
    }

    // The tank alone: one trip round the loop plus the margined time the band it keeps best
    // needs to fall by 60 dB.
    double tankSeconds (const ReverbEngineParameters& p, double fs) noexcept
    {
        const int mode = engineMode (p.mode);
        const float t = std::pow (juce::jlimit (0.0f, 1.0f, p.size / 100.0f), 1.5f);
        const auto shape = modeShape (mode, unitAmount (p.modeKnob), t);
        const float f = shape.f;
        const float fa = (f - 1.0f) * 0.3f + 1.0f;

        // Decay diffusions of the tank allpasses: lines 0 and 2 take a1 of the left and right half,
        // lines 1 and 3 take a2.
        const float dL = unitAmount (p.diffLate);
        const float dd1 = std::min (0.7f, 0.7f * shape.c * dL);
        const float dd2 = std::min (0.7f, shape.secondDecayDiffusion * shape.c * dL);
        const float coefficients[] { dd1, dd2, std::min (0.7f, 0.92f * dd1), std::min (0.7f, 1.08f * dd2) };

        double trip = 0.0;

        for (size_t line = 0; line < 4; ++line)
        {
            trip += (double) f * (double) PlateTank::tankDelayLengths[line];
            trip += lingeringDelay ((double) fa * (double) PlateTank::tankAllpassLengths[line], coefficients[line]);
        }

        trip /= baseRate;

        // The part of each half's output that the shimmer shifts comes out later by its heads' lag.
        trip += 2.0 * shimmerMix (p.pitch) * shimmerAverageLag * shimmerBufferSeconds;

        // u twice and the damping once in each half.
        const double u = (double) feedbackGain (p);
        const double half = u * u * largestDampingGain (p, mode, fs);
        return trip + ReverbTailEstimate::decayMargin * trip * tripsToFall60dB (half * half);
    }

    // What comes before and after the tank: pre-delay, reverse swell, grains, input diffusers,
    // chorus and width stage.
    double delaysAroundTheTankSeconds (const ReverbEngineParameters& p, double fs) noexcept
    {
        const int mode = engineMode (p.mode);
        const bool reverse = p.color > 0.5f;
        const bool synced = (p.tempoSync > 0.5f || reverse) && p.hostBpm > 0.0;
        const int syncRateIndex = (int) p.syncRate;

        double seconds = 0.0;

        // Pre-delay.
        const double preDelayMs = synced ? std::min (500.0, 60000.0 / p.hostBpm * ReverbEngine::preDelayBeats (syncRateIndex))
                                         : (double) juce::jlimit (0.0f, 100.0f, p.predelay) * 5.0;
        seconds += std::min (longestPreDelaySeconds, preDelayMs * 0.001);

        // Reverse swell: the chunk that holds the end of the input finishes recording up to a chunk
        // later and then plays for a chunk. Without a tempo the chunk keeps whatever length it had,
        // at most the buffer's.
        if (reverse)
        {
            const double capacity = std::floor (swellCapacitySeconds * fs);
            double chunk = capacity;

            if (synced)
                chunk = juce::jlimit ((double) shortestSwellChunk, capacity,
                                      std::floor (60000.0 / p.hostBpm * ReverseSwell::chunkBeats (syncRateIndex) * 0.001 * fs));

            seconds += 2.0 * chunk / fs;
        }

        // Grains read the last two seconds of input, so they go on feeding the tank that long.
        if (mode == 2)
            seconds += grainBufferSeconds;

        // The input diffusers' ringing, with their coefficients as the engine sets them.
        {
            const auto shape = modeShape (mode, unitAmount (p.modeKnob), 0.0f);
            const float c = 0.75f * shape.c;
            const float dE = unitAmount (p.diffEarly);
            const auto coefficient = [] (float k) { return k <= 0.0f ? 0.0f : std::min (k, 0.75f); };
            const float k[] { coefficient (c * dE - 0.03f), coefficient (c * dE + 0.05f),
                              coefficient (shape.w * dE - 0.02f), coefficient (shape.w * dE + 0.04f) };

            double samples = 0.0;

            for (size_t line = 0; line < 4; ++line)
                samples += allpassRinging ((double) PlateTank::inputDiffuserLengths[line], k[line]);

            seconds += samples / baseRate;
        }

        // The chorus layer's feedback loop, as long as its buffer at the most.
        const float depth = unitAmount (p.modDepth);

        if (0.8f * depth > 0.001f)
        {
            const double longestDelay = chorusBufferSeconds + 8.0 / fs;
            seconds += longestDelay * (1.0 + tripsToFall60dB ((double) (depth * chorusFeedbackPerDepth)));
        }

        seconds += widthBufferSeconds + 1.0 / fs;
        return seconds;
    }
}

//==============================================================================
double ReverbTailEstimate::seconds (const ReverbEngineParameters& p, double sampleRate) noexcept
{
    if (p.freeze > 0.5f)
        return std::numeric_limits<double>::infinity();

    const double fs = validRate (sampleRate);
    return std::max (shortestSeconds, tankSeconds (p, fs) + delaysAroundTheTankSeconds (p, fs));
}
