#pragma once

#include <array>
#include <cmath>
#include <vector>

// The chorus layer on the wet signal: a stereo modulated delay (1 to 10 ms, triangle LFO) with
// feedback, Catmull-Rom interpolated reads and a one-pole low-pass at about 10 kHz, sent back into
// the wet pair by the glaze amount.
class ChorusLayer
{
public:
    // The delay line's length before its 8 samples of headroom, and the feedback per unit of raw
    // depth.
    static constexpr double longestDelaySeconds = 0.02;
    static constexpr float feedbackPerDepth = 0.55f;

    // Buffers of 20 ms plus 8 samples (2048 at most), zeroed; low-pass coefficient for this rate.
    void prepare (double sampleRate);

    // Clears the feedback and low-pass outputs (a mode change does this).
    void clearOutputs() noexcept;

    // What one sample of the layer runs on, worked out from the ramps.
    struct Settings
    {
        bool active = false;     // off while the depth is 0.001 or less
        float feedback = 0.0f;   // (1 − freeze) × raw depth × 0.55
        float baseMs = 0.0f;     // centre of the sweep
        float depthMs = 0.0f;    // half its width
        float sweep = 0.0f;      // 2 × "mod_pan" − 1: the right channel's share of the sweep
        float sendLevel = 0.0f;  // glaze send × 0.83 × level
    };

    // depth is 0.8 × the raw depth md; amount the level; sweep "mod_pan"; send the glaze amount;
    // notFrozen 1 − freeze.
    Settings makeSettings (float depth, float rawDepth, float amount, float sweep, float send, float notFrozen) const noexcept
    {
        Settings s;
        s.active = depth > 0.001f && chorusLength > 4;
        s.feedback = notFrozen * rawDepth * feedbackPerDepth;
        s.baseMs = (1.0f - depth) * 3.0f + 1.0f;
        s.depthMs = depth * 5.5f + 0.5f;
        s.sweep = 2.0f * sweep - 1.0f;
        s.sendLevel = send * (0.83f * amount);
        return s;
    }

    // The layer for one wet pair, with the chorus LFO's phase (0..1).
    void process (float& left, float& right, const Settings& s, float lfoPhase, double sampleRate) noexcept
    {
        if (! s.active)
            return;

        const int length = chorusLength;

        chorusBuffers[0][(size_t) chorusWritePos] = chorusRawOut[0] * s.feedback + left;
        chorusBuffers[1][(size_t) chorusWritePos] = chorusRawOut[1] * s.feedback + right;

        const float triangle = 4.0f * std::abs (lfoPhase - 0.5f) - 1.0f;

        const double delayLeft  = limitDelay (sampleRate * 0.001 * (double) (s.baseMs + triangle * s.depthMs), length);
        const double delayRight = limitDelay (sampleRate * 0.001 * (double) (s.baseMs + s.sweep * triangle * s.depthMs), length);

        const float outLeft  = (float) readCatmullRom (chorusBuffers[0].data(), length, delayLeft);
        const float outRight = (float) readCatmullRom (chorusBuffers[1].data(), length, delayRight);

        chorusRawOut[0] = outLeft;
        chorusRawOut[1] = outRight;
        chorusLowpassOut[0] += chorusLowpassCoefficient * (outLeft - chorusLowpassOut[0]);
        chorusLowpassOut[1] += chorusLowpassCoefficient * (outRight - chorusLowpassOut[1]);

        if (++chorusWritePos == length)
            chorusWritePos = 0;

        left = left + s.sendLevel * chorusLowpassOut[0];
        right = right + s.sendLevel * chorusLowpassOut[1];
    }

    int getLength() const noexcept                  { return chorusLength; }
    float getLowpassCoefficient() const noexcept    { return chorusLowpassCoefficient; }

private:
    static double limitDelay (double delay, int length) noexcept
    {
        const double upper = (double) (length - 4);
        return delay < 1.5 ? 1.5 : (delay > upper ? upper : delay);
    }

    // Four-point Catmull-Rom read `delay` samples behind the write position.
    double readCatmullRom (const float* buffer, int length, double delay) const noexcept
    {
        // The delay lies in [1.5, length − 4], so every index wraps at most once.
        const int whole = (int) delay;
        const double fraction = delay - whole;
        int index = chorusWritePos - whole;

        if (index < 0)
            index += length;

        const float ym1 = buffer[index + 1 == length ? 0 : index + 1];
        const float y0  = buffer[index];
        const float y1  = buffer[index >= 1 ? index - 1 : index - 1 + length];
        const float y2  = buffer[index >= 2 ? index - 2 : index - 2 + length];

        const float a = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        const float b = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c = 0.5f * (y1 - ym1);
        return ((a * fraction + b) * fraction + c) * fraction + y0;
    }

    std::array<std::vector<float>, 2> chorusBuffers;
    int chorusLength = 0;
    int chorusWritePos = 0;
    std::array<float, 2> chorusRawOut {};
    std::array<float, 2> chorusLowpassOut {};
    float chorusLowpassCoefficient = 0.0f;
};
