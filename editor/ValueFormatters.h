#pragma once

#include <juce_core/juce_core.h>

// The texts the window shows for parameter values in its knobs' bubbles and its edit popups,
// each from the control's value (the parameter's own value, not the normalised one).
namespace ValueFormatters
{
    // "decay" 0 .. 99 as the tail length: 0.5 s up to 30 s, one decimal below 10 s.
    juce::String decayText (double value);

    // "predelay" 0 .. 100 as 0 .. 500 ms.
    juce::String preDelayText (double value);

    // "mode_knob": the grain size 20 .. 200 ms in Grain mode (mode index 2), else the diffusion
    // amount in percent.
    juce::String modeKnobText (double value, int modeIndex);

    // The edit popups' rows.
    juce::String modRateText (double value);     // 0.10 .. 4.00 Hz
    juce::String hfFreqText (double value);      // 1.0 .. 16.0 kHz
    juce::String hfShelfText (double value);     // 0 dB .. -24.0 dB, never "-0.0"
    juce::String lfFreqText (double value);      // 50 .. 500 Hz
    juce::String lfMultText (double value);      // 0.00x .. 1.00x
    juce::String grainPitchText (double value);  // Pad, Crystal, Harmonic, Chromatic, Wild
}
