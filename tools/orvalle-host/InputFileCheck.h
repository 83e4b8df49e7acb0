#pragma once

#include <juce_core/juce_core.h>

// Why a file named on the command line cannot be read as an input, in words for the user.
class InputFileCheck
{
public:
    // "no such file", "it is a folder", "the file is empty", or why the system cannot open it;
    // empty when the file can be read.
    static juce::String findFault (const juce::File& file);
};
