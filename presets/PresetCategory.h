#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One category of the preset browser: "Favorites", "User" or a sub-folder of the presets folder.
// The three lists run in parallel: entry k of each describes the same preset.
struct PresetCategory
{
    juce::String name;
    juce::StringArray presetNames;      // file names without extension
    std::vector<int> presetIndices;     // running index of each entry over one whole build
    std::vector<juce::File> presetFiles;
};
