// Fuzzes loading a preset file through the preset manager.
#include "processor/OrvalleAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
    OrvalleAudioProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    processor = new OrvalleAudioProcessor();   // kept for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& manager = processor->presetManager;
    auto& tree = processor->parameters.state;
    const auto file = manager.presetsFolder.getChildFile ("Fuzzed" + manager.fileExtension);
    FuzzSupport::writeFile (file, data, size);

    tree.setProperty (manager.currentPresetId, "Before", nullptr);
    tree.setProperty (manager.modifiedFlagId, true, nullptr);
    const auto wetLock = processor->parameters.getParameter ("wet_lock")->getValue();

    juce::MemoryBlock before;
    processor->getStateInformation (before);

    const bool valid = size <= (size_t) std::numeric_limits<int>::max()
                        && OrvalleAudioProcessor::parseStateBlock (data, (int) size, "Parameters") != nullptr;
    const bool loaded = manager.loadPresetFromFile (file);

    FuzzSupport::check (loaded == valid, "a file loads exactly when it holds a valid state block");
    FuzzSupport::check (processor->parameters.getParameter ("wet_lock")->getValue() == wetLock, "the wet lock is kept");

    if (loaded)
    {
        FuzzSupport::check (tree.getProperty (manager.currentPresetId).toString() == "Fuzzed", "the name is the file's");
        FuzzSupport::check (! (bool) tree.getProperty (manager.modifiedFlagId), "the flag is cleared");
    }
    else
    {
        juce::MemoryBlock after;
        processor->getStateInformation (after);
        FuzzSupport::check (after == before, "a refused file changes nothing");
    }

    // Toggle the wet lock now and then, so both of its settings meet the loads.
    if (size > 0 && (data[0] & 1) != 0)
        processor->parameters.getParameter ("wet_lock")->setValueNotifyingHost (wetLock > 0.5f ? 0.0f : 1.0f);

    return 0;
}
