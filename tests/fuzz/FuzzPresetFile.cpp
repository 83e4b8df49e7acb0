// Fuzzes loading a preset file through the preset manager.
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
    // Every input meets an instance as a host creates it, so that a finding replays on its own;
    // the input's first bit sets the wet lock, so that both of its settings meet the loads.
    OrvalleAudioProcessor processor;
    auto& manager = processor.presetManager;
    auto& tree = processor.parameters.state;
    auto* wetLockParameter = processor.parameters.getParameter ("wet_lock");

    if (size > 0 && (data[0] & 1) != 0)
        wetLockParameter->setValueNotifyingHost (1.0f);

    tree.setProperty (manager.currentPresetId, "Before", nullptr);
    tree.setProperty (manager.modifiedFlagId, true, nullptr);
    const auto wetLock = wetLockParameter->getValue();
    const auto before = FuzzSupport::savedState (processor);

    const auto file = manager.presetsFolder.getChildFile ("Fuzzed" + manager.fileExtension);
    FuzzSupport::writeFile (file, data, size);

    const bool valid = size <= (size_t) std::numeric_limits<int>::max()
                        && OrvalleAudioProcessor::parseStateBlock (data, (int) size, "Parameters") != nullptr;
    const bool loaded = manager.loadPresetFromFile (file);

    FuzzSupport::check (loaded == valid, "a file loads exactly when it holds a valid state block");
    FuzzSupport::check (wetLockParameter->getValue() == wetLock, "the wet lock is kept");

    if (loaded)
    {
        FuzzSupport::check (tree.getProperty (manager.currentPresetId).toString() == "Fuzzed", "the name is the file's");
        FuzzSupport::check (! (bool) tree.getProperty (manager.modifiedFlagId), "the flag is cleared");
    }
    else
    {
        FuzzSupport::check (FuzzSupport::savedState (processor) == before, "a refused file changes nothing");
    }

    FuzzSupport::checkSavedStateRestores (processor);
    return 0;
}
