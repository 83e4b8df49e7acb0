/*
 * Sizes and zeroes the chorus buffers for a rate, and clears the feedback and low-pass outputs.
 */
#include "processor/engine/ChorusLayer.h"

void ChorusLayer::prepare (double sampleRate)
{
    const int twentyMs = (int) (longestDelaySeconds * sampleRate);
    // At 48 kHz: 960 + 8 = 968; from 2041 samples on, the length is capped at 2048.
    chorusLength = twentyMs >= 2041 ? 2048 : twentyMs + 8;

    // A one-pole at about 10 kHz, in single precision.
    chorusLowpassCoefficient = 1.0f - std::exp (-62831.996f / (float) sampleRate);

    chorusLowpassOut = {};
    chorusRawOut = {};

    for (auto& buffer : chorusBuffers)
        buffer.assign ((size_t) chorusLength, 0.0f);

    chorusWritePos = 0;
}

void ChorusLayer::clearOutputs() noexcept
{
    chorusRawOut = {};
    chorusLowpassOut = {};
}
