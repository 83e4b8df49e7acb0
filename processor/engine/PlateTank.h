#pragma once

#include <array>
#include <cmath>

#include <juce_core/juce_core.h>

#include "processor/engine/DelayBank.h"
#include "processor/engine/ShimmerShifter.h"

// The plate-reverb core after Dattorro (1997): an input bandwidth filter, four input diffusers and
// a figure-of-eight tank of two halves, each a modulated allpass, a delay, high- and low-frequency
// damping, a second allpass, a second delay and the shimmer, feeding the other half. The wet pair
// is read from fourteen output taps. Every length is given at 29761 Hz and scaled to the rate.
class PlateTank
{
public:
    // Nominal lengths at 29761 Hz.
    static constexpr std::array<int, 4> inputDiffuserLengths { 71, 53, 190, 139 };
    static constexpr std::array<int, 4> tankAllpassLengths   { 672, 1800, 908, 2656 };
    static constexpr std::array<int, 4> tankDelayLengths     { 4453, 3720, 4217, 3163 };

    // Output taps, left output then right output.
    static constexpr std::array<int, 14> outputTapLengths { 266, 2974, 1913, 1996, 1990, 187, 1066,
                                                            353, 3627, 1228, 2673, 2111, 335, 121 };

    // The tank buffers hold three times their nominal length, so that the size control can
    // lengthen every tank line without reallocating.
    static constexpr int tankCapacityFactor = 3;

    // What one sample of the tank runs on; the renderer works these out from its ramps.
    struct Settings
    {
        float bandwidth = 0.0f;                  // b
        std::array<float, 4> diffusion {};       // coefficient of input diffuser line 0..3
        float decay = 0.0f;                      // u, the feedback gain
        std::array<float, 2> decayDiffusion1 {}; // a1 of the left and right half
        std::array<float, 2> decayDiffusion2 {}; // a2 of the left and right half
        float allpassScale = 1.0f;               // fa
        float lengthScale = 1.0f;                // f

        // Read distances of the tank lines at these scales (set by setLengthScales).
        std::array<int, 4> allpassDelays {};
        std::array<int, 4> lineDelays {};
    };

    // Sets the scales and the read distances they give: every tank allpass read at
    // (int)(length × fa) and every tank delay at (int)(length × f), limited to [1, capacity − 1].
    void setLengthScales (Settings& s, float allpassScale, float lengthScale) const noexcept
    {
        s.allpassScale = allpassScale;
        s.lengthScale = lengthScale;

        for (size_t line = 0; line < 4; ++line)
        {
            s.allpassDelays[line] = limitDelay ((int) ((float) tankAllpasses.lengths[line] * allpassScale), tankAllpasses.capacities[line]);
            s.lineDelays[line] = limitDelay ((int) ((float) tankDelays.lengths[line] * lengthScale), tankDelays.capacities[line]);
        }
    }

    // Scales every line, the taps and the modulation depth to the rate; zeroes the tank's state and
    // sizes the shimmer.
    void prepare (double sampleRate);

    // Clears the lines, the modulation phase, the bandwidth and high-damping states and the
    // feedback; the low-damping states and the shimmer keep theirs.
    void reset() noexcept;

    // Sets the modulation excursion for a mode: a quarter of the base excursion in Plate (1).
    void setExcursionForMode (int mode) noexcept
    {
        tankLfoExcursion = mode == 1 ? tankLfoBaseExcursion / 4 : tankLfoBaseExcursion;
    }

    // One pre-delayed input sample in, the wet pair out.
    void process (float input, const Settings& s, float& left, float& right) noexcept
    {
        bandwidthState = (1.0f - s.bandwidth) * bandwidthState + s.bandwidth * input;
        float y = bandwidthState;

        for (int line = 0; line < DelayBank::numLines; ++line)
            y = inputDiffusers.processFixedAllpass (line, y, s.diffusion[(size_t) line]);

        const float lfo = std::sin (juce::MathConstants<float>::twoPi * tankLfoPhase);
        tankLfoPhase = (float) (tankLfoPhase + tankLfoIncrement);

        if (tankLfoPhase > 1.0f)
            tankLfoPhase -= 1.0f;

        // Both halves take the other's output of the previous sample.
        const float leftInput  = y + s.decay * tankFeedback[1];
        const float rightInput = y + s.decay * tankFeedback[0];

        processHalf (0, leftInput, lfo, s);
        processHalf (1, rightInput, lfo, s);

        const auto& t = limitedTaps;
        const float l = tankDelays.readBehind (2, t[0]) + tankDelays.readBehind (2, t[1])
                      - tankAllpasses.readBehind (3, t[2]) + tankDelays.readBehind (3, t[3])
                      - tankDelays.readBehind (0, t[4]) - tankAllpasses.readBehind (1, t[5])
                      - tankDelays.readBehind (1, t[6]);
        const float r = tankDelays.readBehind (0, t[7]) + tankDelays.readBehind (0, t[8])
                      - tankAllpasses.readBehind (1, t[9]) + tankDelays.readBehind (1, t[10])
                      - tankDelays.readBehind (2, t[11]) - tankAllpasses.readBehind (3, t[12])
                      - tankDelays.readBehind (3, t[13]);
        left = 0.22f * l;
        right = 0.22f * r;
    }

    // Damping values the renderer writes before each sample.
    float lfMultiplier = 1.0f;
    float lfCoefficient = 0.05f;
    float hfCoefficient = 0.5f;
    float hfShelfGain = 1.0f;

    ShimmerShifter shimmer;

    const DelayBank& getInputDiffusers() const noexcept           { return inputDiffusers; }
    const DelayBank& getTankAllpasses() const noexcept            { return tankAllpasses; }
    const DelayBank& getTankDelays() const noexcept               { return tankDelays; }
    const std::array<int, 14>& getOutputTaps() const noexcept     { return outputTaps; }
    int getLfoBaseExcursion() const noexcept                      { return tankLfoBaseExcursion; }
    int getLfoExcursion() const noexcept                          { return tankLfoExcursion; }

private:
    // Feedback is limited to ±4 per half; a NaN becomes 0 instead of slipping through the limit.
    static float limitFeedback (float x) noexcept
    {
        if (x != x)
            return 0.0f;

        return x < -4.0f ? -4.0f : (x > 4.0f ? 4.0f : x);
    }

    static int limitDelay (int delay, int capacity) noexcept
    {
        return delay < 1 ? 1 : (delay > capacity - 1 ? capacity - 1 : delay);
    }

    void processHalf (int half, float input, float lfo, const Settings& s) noexcept
    {
        const int apLine = 2 * half;
        const int delayLine = 2 * half;
        const float a1 = s.decayDiffusion1[(size_t) half];
        const float a2 = s.decayDiffusion2[(size_t) half];

        // 1. Modulated allpass, read with linear interpolation.
        float ap1;
        {
            const auto line = (size_t) apLine;
            const int capacity = tankAllpasses.capacities[line];
            auto* buffer = tankAllpasses.buffers[line].data();
            int& pos = tankAllpasses.writePositions[line];

            const int delay = s.allpassDelays[line];
            float r = wrapFloat ((float) (pos - delay) + (float) tankLfoExcursion * lfo, capacity);

            if (r < 0.0f)
                r += (float) capacity;

            const int i0 = juce::jlimit (0, capacity - 1, (int) r);
            const int i1 = i0 + 1 == capacity ? 0 : i0 + 1;
            const float fraction = r - std::floor (r);
            const float delayed = (1.0f - fraction) * buffer[i0] + fraction * buffer[i1];

            ap1 = delayed - a1 * input;
            buffer[pos] = a1 * ap1 + input;

            if (++pos == capacity)
                pos = 0;
        }

        // 2. First delay.
        const float q = writeAndRead (tankDelays, (size_t) delayLine, ap1, s.lineDelays[(size_t) delayLine]);

        // 3. High- and low-frequency damping.
        const auto h = (size_t) half;
        hfDampState[h] = (1.0f - hfCoefficient) * hfDampState[h] + hfCoefficient * q;
        const float q2 = hfDampState[h] + hfShelfGain * (q - hfDampState[h]);
        lfDampState[h] = (1.0f - lfCoefficient) * lfDampState[h] + lfCoefficient * q2;
        const float damped = (lfDampState[h] * lfMultiplier + (q2 - lfDampState[h])) * s.decay;

        // 4. Plain allpass.
        float ap2;
        {
            const auto line = (size_t) (apLine + 1);
            const int capacity = tankAllpasses.capacities[line];
            auto* buffer = tankAllpasses.buffers[line].data();
            int& pos = tankAllpasses.writePositions[line];

            int readPos = pos - s.allpassDelays[line];

            if (readPos < 0)
                readPos += capacity;

            ap2 = buffer[readPos] - a2 * damped;
            buffer[pos] = a2 * ap2 + damped;

            if (++pos == capacity)
                pos = 0;
        }

        // 5. Second delay, 6. shimmer, 7. feedback to the other half.
        const float x = writeAndRead (tankDelays, (size_t) (delayLine + 1), ap2, s.lineDelays[(size_t) delayLine + 1]);
        tankFeedback[h] = limitFeedback (shimmer.process (half, x));
    }

    // Writes x at the line's write position, reads the sample `delay` positions behind it and
    // advances.
    static float writeAndRead (DelayBank& bank, size_t line, float x, int delay) noexcept
    {
        const int capacity = bank.capacities[line];
        auto* buffer = bank.buffers[line].data();
        int& pos = bank.writePositions[line];

        buffer[pos] = x;

        int readPos = pos - delay;

        if (readPos < 0)
            readPos += capacity;

        const float y = buffer[readPos];

        if (++pos == capacity)
            pos = 0;

        return y;
    }

    // fmodf (x, capacity), without the library call when x lies within one capacity of the range
    // (the subtraction is then exact, so the result is the same).
    static float wrapFloat (float x, int capacity) noexcept
    {
        const float c = (float) capacity;

        if (x >= 0.0f && x < c)
            return x;

        if (x >= c && x < 2.0f * c)
            return x - c;

        if (x < 0.0f && x > -c)
            return x;

        return std::fmod (x, c);
    }

    double sampleRate = 44100.0;
    DelayBank inputDiffusers;
    DelayBank tankAllpasses;
    DelayBank tankDelays;
    std::array<int, 14> outputTaps {};
    std::array<int, 14> limitedTaps {};    // each tap limited to its line's capacity − 1

    float tankLfoPhase = 0.0f;
    float tankLfoRateHz = 1.0f;
    double tankLfoIncrement = 1.0 / 44100.0;
    int tankLfoExcursion = 0;
    int tankLfoBaseExcursion = 0;

    float bandwidthState = 0.0f;
    std::array<float, 2> hfDampState {};
    std::array<float, 2> lfDampState {};
    std::array<float, 2> tankFeedback {};
};
