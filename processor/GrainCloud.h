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

    // One sample: records x, starts a grain when one is due, and renders every active voice into
    // (left, right). modeKnob (0..1) sets the grain length; density, scatter and pitch are 0..1.
    void process (float x, float modeKnob, float density, float scatter, float pitch,
                  float& left, float& right) noexcept;

    const std::array<GrainVoice, numVoices>& getVoices() const noexcept   { return grainVoices; }
    int getBufferLength() const noexcept                                    { return grainBufferLength; }

    // Grain length in samples at this rate for a mode-knob value: 20 to 200 ms, at least 64
    // samples and at most half the buffer.
    int grainLength (float modeKnob) const noexcept;

private:
    void startGrain (int grainLengthSamples, float scatter, float pitch) noexcept;

    double sampleRate = 44100.0;
    int grainBufferLength = 0;
    std::vector<float> grainBuffer;
    int grainWritePos = 0;
    std::array<GrainVoice, numVoices> grainVoices {};
    int grainCounter = 0;
    std::mt19937 grainRandom;
    std::uniform_real_distribution<float> grainUniform { 0.0f, 1.0f };
};
