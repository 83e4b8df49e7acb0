/*
 * Checks the processor's parameter list against a hand-written table of identifier, display name,
 * type, range, step, skew, default, label and choice names, in the order the host sees them. The
 * first test walks the processor's parameters by index beside the table, so adding, removing or
 * reordering a parameter must be mirrored in the table. The other two tests pin down the skewed
 * cut-filter mapping and the text the framework gives a host for display.
 */
#include <gtest/gtest.h>
#include "processor/OrvalleAudioProcessor.h"

namespace
{
    // Which JUCE parameter class a table row must be; hasKind turns it into a dynamic_cast check.
    enum class Kind { Bool, Choice, Int, Float };

    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        Kind kind;
        // Compared against the parameter's NormalisableRange; step is compared only for
        // Kind::Float rows.
        float start, end, step, skew;
        // In raw units, not 0 to 1; the test converts the parameter's normalised default before
        // comparing.
        float defaultValue;
        const char* label;
        // Left empty except on Choice rows, whose names must match exactly and in the same order.
        juce::StringArray choices {};
    };

    // Row i is compared with getParameters()[i], so the order of the rows is itself under test.
    const ExpectedParameter expectedLayout[] =
    {
        { "bypass",        "Bypass",          Kind::Bool,   0, 1, 1, 1, 0, "" },
        { "color",         "Color",           Kind::Bool,   0, 1, 1, 1, 0, "" },
        { "mode",          "Mode",            Kind::Choice, 0, 2, 1, 1, 0, "", { "Space", "Plate", "Grain" } },
        { "freeze",        "Freeze",          Kind::Bool,   0, 1, 1, 1, 0, "" },
        { "tempo_sync",    "Tempo Sync",      Kind::Bool,   0, 1, 1, 1, 0, "" },
        { "sync_rate",     "Sync Rate",       Kind::Choice, 0, 6, 1, 1, 3, "", { "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars" } },
        { "decay",         "Decay",           Kind::Int,    0, 99, 1, 1, 56, "" },
        { "size",          "Size",            Kind::Int,    0, 100, 1, 1, 0, "%" },
        { "mix",           "Mix",             Kind::Int,    0, 100, 1, 1, 26, "%" },
        { "stereo_drift",  "Glaze",           Kind::Int,    0, 100, 1, 1, 50, "%" },
        { "predelay",      "Pre-Delay",       Kind::Int,    0, 100, 1, 1, 0, "%" },
        { "mode_knob",     "Mode Knob",       Kind::Float,  0, 100, 0.1f, 1, 79.2f, "" },
        { "width",         "Width",           Kind::Int,    0, 100, 1, 1, 100, "" },
        { "mod_rate",      "Mod Rate",        Kind::Float,  0, 100, 0.1f, 1, 69.4f, "%" },
        { "mod_depth",     "Mod Depth",       Kind::Float,  0, 100, 0.1f, 1, 18.7f, "" },
        { "mod_amount",    "Mod Amount",      Kind::Float,  0, 100, 0.1f, 1, 76.5f, "%" },
        { "mod_pan",       "Mod Pan",         Kind::Float,  0, 100, 0.1f, 1, 73.8f, "%" },
        { "damp_hf_freq",  "Damp HF Freq",    Kind::Float,  0, 100, 0.1f, 1, 51.9f, "" },
        { "damp_hf_shelf", "Damp HF Shelf",   Kind::Float,  0, 100, 0.1f, 1, 100, "" },
        { "damp_lf_freq",  "Damp LF Freq",    Kind::Float,  0, 100, 0.1f, 1, 71.3f, "" },
        { "damp_lf_mult",  "Damp LF Mult",    Kind::Float,  0, 100, 0.1f, 1, 100, "" },
        { "diff_early",    "Early Diffusion", Kind::Float,  0, 100, 0.1f, 1, 100, "%" },
        { "diff_late",     "Late Diffusion",  Kind::Float,  0, 100, 0.1f, 1, 100, "%" },
        { "wet_lock",      "Wet Lock",        Kind::Bool,   0, 1, 1, 1, 0, "" },
        { "grain_density", "Grain Density",   Kind::Float,  0, 100, 0.1f, 1, 12, "" },
        { "grain_scatter", "Grain Scatter",   Kind::Float,  0, 100, 0.1f, 1, 63.3f, "" },
        { "grain_pitch",   "Grain Pitch",     Kind::Float,  0, 100, 0.1f, 1, 10, "" },
        { "grain_blend",   "Grain Blend",     Kind::Float,  0, 100, 0.1f, 1, 57, "" },
        { "damping",       "Damping",         Kind::Int,    0, 100, 1, 1, 65, "%" },
        { "pitch",         "Pitch",           Kind::Int,    0, 100, 1, 1, 50, "" },
        { "inputGain",     "Input Gain",      Kind::Float,  -24, 24, 0.1f, 1, 0, "dB" },
        { "outputGain",    "Output Gain",     Kind::Float,  -24, 24, 0.1f, 1, 0, "dB" },
        { "hpFilter",      "HP Filter",       Kind::Float,  20, 1500, 1, 0.3f, 20, "" },
        { "lpFilter",      "LP Filter",       Kind::Float,  500, 20000, 10, 0.3f, 7410, "" },
        { "eq_100",        "EQ 100Hz",        Kind::Float,  -12, 12, 0.1f, 1, 0, "dB" },
        { "eq_250",        "EQ 250Hz",        Kind::Float,  -12, 12, 0.1f, 1, 0, "dB" },
        { "eq_630",        "EQ 630Hz",        Kind::Float,  -12, 12, 0.1f, 1, 0, "dB" },
        { "eq_1k6",        "EQ 1.6kHz",       Kind::Float,  -12, 12, 0.1f, 1, 0, "dB" },
        { "eq_4k",         "EQ 4kHz",         Kind::Float,  -12, 12, 0.1f, 1, 0, "dB" },
        { "eq_8k",         "EQ 8kHz",         Kind::Float,  -12, 12, 0.1f, 1, 0, "dB" },
        { "eq_16k",        "EQ 16kHz",        Kind::Float,  -12, 12, 0.1f, 1, 0, "dB" },
    };

    bool hasKind (juce::AudioProcessorParameter* p, Kind kind)
    {
        switch (kind)
        {
            case Kind::Bool:   return dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
            case Kind::Choice: return dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr;
            case Kind::Int:    return dynamic_cast<juce::AudioParameterInt*> (p) != nullptr;
            case Kind::Float:  return dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
        }
        // Reached only for a Kind value outside the four enumerators.
        return false;
    }
}

TEST (ParameterLayout, EveryParameterAsTabledInHostOrder)
{
    OrvalleAudioProcessor processor;
    const auto& params = processor.getParameters();
    // An ASSERT, so the loop below never indexes past the end of the table.
    ASSERT_EQ (params.size(), (int) std::size (expectedLayout));

    for (int index = 0; index < params.size(); ++index)
    {
        const auto& expected = expectedLayout[index];
        SCOPED_TRACE (expected.id);

        // Every parameter must be a RangedAudioParameter, otherwise its range and default can't be
        // read.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getParameterIndex(), index);
        EXPECT_EQ (ranged->getVersionHint(), 0);
        // 100 is the maximum length and is longer than every name in the table, so no name is cut.
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (ranged->getLabel(), expected.label);
        EXPECT_TRUE (hasKind (ranged, expected.kind));
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // Bool, Choice and Int rows carry a step in the table, but it is not compared.
        if (expected.kind == Kind::Float)
        {
            EXPECT_FLOAT_EQ (range.interval, expected.step);
        }

        // The default is checked twice: as the parameter's declared default, and as the live value
        // of a freshly built processor, which shows that construction leaves each parameter at its
        // default.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue, 1.0e-4f);
        EXPECT_NEAR (processor.parameters.getRawParameterValue (expected.id)->load(), expected.defaultValue, 1.0e-4f);

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
        {
            EXPECT_EQ (choice->choices, expected.choices);
        }
    }
}

TEST (ParameterLayout, SkewedCutFiltersFollowTheirRanges)
{
    OrvalleAudioProcessor processor;
    auto* hp = processor.parameters.getParameter ("hpFilter");
    auto* lp = processor.parameters.getParameter ("lpFilter");

    // With skew 0.3 the midpoint maps to 20 + 1480 × 0.5^(1/0.3) ≈ 20 + 146.8 = 166.8, which
    // snapping to the step of 1 makes 167.
    EXPECT_FLOAT_EQ (hp->convertFrom0to1 (0.5f), 167.0f);
    // Same curve: 500 + 19500 × 0.0992 ≈ 2434.6, and snapping to the step of 10 gives 2430.
    EXPECT_FLOAT_EQ (lp->convertFrom0to1 (0.5f), 2430.0f);
    // The other direction: (7410 − 500) / 19500 ≈ 0.354, and 0.354^0.3 ≈ 0.733.
    EXPECT_NEAR (lp->getDefaultValue(), 0.733f, 0.001f);
}

TEST (ParameterLayout, HostTextsUseTheFrameworkDefaults)
{
    OrvalleAudioProcessor processor;
    // Normalises a raw value and asks for its text, as a host would display it.
    auto text = [&] (const char* id, float raw)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->getText (p->convertTo0to1 (raw), 100);
    };

    // Choice parameters show the choice name: index 1 of Mode is Plate, and index 3 of Sync Rate
    // is 1/2.
    EXPECT_EQ (text ("mode", 1.0f), "Plate");
    EXPECT_EQ (text ("sync_rate", 3.0f), "1/2");
    EXPECT_EQ (text ("decay", 56.0f), "56");
    // The texts follow the step: one decimal for mode_knob's step of 0.1, none for the integer
    // decay or for hpFilter's step of 1.
    EXPECT_EQ (text ("mode_knob", 79.2f), "79.2");
    EXPECT_EQ (text ("hpFilter", 167.0f), "167");
    // An unknown identifier gives a null pointer rather than an error.
    EXPECT_EQ (processor.parameters.getParameter ("no_such_parameter"), nullptr);
}
