#pragma once

#include <juce_core/juce_core.h>

// The names of the plug-in's own files beside a user's file: temporaries of a replace and old
// copies it moves aside. Each is hidden and carries random hex digits between the file's name and
// a suffix that no preset ends in, so none is ever listed or loaded as a preset.
struct HiddenSibling
{
    // A random hidden name beside the file: ".<name>.<eight hex digits><suffix>".
    static juce::File withRandomName (const juce::File& file, const juce::String& suffix);
};
