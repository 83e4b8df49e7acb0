/*
 * Turns each control's raw parameter value into the short text shown for it, each function mapping
 * the value linearly (or through a curve for the decay) to a physical unit and rounding it for
 * display. The functions are stateless and independent of each other, so they can be called in any
 * order.
 */
#include "editor/ValueFormatters.h"

#include <cmath>

namespace ValueFormatters
{
    juce::String decayText (double value)
    {
        // The tail length that the tank's feedback for this setting gives, capped at 30 s.
        auto x = (float) value * 0.01f;
        // The floor of 0.001 keeps the power finite at value 0: 0.001^0.3 * 0.99 ≈ 0.125, which
        // gives about 0.5 s. The factor 0.99 keeps x below 1 up to value 100, so the log stays
        // negative and the seconds positive.
        x = std::pow (juce::jmax (x, 0.001f), 0.3f) * 0.99f;

        auto seconds = -0.45f / std::log10 (juce::jmax (x, 0.001f));
        // At 99, x ≈ 0.987 and the formula gives about 79 s, so the cap is what shows at the top
        // of the range.
        seconds = juce::jmin (seconds, 30.0f);

        if (seconds < 10.0f)
            return juce::String (seconds, 1) + " s";

        return juce::String (juce::roundToInt (seconds)) + " s";
    }

    juce::String preDelayText (double value)
    {
        // The cast truncates rather than rounds: 50.3 gives 251 ms.
        return juce::String ((int) (value * 5.0)) + " ms";
    }

    juce::String modeKnobText (double value, int modeIndex)
    {
        if (modeIndex == 2)
            return juce::String ((int) (value * 1.8 + 20.0)) + " ms";

        return juce::String ((int) value) + " %";
    }

    juce::String modRateText (double value)
    {
        const auto rate = (float) value * 0.01f * 3.9f + 0.1f;
        return juce::String (rate, 2) + " Hz";
    }

    juce::String hfFreqText (double value)
    {
        // Example: 50 gives 8500 Hz, shown as "8.5 kHz". The Hz branch below is reached only for
        // values under 0.
        const auto hertz = (int) (value * 0.01 * 15000.0 + 1000.0);

        if (hertz < 1000)
            return juce::String (hertz) + " Hz";

        return juce::String (hertz / 1000.0, 1) + " kHz";
    }

    juce::String hfShelfText (double value)
    {
        const auto shelf = (float) value * 0.01f * -24.0f;

        // Example: 0.4 gives -0.096, which shows as "0 dB", while 0.5 gives -0.12, which shows as
        // "-0.1 dB".
        if (shelf > -0.1f)
            return "0 dB";

        return juce::String (shelf, 1) + " dB";
    }

    juce::String lfFreqText (double value)
    {
        return juce::String ((int) (value * 0.01 * 450.0 + 50.0)) + " Hz";
    }

    juce::String lfMultText (double value)
    {
        return juce::String ((float) value * 0.01f, 2) + "x";
    }

    juce::String grainPitchText (double value)
    {
        if (value < 20.0)  return "Pad";
        if (value < 40.0)  return "Crystal";
        if (value < 60.0)  return "Harmonic";
        if (value < 80.0)  return "Chromatic";
        return "Wild";
    }
}
