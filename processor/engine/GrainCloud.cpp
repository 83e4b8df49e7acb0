/*
 * Records each input sample into a circular buffer and plays up to 16 grains back out of it as a
 * stereo pair. prepare sizes the buffer and the window cache for a rate and must run before
 * process. process writes the sample, starts a grain through startGrain once the counter reaches
 * the interval, then sums every active voice. Each voice reads with linear interpolation at its
 * own increment, is weighted by a Hann window and is panned linearly. Voices whose length equals
 * the most recently started grain length share one window table, whose entries are marked current
 * by a generation stamp.
 */
#include "processor/engine/GrainCloud.h"

#include <algorithm>

namespace
{
    // The interval sets: playback ratios taken exactly as written, and the random detune spread
    // of each. Chosen by grain pitch in steps of 0.2 ("Pad", "Crystal", "Harmonic", "Chromatic",
    // "Wild").
    struct IntervalSet
    {
        const double* ratios;
        int size;
        double detuneSpread;
    };

    constexpr double setA[] { 0.5, 1.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0 };
    constexpr double setB[] { 0.5, 0.6667, 1.0, 1.0, 1.3348, 1.4983, 2.0, 2.0 };
    constexpr double setC[] { 0.7937, 0.8409, 1.0, 1.1892, 1.2599, 1.3348, 1.4983, 2.0 };
    constexpr double setD[] { 0.5, 0.5946, 0.6667, 0.7071, 0.7937, 0.8409, 0.8909, 0.9439,
                              1.0, 1.0595, 1.1225, 1.1892, 1.2599, 1.3348, 1.4142, 1.4983 };
    constexpr double setE[] { 0.25, 0.3536, 0.5, 0.5946, 0.7071, 1.4142, 1.5874, 1.7818,
                              2.0, 2.3784, 2.8284, 3.0, 3.1748, 4.0, 0.4204, 2.5198 };

    IntervalSet intervalSetFor (float pitch) noexcept
    {
        // Pitch 0.5, for example, fails the first two tests and gets setC with spread 0.008.
        if (pitch < 0.2f)  return { setA, 8, 0.002 };
        if (pitch < 0.4f)  return { setB, 8, 0.005 };
        if (pitch < 0.6f)  return { setC, 8, 0.008 };
        if (pitch < 0.8f)  return { setD, 16, 0.012 };
        // Any pitch of 0.8 or more, values above 1 included, falls through to the last set; a NaN
        // pitch fails every test and also lands here.
        return { setE, 16, 0.025 };
    }
}

GrainCloud::GrainCloud()
    : grainRandom (std::random_device{}())
{
}

void GrainCloud::seed (std::uint32_t newSeed)
{
    grainRandom.seed (newSeed);
    // Resetting the distribution drops any state it carries, so draws after seed depend only on
    // the new seed.
    grainUniform.reset();
}

void GrainCloud::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48000 Hz this is 96000 samples; a negative result becomes an empty buffer through the max
    // below.
    grainBufferLength = (int) (bufferSeconds * newSampleRate);
    grainBuffer.assign ((size_t) std::max (0, grainBufferLength), 0.0f);
    grainWritePos = 0;

    // Voices go back to their defaults so that no grain from an earlier rate keeps reading
    // positions of the old buffer.
    for (auto& voice : grainVoices)
        voice = GrainVoice {};

    grainCounter = 0;

    // The longest grain is half the buffer (or 64 samples).
    const auto longestGrain = (size_t) std::max (64, grainBufferLength / 2);
    // Entries are indexed by age, which stays below the voice length, so this covers any length
    // grainLength returns; a 96000-sample buffer gives 48000 entries.
    windowCache.assign (longestGrain, 0.0f);
    windowStamps.assign (longestGrain, 0);
    // Stamps and generation both start at 0. windowCacheLength 0 makes the first grain's
    // useWindowLength bump the generation to 1, so every stamp then reads as not yet computed.
    windowGeneration = 0;
    windowCacheLength = 0;
}

void GrainCloud::useWindowLength (int length) noexcept
{
    if (length == windowCacheLength)
        return;

    windowCacheLength = length;

    // When the counter wraps to 0 it could equal old stamps, so the stamps are cleared and
    // counting restarts at 1, making a 0 stamp again mean not computed.
    if (++windowGeneration == 0)
    {
        std::fill (windowStamps.begin(), windowStamps.end(), 0);
        windowGeneration = 1;
    }
}

int GrainCloud::grainLength (float modeKnob) const noexcept
{
    // Mode knob 0.5 at 48000 Hz gives (0.5 × 180 + 20) ms = 110 ms, which is 5280 samples, well
    // inside [64, 48000].
    const int nominal = (int) ((float) sampleRate * (modeKnob * 180.0f + 20.0f) * 0.001f);
    return std::max (64, std::min (grainBufferLength / 2, nominal));
}

void GrainCloud::process (float x, int length, int interval, float scatter, float pitch,
                          float& left, float& right) noexcept
{
    const int bufferLength = grainBufferLength;
    auto* buffer = grainBuffer.data();

    // The write position advances before startGrain, so a new grain's start is measured from the
    // slot after this sample.
    buffer[grainWritePos] = x;

    if (++grainWritePos == bufferLength)
        grainWritePos = 0;

    // An interval of 0 or less counts as 1, which starts a grain every sample; startGrain zeroes
    // the counter.
    if (++grainCounter >= std::max (1, interval))
        startGrain (length, scatter, pitch);

    float gL = 0.0f;
    float gR = 0.0f;

    for (auto& voice : grainVoices)
    {
        if (! voice.active)
            continue;

        // Age is incremented after rendering, so a voice plays ages 0 to length − 1 and is dropped
        // on the call where age reaches length.
        const float progress = (float) voice.age / (float) voice.length;

        if (progress >= 1.0f)
        {
            voice.active = false;
            continue;
        }

        // Voices started earlier with another length compute the cosine directly.
        const float wnd = voice.length == windowCacheLength ? cachedWindow (voice.age) : window (voice.age, voice.length);

        int index = (int) voice.position;

        // The position itself is never wrapped, so pitch ratios above 1 carry it past the end;
        // only the index is reduced. Position 96003.4 in a 96000 buffer reads index 3.
        if (index >= bufferLength || index < 0)
        {
            index %= bufferLength;

            if (index < 0)
                index += bufferLength;
        }

        // The neighbour wraps to 0 so that interpolation carries on across the circular seam.
        const int next = index + 1 == bufferLength ? 0 : index + 1;
        const double fraction = voice.position - std::floor (voice.position);
        const double sample = (1.0 - fraction) * buffer[index] + fraction * buffer[next];

        voice.position += voice.increment;
        ++voice.age;

        // With pan 0.25, 0.75 of the windowed sample goes left and 0.25 goes right.
        gL = (float) (gL + (1.0f - voice.pan) * wnd * sample);
        gR = (float) (gR + voice.pan * wnd * sample);
    }

    left = gL * 0.7f;
    right = gR * 0.7f;
}

void GrainCloud::startGrain (int length, float scatter, float pitch) noexcept
{
    // Zeroing the counter here times the next grain from this one.
    grainCounter = 0;

    // The first idle voice; with all of them busy, the oldest (lowest index among equals).
    size_t chosen = grainVoices.size();

    for (size_t v = 0; v < grainVoices.size(); ++v)
    {
        if (! grainVoices[v].active)
        {
            chosen = v;
            break;
        }
    }

    if (chosen == grainVoices.size())
    {
        chosen = 0;

        for (size_t v = 1; v < grainVoices.size(); ++v)
            if (grainVoices[v].age > grainVoices[chosen].age)
                chosen = v;
    }

    auto& voice = grainVoices[chosen];
    voice.active = true;
    voice.length = length;
    // A new length invalidates the table for every voice still playing the previous length, and
    // those voices then compute their window directly.
    useWindowLength (length);
    voice.age = 0;

    const auto set = intervalSetFor (pitch);
    const float r1 = grainUniform (grainRandom);
    // r1 × size picks an index; r1 0.53 with 8 ratios gives index 4. The modulo keeps the index in
    // range should the product reach size.
    const double ratio = set.ratios[(int) (r1 * (float) set.size) % set.size];

    const float r2 = grainUniform (grainRandom);
    // Detune is centred on 1: r2 0.75 with spread 0.008 gives 1 + 0.25 × 0.008 = 1.002 times the
    // ratio.
    voice.increment = ratio * (((double) r2 - 0.5) * set.detuneSpread + 1.0);

    const float r3 = grainUniform (grainRandom);
    voice.pan = r3;

    const float r4 = grainUniform (grainRandom);
    const int bufferLength = grainBufferLength;
    // A 96000 buffer with length 5280 and scatter 0.5 gives reach 5280 + 45360 = 50640, and r4 0.5
    // then gives back (50640 − 5280) × 0.5 = 22680.
    const int reach = length + (int) (scatter * (float) (bufferLength - length));
    const int back = (int) ((float) (std::min (bufferLength, reach) - length) * r4);
    // length + back never exceeds the buffer, so adding bufferLength keeps the value non-negative
    // before the modulo.
    voice.position = (double) ((bufferLength + grainWritePos - length - back) % bufferLength);
}
