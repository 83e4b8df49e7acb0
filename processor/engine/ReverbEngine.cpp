/*
 * Turns parameter values into smoothed per-sample settings and runs a mono input through swell,
 * grain cloud, pre-delay, plate tank, chorus and width to give a stereo wet pair. updateParameters
 * maps each control onto a ramp target or a block value. processChannel is called for the left
 * channel first, which renders both wet channels, mixes the left and stores the right wet signal
 * in rightWet. The right-channel call then mixes that stored signal with its own input. Mode and
 * reverse changes fade the output in from silence on both channels. When no render ramp moves,
 * settings are worked out once per block instead of per sample.
 */
#include "processor/engine/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

//==============================================================================
// Every ramp with the value it restarts from at preparation and its glide time.
struct ReverbEngine::RampSetup
{
    // A pointer to member lets prepare and anyRenderRampMoving walk every ramp of any instance
    // from this one static table.
    Ramp ReverbEngine::* ramp;
    float preparationValue;
    double seconds;
};

const ReverbEngine::RampSetup ReverbEngine::rampSetups[] {
    { &ReverbEngine::decayRamp,           0.5f,  0.02 },   // tank feedback gain
    { &ReverbEngine::sizeRamp,            0.5f,  0.03 },   // tank length scale
    { &ReverbEngine::preDelayRamp,        0.0f,  0.03 },   // pre-delay in ms
    { &ReverbEngine::glazeRamp,           0.0f,  0.02 },   // chorus send
    { &ReverbEngine::modeKnobRamp,        0.5f,  0.02 },   // mode knob
    { &ReverbEngine::shimmerRatioRamp,    1.0f,  0.1  },   // pitch-shift ratio
    { &ReverbEngine::shimmerMixRamp,      0.0f,  0.1  },   // pitch-shift mix
    { &ReverbEngine::dampingRamp,         0.3f,  0.02 },   // damping amount
    { &ReverbEngine::widthRamp,           0.8f,  0.02 },   // stereo width
    { &ReverbEngine::mixRamp,             0.3f,  0.02 },   // engine dry/wet
    { &ReverbEngine::freezeRamp,          0.0f,  0.08 },   // freeze amount
    { &ReverbEngine::modDepthRamp,        0.5f,  0.03 },   // chorus depth
    { &ReverbEngine::modAmountRamp,       0.5f,  0.03 },   // chorus level
    { &ReverbEngine::modPanRamp,          0.3f,  0.03 },   // chorus right-channel sweep
    { &ReverbEngine::hfShelfRamp,         0.5f,  0.03 },   // high-shelf gain of the damping
    { &ReverbEngine::lfMultiplierRamp,    1.0f,  0.03 },   // low-band multiplier of the damping
    { &ReverbEngine::lfCoefficientRamp,   0.05f, 0.03 },   // low-band one-pole coefficient
    { &ReverbEngine::earlyDiffusionRamp,  0.75f, 0.03 },   // input-diffuser coefficients
    { &ReverbEngine::lateDiffusionRamp,   0.6f,  0.03 },   // tank allpass coefficients
};

namespace
{
    float clampAmount (float value) noexcept          { return juce::jlimit (0.0f, 100.0f, value); }
    float unitAmount (float value) noexcept           { return clampAmount (value) / 100.0f; }
    float finiteOrZero (float x) noexcept             { return std::isfinite (x) ? x : 0.0f; }

    // Leaves the range −1..1 untouched and bends anything beyond it with tanh; a NaN or infinite
    // sample becomes silence.
    float softClip (float y) noexcept
    {
        if (! std::isfinite (y))
            return 0.0f;

        // Magnitudes up to 1 pass unchanged; 1.5 becomes tanh 1.5 ≈ 0.905.
        return std::abs (y) <= 1.0f ? y : std::tanh (y);
    }
}

//==============================================================================
int ReverbEngine::modeOf (float modeValue) noexcept
{
    // Truncates to a mode index: 1.7 gives 1, anything below 0 gives 0, anything above 2 gives 2.
    return modeValue < 0.0f ? 0 : (modeValue > 2.0f ? 2 : (int) modeValue);
}

ReverbEngine::ModeShape ReverbEngine::modeShape (int mode, float m, float t) noexcept
{
    // Mode 1 with m 0.5 and t 0.5 yields 0.6, 0.42 and 0.275; the default branch yields 0.5,
    // 0.3125 and 1.65.
    switch (mode)
    {
        case 1:   { const float c = 0.8f * m + 0.2f;  return { c, 0.7f * c,   0.25f * t + 0.15f }; }
        case 2:   { const float c = 0.9f * m + 0.1f;  return { c, 0.65f * c,  0.7f * t + 0.8f }; }
        default:  return { m, 0.625f * m, 1.7f * t + 0.8f };
    }
}

float ReverbEngine::sizeFor (float size) noexcept
{
    // Size 50 maps to 0.5^1.5 ≈ 0.354, and the result stays within 0..1.
    return std::pow (juce::jlimit (0.0f, 1.0f, size / 100.0f), 1.5f);
}

float ReverbEngine::allpassScaleFor (float f) noexcept
{
    // Allpasses follow the length scale at 30 percent: f 2 gives 1.3 and f 0.5 gives 0.85.
    return (f - 1.0f) * 0.3f + 1.0f;
}

float ReverbEngine::feedbackFor (float decay) noexcept
{
    // Decay 50 gives 0.99 × 0.5^0.3 ≈ 0.804; with decay capped at 99, the gain stays below 0.99.
    return 0.99f * std::pow (juce::jlimit (0.0f, 0.99f, decay / 100.0f), 0.3f);
}

float ReverbEngine::grainFeedback (float u) noexcept
{
    // Low feedback is lifted: 0.2 becomes 0.5, while 0.4 and above pass unchanged.
    return u < 0.4f ? 0.5f * u + 0.4f : u;
}

ReverbEngine::Shimmer ReverbEngine::shimmerFor (float pitch) noexcept
{
    // Within 10 of pitch 50 there is no shift, and ratio and mix keep Shimmer's defaults. Pitch 80
    // gives distance 0.3, amount 0.5, ratio ≈ 1.414 and mix 0.25. Pitch 10 gives amount 0.75 and
    // ratio ≈ 0.595.
    const float distance = std::abs (std::min (pitch, 100.0f) / 100.0f - 0.5f);
    Shimmer shimmer;

    if (distance >= 0.1f)
    {
        const float amount = juce::jlimit (0.0f, 1.0f, (distance - 0.1f) / 0.4f);
        shimmer.ratio = pitch > 50.0f ? std::pow (2.0f, amount) : std::pow (2.0f, -amount);
        shimmer.mix = amount * amount;
    }

    return shimmer;
}

// dampHfFreq 50 gives 8500 Hz; dampLfFreq 50 gives 275 Hz.
float ReverbEngine::highDampingBaseHz (float dampHfFreq) noexcept   { return unitAmount (dampHfFreq) * 15000.0f + 1000.0f; }
float ReverbEngine::lowDampingHz (float dampLfFreq) noexcept        { return unitAmount (dampLfFreq) * 450.0f + 50.0f; }

float ReverbEngine::highShelfGainFor (float dampHfShelf) noexcept
{
    // Shelf 50 is −12 dB, a gain of about 0.251; shelf 100 is −24 dB, about 0.063.
    return std::pow (10.0f, (-24.0f * clampAmount (dampHfShelf) / 100.0f) / 20.0f);
}

float ReverbEngine::highDampingHz (int mode, float l, float baseHz) noexcept
{
    // More damping lowers the corner: l 0.4 keeps 70 percent of the base before the mode factor,
    // and the result never exceeds 18 kHz.
    return std::min ((1.0f - 0.75f * l) * baseHz * highDampingFactor[(size_t) mode], 18000.0f);
}

float ReverbEngine::onePoleCoefficient (float cornerHz, float sampleRate) noexcept
{
    // 1000 Hz at 48000 Hz gives 1 − e^−0.1309 ≈ 0.123.
    return 1.0f - std::exp (-6.2832f * cornerHz / sampleRate);
}

void ReverbEngine::setDiffusion (PlateTank::Settings& tank, int mode, float c, float w, float early, float late) noexcept
{
    // Both tank diffusions are capped at 0.7. The right half uses 0.92 and 1.08 times the left
    // values, capped again, so the two halves differ.
    const float dd1 = std::min (0.7f, 0.7f * c * late);
    const float dd2 = std::min (0.7f, secondDecayDiffusion[(size_t) mode] * c * late);

    const float ci = 0.75f * c;
    const auto diffuserCoefficient = [] (float k) { return k <= 0.0f ? 0.0f : std::min (k, 0.75f); };
    // Coefficients alternate between w and 0.75 × c, with small offsets, and are clamped to
    // 0..0.75. w 0.42 with early 0.75 gives k0 = 0.355.
    const float k0 = diffuserCoefficient (w * early + 0.04f);
    const float k1 = diffuserCoefficient (ci * early + 0.05f);
    const float k2 = diffuserCoefficient (w * early - 0.02f);
    const float k3 = diffuserCoefficient (ci * early - 0.03f);

    tank.diffusion = { k3, k1, k2, k0 };
    tank.decayDiffusion1 = { dd1, std::min (0.7f, 0.92f * dd1) };
    tank.decayDiffusion2 = { dd2, std::min (0.7f, 1.08f * dd2) };
}

float ReverbEngine::preDelayMilliseconds (float predelay) noexcept
{
    // The range 0..100 maps to 0..500 ms, so 40 gives 200 ms.
    return clampAmount (predelay) * 500.0f / 100.0f;
}

double ReverbEngine::syncedPreDelayMilliseconds (double tempoBpm, int syncRateIndex) noexcept
{
    // One beat at 120 BPM is 500 ms; two beats would be 1000 ms but are held to the 500 ms line.
    return std::min (PreDelay::longestSeconds * 1000.0, 60000.0 / tempoBpm * preDelayBeats (syncRateIndex));
}

double ReverbEngine::preDelayBeats (int syncRateIndex) noexcept
{
    constexpr double beats[] { 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0 };

    // Any index outside 0..6 falls back to a quarter beat.
    if (syncRateIndex < 0 || syncRateIndex > 6)
        return 0.25;

    return beats[syncRateIndex];
}

void ReverbEngine::setRampTarget (Ramp& ramp, float target) noexcept
{
    // The value is compared with the ramp's target, not its current value. Changes within a float
    // epsilon of the larger magnitude are ignored, so values that differ only by rounding do not
    // restart a glide.
    const float current = ramp.getTargetValue();

    if (std::isfinite (target) && std::isfinite (current))
    {
        const float difference = std::abs (target - current);

        if (difference <= std::numeric_limits<float>::min()
            || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (target), std::abs (current)))
            return;
    }
    else if (target == current)
    {
        return;
    }

    ramp.setTargetValue (target);
}

float ReverbEngine::fadeGain (int remaining) const noexcept
{
    // The gain is 0 when remaining equals fadeLength, 0.5 halfway, and nears 1 as remaining nears
    // 0.
    return 0.5f + 0.5f * std::cos (juce::MathConstants<float>::pi * (float) remaining / (float) fadeLength);
}

//==============================================================================
void ReverbEngine::prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // If canPrepare rejects the arguments, the earlier preparation is kept unchanged.
    if (! canPrepare (newSampleRate, maximumExpectedSamplesPerBlock))
        return;

    sampleRate = newSampleRate;
    blockSize = maximumExpectedSamplesPerBlock;

    preDelay.prepare (sampleRate);
    tank.prepare (sampleRate);
    reset();

    grains.prepare (sampleRate);

    // Channel buffers hold at least 8192 samples or four blocks; processChannel renders only that
    // many samples and passes the rest dry.
    const auto channelBufferSize = std::max ((size_t) 8192, (size_t) 4 * (size_t) maximumExpectedSamplesPerBlock);
    rightWet.resize (channelBufferSize);
    leftDry.resize (channelBufferSize);
    leftPassDone = false;

    // At 48000 Hz the fade lasts 1440 samples.
    fadeLength = (int) (0.03 * sampleRate);

    width.prepare (sampleRate);
    chorus.prepare (sampleRate);

    swell.prepare (sampleRate);
    fadeCounter = 0;

    // Each ramp takes its glide time for this rate and jumps straight to its preparation value, so
    // no glide starts from stale values.
    for (const auto& setup : rampSetups)
    {
        auto& ramp = this->*(setup.ramp);
        ramp.reset (sampleRate, setup.seconds);
        ramp.setCurrentAndTargetValue (setup.preparationValue);
    }
}

void ReverbEngine::reset() noexcept
{
    preDelay.reset();
    tank.reset();
}

//==============================================================================
void ReverbEngine::updateParameters (const ReverbEngineParameters& p) noexcept
{
    bypassed = p.bypass > 0.5f;

    const bool reverse = p.color > 0.5f;

    // Toggling reverse restarts the swell and starts the fade, so the change enters from silence.
    if (reverse != reverseOn)
    {
        reverseOn = reverse;
        swell.restart();
        fadeCounter = fadeLength;
    }

    const int newMode = modeOf (p.mode);

    // A mode change also clears the chorus outputs, restarts the swell and fades the output in.
    if (newMode != mode)
    {
        mode = newMode;
        fadeCounter = fadeLength;
        chorus.clearOutputs();
        swell.restart();
    }

    const float effectiveMix = p.wetLock > 0.5f ? 100.0f : p.mix;

    const bool freezeOn = p.freeze > 0.5f;

    // The swell is emptied only on the rising edge of freeze while reverse is on; freezeWasOn
    // tracks the previous state.
    if (freezeOn && ! freezeWasOn && reverseOn)
        swell.clear();

    freezeWasOn = freezeOn;
    setRampTarget (freezeRamp, freezeOn ? 1.0f : 0.0f);

    setRampTarget (decayRamp, feedbackFor (p.decay));
    setRampTarget (sizeRamp, sizeFor (p.size));
    // With dryCopyMade the mix is fully wet. Otherwise wet lock forces a mix of 100.
    setRampTarget (mixRamp, p.dryCopyMade ? 1.0f : juce::jlimit (0.0f, 1.0f, effectiveMix / 100.0f));

    // Color on also turns tempo sync on, so reverse uses the synced pre-delay and swell chunk
    // whenever a positive tempo is known.
    tempoSync = p.tempoSync > 0.5f || p.color > 0.5f;
    syncRateIndex = (int) p.syncRate;
    tempoBpm = p.hostBpm;

    setRampTarget (glazeRamp, p.stereoDrift / 100.0f);
    setRampTarget (preDelayRamp, preDelayMilliseconds (p.predelay));
    setRampTarget (modeKnobRamp, unitAmount (p.modeKnob));
    setRampTarget (widthRamp, unitAmount (p.width));
    setRampTarget (dampingRamp, unitAmount (p.damping));

    const auto shimmer = shimmerFor (p.pitch);
    setRampTarget (shimmerRatioRamp, shimmer.ratio);
    setRampTarget (shimmerMixRamp, shimmer.mix);

    // The chorus rate runs from 0.1 to 4 Hz and takes effect at once, without a ramp.
    modRateHz = unitAmount (p.modRate) * 3.9f + 0.1f;
    setRampTarget (modDepthRamp, unitAmount (p.modDepth));
    setRampTarget (modAmountRamp, unitAmount (p.modAmount));
    setRampTarget (modPanRamp, unitAmount (p.modPan));

    setRampTarget (earlyDiffusionRamp, unitAmount (p.diffEarly));
    setRampTarget (lateDiffusionRamp, unitAmount (p.diffLate));

    // The low corner becomes a ramp target once per block in renderCore; the high corner becomes a
    // coefficient per sample in nextSampleSettings.
    hfDampHz = highDampingBaseHz (p.dampHfFreq);
    setRampTarget (hfShelfRamp, highShelfGainFor (p.dampHfShelf));
    lfDampHz = lowDampingHz (p.dampLfFreq);
    setRampTarget (lfMultiplierRamp, unitAmount (p.dampLfMult));

    grainDensity = unitAmount (p.grainDensity);
    grainScatter = unitAmount (p.grainScatter);
    grainPitch = unitAmount (p.grainPitch);
    grainBlend = unitAmount (p.grainBlend);
}

//==============================================================================
void ReverbEngine::processChannel (const float* input, float* output, int numSamples, float channelSelector) noexcept
{
    if (numSamples <= 0)
        return;

    if (bypassed)
    {
        if (input != output)
            std::copy (input, input + numSamples, output);

        return;
    }

    // Only as many samples as the channel buffers hold are rendered.
    const int n = std::min (numSamples, (int) rightWet.size());

    // The left pass renders both wet channels; the right pass only mixes what the left pass
    // stored.
    if (channelSelector < 0.5f)
    {
        // A non-finite input sample is taken as silence, so that it cannot poison the tank.
        auto* dry = leftDry.data();

        for (int j = 0; j < n; ++j)
            dry[j] = finiteOrZero (input[j]);

        // The right pass replays the fade from this count, so both channels fade alike even though
        // only the left pass decrements fadeCounter.
        fadeCounterAtBlockStart = fadeCounter;

        renderCore (dry, output, n);

        for (int j = 0; j < n; ++j)
        {
            const float m = mixRamp.getNextValue();
            // Mix 0.3 takes 0.7 of the dry sample and 0.3 of the wet.
            float y = (1.0f - m) * dry[j] + m * output[j];

            if (fadeCounter > 0)
            {
                y *= fadeGain (fadeCounter);
                --fadeCounter;
            }

            output[j] = softClip (y);
        }

        // Samples beyond the channel buffers pass dry, non-finite ones as silence.
        for (int j = n; j < numSamples; ++j)
            output[j] = finiteOrZero (input[j]);

        leftPassDone = true;
    }
    else
    {
        const auto* wet = rightWet.data();

        for (int j = 0; j < n; ++j)
        {
            const float m = mixRamp.getNextValue();
            float y = (1.0f - m) * finiteOrZero (input[j]) + m * wet[j];
            // remaining counts down from the left pass's starting value, giving the gain the left
            // channel had at the same index.
            const int remaining = fadeCounterAtBlockStart - j;

            if (remaining > 0)
                y *= fadeGain (remaining);

            output[j] = softClip (y);
        }

        for (int j = n; j < numSamples; ++j)
            output[j] = finiteOrZero (input[j]);

        leftPassDone = false;
    }
}

//==============================================================================
bool ReverbEngine::anyRenderRampMoving() const noexcept
{
    // mixRamp is left out because processChannel advances it; the other ramps are advanced per
    // rendered sample.
    for (const auto& setup : rampSetups)
        if (setup.ramp != &ReverbEngine::mixRamp && (this->*(setup.ramp)).isSmoothing())
            return true;

    return false;
}

void ReverbEngine::nextSampleSettings (SampleSettings& s, BlockConstants& block) noexcept
{
    // Each call takes one step from every render ramp. While ramps move it runs once per sample;
    // with all of them at rest, one call serves the whole block.
    float u = decayRamp.getNextValue();
    const float t = sizeRamp.getNextValue();
    float pd = preDelayRamp.getNextValue();
    const float o = glazeRamp.getNextValue();
    const float m = modeKnobRamp.getNextValue();
    float l = dampingRamp.getNextValue();
    const float h = widthRamp.getNextValue();
    const float dE = earlyDiffusionRamp.getNextValue();
    const float dL = lateDiffusionRamp.getNextValue();
    const float g = freezeRamp.getNextValue();

    // Freeze fades the input and the damping out and drives the feedback toward 0.999.
    const float E = 1.0f - g;

    // Freeze g 0.5 halves the damping and moves a feedback of 0.8 halfway toward 0.999, to 0.8995.
    if (g > 0.001f)
    {
        l = l * E;
        u = u + (0.999f - u) * g;
    }

    // The pre-delay ramp still advances here even when the synced value replaces it.
    if (block.synced)
        pd = block.syncedPreDelayMs;

    const auto modeIndex = (size_t) mode;
    const auto shape = modeShape (mode, m, t);
    l = dampingScale[modeIndex] * l;

    s.inputGain = E;

    const float md = modDepthRamp.getNextValue();
    const float ma = modAmountRamp.getNextValue();
    const float mp = modPanRamp.getNextValue();
    const float cd = 0.8f * md;

    // In grain mode the mode knob sets the grain length, density sets the interval, and low
    // feedback is lifted.
    if (mode == 2)
    {
        s.grainLength = grains.grainLength (m);
        s.grainInterval = GrainCloud::grainInterval (s.grainLength, grainDensity);
        u = grainFeedback (u);
    }

    s.shimmerRatio = shimmerRatioRamp.getNextValue();
    // The shimmer mix falls along with freeze's input fade.
    s.shimmerMix = shimmerMixRamp.getNextValue() * E;

    // Damping values for this sample. The high-damping coefficient only changes with its corner.
    s.lfCoefficient = lfCoefficientRamp.getNextValue();

    const float highCornerHz = highDampingHz (mode, l, hfDampHz);

    // The exponential in onePoleCoefficient runs only when the corner moves; block carries the
    // last corner from sample to sample.
    if (highCornerHz != block.lastHighDampingHz)
    {
        block.lastHighDampingHz = highCornerHz;
        block.highDampingCoefficient = onePoleCoefficient (highCornerHz, block.fs);
    }

    s.hfCoefficient = block.highDampingCoefficient;
    // Damping also cuts the shelf gain: l 0.5 keeps 55 percent of the ramped shelf.
    s.hfShelfGain = (1.0f - 0.9f * l) * hfShelfRamp.getNextValue();

    const float lm = lfMultiplierRamp.getNextValue();
    // During freeze the multiplier moves toward min(1, lm), and at g 1 it equals exactly that.
    s.lfMultiplier = g > 0.001f ? lm * E + g * std::min (1.0f, lm) : lm;

    // At 48000 Hz, 200 ms gives 9600 samples; PreDelay limits the value to its line.
    s.preDelaySamples = (int) (block.fs * pd * 0.001f);

    s.tank.bandwidth = inputBandwidth[modeIndex];
    setDiffusion (s.tank, mode, shape.c, shape.w, dE, dL);
    s.tank.decay = u;
    tank.setLengthScales (s.tank, allpassScaleFor (shape.f), shape.f);

    s.chorus = chorus.makeSettings (cd, md, ma, mp, o, E);
    s.width = width.makeSettings (h);
}

void ReverbEngine::renderCore (const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    BlockConstants block;
    block.fs = (float) sampleRate;
    // Sync needs a positive tempo; otherwise the ramped pre-delay is used.
    block.synced = tempoSync && tempoBpm > 0.0;
    block.syncedPreDelayMs = block.synced ? (float) syncedPreDelayMilliseconds (tempoBpm, syncRateIndex) : 0.0f;

    const int syncedSwellChunk = block.synced && swell.getCapacity() > 0 ? swell.syncedChunkLength (tempoBpm, syncRateIndex, sampleRate) : 0;
    // A rate at or below the sweep's own frequency (a few hertz) cannot carry it: it then stands
    // still, so that its phase, which runs on through a preparation, never runs away.
    double modLfoIncrement = modRateHz / sampleRate;

    if (modLfoIncrement >= 1.0)
        modLfoIncrement = 0.0;

    const int rightWetSize = (int) rightWet.size();
    auto* rightOut = rightWet.data();

    tank.setExcursionForMode (mode);

    // The low-damping target depends on per-block values only; setting it once before the first
    // sample is the same as setting it before every sample.
    setRampTarget (lfCoefficientRamp, onePoleCoefficient (lfDampHz, block.fs));

    // While no ramp moves, every setting derived from them is the same for the whole block: work
    // it out once. (A ramp at rest returns its target and does not change.)
    const bool steady = ! anyRenderRampMoving();
    SampleSettings settings;

    if (steady)
        nextSampleSettings (settings, block);

    for (int j = 0; j < numSamples; ++j)
    {
        if (! steady)
            nextSampleSettings (settings, block);

        const auto& s = settings;

        // Freeze scales the input by 1 − g, so at full freeze nothing new enters.
        float x = input[j] * s.inputGain;

        if (reverseOn)
            x = swell.process (x, syncedSwellChunk);

        modLfoPhase = (float) (modLfoPhase + modLfoIncrement);

        if (modLfoPhase > 1.0f)
            modLfoPhase -= 1.0f;

        float gL = 0.0f, gR = 0.0f;

        if (mode == 2)
        {
            grains.process (x, s.grainLength, s.grainInterval, grainScatter, grainPitch, gL, gR);
            // The grain sum supplies 70 percent of the tank's input, and the unprocessed sample
            // the other 30 percent.
            x = 0.3f * x + 0.7f * (gL + gR);
        }

        // These are written into the tank's members before each sample because processHalf reads
        // them from there.
        tank.shimmer.shimmerRatio = s.shimmerRatio;
        tank.shimmer.shimmerMix = s.shimmerMix;
        tank.lfCoefficient = s.lfCoefficient;
        tank.hfCoefficient = s.hfCoefficient;
        tank.hfShelfGain = s.hfShelfGain;
        tank.lfMultiplier = s.lfMultiplier;

        // Swell and grains run before the pre-delay, so the pre-delay delays them too.
        const float y = preDelay.process (x, s.preDelaySamples);

        float left, right;
        tank.process (y, s.tank, left, right);

        if (mode == 2)
        {
            // grainBlend 0.25 keeps 0.75 of the tank output and adds 0.25 of the grains directly.
            left = left * (1.0f - grainBlend) + gL * grainBlend;
            right = right * (1.0f - grainBlend) + gR * grainBlend;
        }

        chorus.process (left, right, s.chorus, modLfoPhase, sampleRate);
        width.process (left, right, s.width);

        output[j] = left;

        // Right samples go to rightWet for the right-channel pass to mix.
        if (j < rightWetSize)
            rightOut[j] = right;
    }
}
