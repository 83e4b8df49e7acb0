/*
 * Finds why a file given as input cannot be read (a folder, missing, unopenable or empty),
 * returning an empty string when it can be.
 */
#include "tools/orvalle-host/InputFileCheck.h"

juce::String InputFileCheck::findFault (const juce::File& file)
{
    // The folder test comes first because a folder is not a file either, and would otherwise be
    // reported as missing.
    if (file.isDirectory())
        return "it is a folder";

    if (! file.existsAsFile())
        return "no such file";

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        return "it cannot be opened (" + stream.getStatus().getErrorMessage() + ")";

    if (stream.getTotalLength() <= 0)
        return "the file is empty";

    return {};
}
