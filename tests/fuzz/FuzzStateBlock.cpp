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
    processor->setStateInformation (after.getData(), (int) after.getSize());
    FuzzSupport::check (savedState() == after, "the saved block restores the same state");
    return 0;
}
