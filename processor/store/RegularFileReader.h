#pragma once

#include <juce_core/juce_core.h>

// Reads the plug-in's own files (presets, favourites, mappings) without ever waiting: only a
// regular file is opened, so a named pipe, a device or a socket in a file's place is reported as
// unreadable instead of holding the host's thread until something writes to it. A symbolic link
// is followed to what it names.
struct RegularFileReader
{
    enum class Outcome
    {
        missing,      // nothing at the path (or a path that cannot exist)
        unreadable,   // something is or may be there that cannot be read whole: no access, no
                      // regular file, a read error, a look that failed; it must not be mistaken
                      // for an empty file
        read
    };

    // The whole file. Where it is missing and a replace cut short left its last contents aside
    // beside it (see SetAsideCopies), the copy standing for it is read in its place. Missing only
    // when looks that agree saw neither the file nor a copy; where the file is missing and its
    // folder cannot be listed, unreadable.
    static Outcome readWhole (const juce::File& file, juce::MemoryBlock& contents);

    // The whole file as text. UTF-16 text is read by its byte-order mark. Other text is read line
    // by line: a line that is well-formed UTF-8 as it stands, byte for byte, any other line as
    // Windows-1252 (its five undefined bytes as the C1 controls of the same numbers), so one line
    // in another encoding never changes how the rest reads, and the text is always well-formed.
    // A UTF-8 byte-order mark opening the file is dropped. Text holding a NUL character, or bytes
    // that JUCE would decode to one, is unreadable: the decoded string would end there and lose
    // the rest of the file.
    static Outcome readText (const juce::File& file, juce::String& text);

    // True when the path leads (through any links) to a regular file. For files that JUCE's own
    // classes open themselves.
    static bool isRegularFile (const juce::File& file);
};
