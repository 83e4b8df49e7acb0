// Fuzzes the plug-in state block a host hands back (setStateInformation).
#include "processor/OrvalleAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <limits>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // Every input meets an instance as a host creates it, so that a finding replays on its own.
    OrvalleAudioProcessor processor;
    const auto before = FuzzSupport::savedState (processor);
    const bool valid = OrvalleAudioProcessor::parseStateBlock (data, (int) size, "Parameters") != nullptr;

    processor.setStateInformation (data, (int) size);

    if (! valid)
        FuzzSupport::check (FuzzSupport::savedState (processor) == before, "a refused block changes nothing");

    FuzzSupport::checkSavedStateRestores (processor);
    return 0;
}
