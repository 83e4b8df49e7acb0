#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's whole contents through a temporary file in the same folder that is renamed
// over the target only once every byte is written and flushed, so a failed write (no space, no
// permission, a name too long for the temporary) leaves the old file exactly as it was.
//
// A target that is a symbolic link keeps its link: the write replaces the file the link leads to
// (in that file's folder), so a file shared through a link elsewhere stays shared. A file that is
// replaced keeps its permissions; a new one gets the default mode. Where the file system refuses
// any change of mode, the write still happens, and the file gets the old one's permission bits as
// far as the umask lets them through: never more open than it was.
//
// juce::File::replaceWithData and replaceWithText ignore a failed or short write and would move a
// truncated temporary over the old file; replaceWithData also deletes the file for empty data.
struct AtomicFileWriter
{
    static bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);

    // Where a write to the path lands, as the system resolves it: the links in its folders and
    // the chain of links that starts at the path are followed, each relative link from the folder
    // it really lies in. The end need not exist yet. An empty File where nothing can be written:
    // a chain that never ends, or a link into a folder that is not there.
    static juce::File resolveLinks (const juce::File& target);

    // Writes the string's UTF-8 bytes as they are, without a byte-order mark.
    static bool replaceWithText (const juce::File& target, const juce::String& text);
};
