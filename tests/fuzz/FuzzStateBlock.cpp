// Fuzzes the plug-in state block a host hands back (setStateInformation).
#include "processor/OrvalleAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <limits>

namespace
{
    OrvalleAudioProcessor* processor = nullptr;

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    // What a restore is for: every parameter's value and the state's properties (the preset
    // name and flag, and whatever else the block carried). The tree itself may keep a value it
    // was given outside a parameter's range until the parameter next changes.
    std::pair<std::vector<float>, juce::NamedValueSet> restoredState()
    {
        std::vector<float> values;

        for (auto* parameter : processor->getParameters())
            values.push_back (parameter->getValue());

        juce::NamedValueSet properties;
        const auto tree = processor->parameters.copyState();

        for (int i = 0; i < tree.getNumProperties(); ++i)
            properties.set (tree.getPropertyName (i), tree.getProperty (tree.getPropertyName (i)));

        return { values, properties };
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    processor = new OrvalleAudioProcessor();   // kept for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const auto before = savedState();
    const bool valid = OrvalleAudioProcessor::parseStateBlock (data, (int) size, "Parameters") != nullptr;

    processor->setStateInformation (data, (int) size);
    const auto after = savedState();

    if (! valid)
        FuzzSupport::check (after == before, "a refused block changes nothing");

    // Whatever was accepted, the processor's own block is accepted and restores exactly.
    FuzzSupport::check (OrvalleAudioProcessor::parseStateBlock (after.getData(), (int) after.getSize(), "Parameters") != nullptr,
                        "the saved block is valid");
    const auto restored = restoredState();
    processor->setStateInformation (after.getData(), (int) after.getSize());
    FuzzSupport::check (restoredState() == restored, "the saved block restores the same parameters and properties");
    return 0;
}
