#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's whole contents through a temporary file in the same folder that is renamed
// over the target only once every byte is written and flushed, so a failed write (no space, no
// permission, a name too long for the temporary) leaves the old file exactly as it was.
//
// juce::File::replaceWithData and replaceWithText ignore a failed or short write and would move a
// truncated temporary over the old file; replaceWithData also deletes the file for empty data.
struct AtomicFileWriter
{
    static bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);

    // Writes the string's UTF-8 bytes as they are, without a byte-order mark.
    static bool replaceWithText (const juce::File& target, const juce::String& text);
};
