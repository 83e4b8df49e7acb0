#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/engine/ChorusLayer.h"
#include "processor/engine/GrainCloud.h"
#include "processor/engine/PlateTank.h"
#include "processor/engine/PreDelay.h"
#include "processor/engine/ReverbEngineParameters.h"
#include "processor/engine/ReverseSwell.h"
#include "processor/engine/WidthStage.h"

// The plug-in's reverb: renders a stereo pair of wet signals from the left input in one of three
// modes (0 Space, 1 Plate, 2 Grain) and blends it with the dry input. Around the plate tank it runs
// the pre-delay, the granular voice cloud, the shimmer inside the tank, the reverse swell, the
// chorus layer, the width stage, the freeze ramp and the output fade used on mode changes.
//
// Per block: updateParameters once, then processChannel for the left channel and, in stereo, for
// the right. Every audible setting glides through a linear ramp advanced once per sample. All
// storage is sized by prepare; nothing after it allocates.
class ReverbEngine
{
public:
    ReverbEngine() = default;

    // The lowest rate the engine prepares for. Below one sample a second there is no audio to speak
    // of: the grain buffer would hold nothing, and lower still the processor's filters could not
    // even be designed.
    static constexpr double minimumSampleRate = 1.0;

    // Whether prepare takes this rate and block size: a finite rate of at least the minimum and a
    // positive block size.
    static bool canPrepare (double sampleRate, int maximumExpectedSamplesPerBlock) noexcept
    {
        return std::isfinite (sampleRate) && sampleRate >= minimumSampleRate && maximumExpectedSamplesPerBlock > 0;
    }

    // Sizes and clears every buffer for this rate and block size and restarts every ramp from its
    // preparation value. Every line keeps at least one sample, however low the rate. A rate or
    // block size that canPrepare refuses changes nothing.
    void prepare (double newSampleRate, int maximumExpectedSamplesPerBlock);

    // Clears the pre-delay and the tank (lines, modulation phase, bandwidth, high damping, feedback).
    void reset() noexcept;

    // The per-block update: maps one block's raw parameter values onto the engine's settings and
    // ramp targets, and starts the output fade on a change of mode or of the reverse switch.
    void updateParameters (const ReverbEngineParameters& parameters) noexcept;

    // One channel of the block, in place or not. Selector 0.0 is the left channel, which renders
    // the wet pair; 1.0 the right, which must follow the left one of the same block.
    void processChannel (const float* input, float* output, int numSamples, float channelSelector) noexcept;

    // Renders the wet pair for the left input: left into output, right into the right-wet buffer.
    void renderCore (const float* input, float* output, int numSamples) noexcept;

    // Restarts the grain generator from a fixed seed, so that Grain mode can be reproduced.
    void seedGrainRandom (std::uint32_t seed)   { grains.seed (seed); }

    // Read-only views, for tests and tools.
    double getSampleRate() const noexcept                { return sampleRate; }
    int getBlockSize() const noexcept                    { return blockSize; }
    int getMode() const noexcept                         { return mode; }
    int getFadeLength() const noexcept                   { return fadeLength; }
    int getChannelBufferSize() const noexcept            { return (int) rightWet.size(); }
    const PlateTank& getTank() const noexcept            { return tank; }
    const PreDelay& getPreDelay() const noexcept         { return preDelay; }
    const GrainCloud& getGrainCloud() const noexcept     { return grains; }
    const ReverseSwell& getReverseSwell() const noexcept { return swell; }
    const ChorusLayer& getChorusLayer() const noexcept   { return chorus; }
    const WidthStage& getWidthStage() const noexcept     { return width; }

    //==============================================================================
    // How the engine turns its settings into its arithmetic. ReverbTailEstimate works out the
    // tail from these same pieces, so the tail reported to hosts follows the engine exactly.

    // Mode constants by mode (0 Space, 1 Plate, 2 Grain).
    static constexpr float inputBandwidth[]        { 0.7f, 0.9999f, 0.9995f };
    static constexpr float dampingScale[]          { 1.0f, 0.3f, 0.7f };
    static constexpr float secondDecayDiffusion[]  { 0.5f, 0.65f, 0.55f };
    static constexpr float highDampingFactor[]     { 0.35f, 1.8f, 1.0f };

    // The mode a raw "mode" value selects.
    static int modeOf (float modeValue) noexcept;

    // The tank's diffusion base c, its second base w and its length scale f, from the mode knob m
    // and the size t (both 0 to 1, as their ramps give them).
    struct ModeShape
    {
        float c, w, f;
    };

    static ModeShape modeShape (int mode, float m, float t) noexcept;

    // The size t a raw "size" ramps to.
    static float sizeFor (float size) noexcept;

    // The tank allpasses' length scale fa for the tank's length scale f.
    static float allpassScaleFor (float f) noexcept;

    // The tank feedback gain a raw "decay" ramps to, and what Grain mode makes of a low one.
    static float feedbackFor (float decay) noexcept;
    static float grainFeedback (float u) noexcept;

    // The shimmer's ratio and mix for a raw "pitch": nothing within ±10 of its centre, then up to
    // an octave up or down, mixed in by the square of the distance.
    struct Shimmer
    {
        float ratio = 1.0f, mix = 0.0f;
    };

    static Shimmer shimmerFor (float pitch) noexcept;

    // The damping: the high corner before the damping amount moves it, the low band's corner and
    // the high shelf's gain, from their raw values; the high corner for a damping amount l (the
    // mode's scale applied); a one-pole lowpass coefficient for a corner.
    static float highDampingBaseHz (float dampHfFreq) noexcept;
    static float lowDampingHz (float dampLfFreq) noexcept;
    static float highShelfGainFor (float dampHfShelf) noexcept;
    static float highDampingHz (int mode, float l, float baseHz) noexcept;
    static float onePoleCoefficient (float cornerHz, float sampleRate) noexcept;

    // The input diffusers' and the tank allpasses' coefficients for the bases c and w and the early
    // and late diffusion amounts (0 to 1).
    static void setDiffusion (PlateTank::Settings& tank, int mode, float c, float w, float early, float late) noexcept;

    // Pre-delay in milliseconds for a raw "predelay", and when it follows the tempo.
    static float preDelayMilliseconds (float predelay) noexcept;
    static double syncedPreDelayMilliseconds (double tempoBpm, int syncRateIndex) noexcept;

    // Pre-delay length of a sync-rate choice in beats.
    static double preDelayBeats (int syncRateIndex) noexcept;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // Ramps take a new target only when it differs from the current one by more than float
    // rounding (relative epsilon, absolute smallest normal).
    static void setRampTarget (Ramp& ramp, float target) noexcept;

    // Raised-cosine fade-in gain with `remaining` samples of the fade still to run.
    float fadeGain (int remaining) const noexcept;

    // Everything one sample of the renderer takes from the ramps (mode constants, damping, tank,
    // chorus and width settings), worked out in the order the ramps are read.
    struct SampleSettings
    {
        float inputGain = 1.0f;          // 1 − freeze
        int grainLength = 64;
        int grainInterval = 1;
        float shimmerRatio = 1.0f;
        float shimmerMix = 0.0f;
        float lfCoefficient = 0.0f;
        float hfCoefficient = 0.0f;
        float hfShelfGain = 1.0f;
        float lfMultiplier = 1.0f;
        int preDelaySamples = 0;
        PlateTank::Settings tank;
        ChorusLayer::Settings chorus;
        WidthStage::Settings width;
    };

    // What the renderer works out once per block.
    struct BlockConstants
    {
        float fs = 44100.0f;
        bool synced = false;
        float syncedPreDelayMs = 0.0f;
        float lastHighDampingHz = -1.0f;
        float highDampingCoefficient = 0.0f;
    };

    // Advances every ramp the renderer reads by one sample and works out that sample's settings.
    void nextSampleSettings (SampleSettings& settings, BlockConstants& block) noexcept;

    // Whether any ramp the renderer reads is still gliding.
    bool anyRenderRampMoving() const noexcept;

    //==============================================================================
    // Tank section
    double sampleRate = 44100.0;
    PreDelay preDelay;
    PlateTank tank;

    // Grain section
    GrainCloud grains;

    // Channel buffers
    std::vector<float> rightWet;
    std::vector<float> leftDry;
    bool leftPassDone = false;

    // Control block
    int blockSize = 512;
    int mode = 0;
    bool reverseOn = false;
    ReverseSwell swell;
    bool bypassed = false;
    bool freezeWasOn = false;
    bool tempoSync = false;
    int syncRateIndex = 0;
    double tempoBpm = 120.0;

    int fadeCounter = 0;
    int fadeLength = 512;
    int fadeCounterAtBlockStart = 0;

    Ramp decayRamp, sizeRamp, preDelayRamp, glazeRamp, modeKnobRamp, shimmerRatioRamp, shimmerMixRamp,
         dampingRamp, widthRamp, mixRamp, freezeRamp;

    float modLfoPhase = 0.0f;
    float modRateHz = 0.0f;
    ChorusLayer chorus;
    Ramp modDepthRamp, modAmountRamp, modPanRamp;

    float hfDampHz = 8000.0f;
    float lfDampHz = 200.0f;
    Ramp hfShelfRamp, lfMultiplierRamp, lfCoefficientRamp;

    float grainDensity = 0.5f;
    float grainScatter = 0.3f;
    float grainPitch = 0.5f;
    float grainBlend = 0.3f;

    Ramp earlyDiffusionRamp, lateDiffusionRamp;

    WidthStage width;

    struct RampSetup;
    static const RampSetup rampSetups[];
};
