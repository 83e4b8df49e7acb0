#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Grain mode's voice cloud: up to 16 short grains read out of the last two seconds of tank input,
// each transposed by an interval drawn from one of five sets, panned at random and shaped by a
// Hann window. The pair it returns feeds the tank and, by the blend, the wet output.
class GrainCloud
{
public:
    static constexpr int numVoices = 16;

    // How much of the tank input the grains read from.
    static constexpr double bufferSeconds = 2.0;

    struct GrainVoice
    {
        bool active = false;
        double position = 0.0;     // read position in the grain buffer, in samples
        double increment = 1.0;    // read-position step per output sample (the pitch ratio)
        float pan = 0.5f;          // 0 left .. 1 right
        int length = 0;            // samples
        int age = 0;               // samples played so far
    };

    // The generator is seeded once per instance from the system's entropy source, so each
    // instance draws its own cloud.
    GrainCloud();

    // Restarts the generator from a fixed seed, so that a cloud can be reproduced.
    void seed (std::uint32_t newSeed);

    // Two seconds of buffer, zeroed, write position 0; every voice idle; counter 0.
    void prepare (double sampleRate);

    // One sample: records x, starts a grain of grainLengthSamples when one is due (every
    // `interval` samples), and renders every active voice into (left, right). Scatter and pitch
    // are 0..1.
    void process (float x, int grainLengthSamples, int interval, float scatter, float pitch,
                  float& left, float& right) noexcept;

    const std::array<GrainVoice, numVoices>& getVoices() const noexcept   { return grainVoices; }
    int getBufferLength() const noexcept                                    { return grainBufferLength; }

    // Grain length in samples at this rate for a mode-knob value: 20 to 200 ms, at least 64
    // samples and at most half the buffer.
    int grainLength (float modeKnob) const noexcept;

    // Samples between grain starts for a grain length and a density (0..1): half a grain at
    // density 0, a sixteenth at density 1.
    static int grainInterval (int grainLengthSamples, float density) noexcept
    {
        return grainLengthSamples / ((int) (density * 14.0f) + 2);
    }

private:
    void startGrain (int grainLengthSamples, float scatter, float pitch) noexcept;

    // Hann window of a grain at an age: (1 − cos (2π × age / length)) / 2.
    static float window (int age, int length) noexcept
    {
        return (1.0f - std::cos (6.2831855f * ((float) age / (float) length))) * 0.5f;
    }

    // The window of the most recent grain length, each entry worked out on first use: grains of
    // one length share it (the same values, without a cosine per voice and sample).
    float cachedWindow (int age) noexcept
    {
        auto& stamp = windowStamps[(size_t) age];

        if (stamp != windowGeneration)
        {
            stamp = windowGeneration;
            windowCache[(size_t) age] = window (age, windowCacheLength);
        }

        return windowCache[(size_t) age];
    }

    void useWindowLength (int length) noexcept;

    double sampleRate = 44100.0;
    int grainBufferLength = 0;
    std::vector<float> grainBuffer;
    int grainWritePos = 0;
    std::array<GrainVoice, numVoices> grainVoices {};
    int grainCounter = 0;
    std::mt19937 grainRandom;
    std::uniform_real_distribution<float> grainUniform { 0.0f, 1.0f };

    std::vector<float> windowCache;
    std::vector<std::uint32_t> windowStamps;
    std::uint32_t windowGeneration = 0;
    int windowCacheLength = 0;
};
