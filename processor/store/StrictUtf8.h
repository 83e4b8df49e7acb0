#pragma once

#include <cstddef>

#include <juce_core/juce_core.h>

// Tells whether bytes from outside are well-formed UTF-8, as the Unicode standard defines it.
// JUCE's own check lets over-long forms (such as C0 B2 for "2"), encoded surrogates (ED A0 80)
// and over-long four-byte forms through; JUCE's strings keep such bytes as they stand but count
// and write them as the characters they decode to, so a name holding one is written back as
// other bytes, which no longer read as the same name, or as UTF-8 at all. Text holding any of
// them does not decode, and is refused before it reaches the XML parser.
struct StrictUtf8
{
    // True when the bytes up to the first zero byte, or all numBytes of them when there is
    // none, are well-formed UTF-8 with no sequence cut off by the end.
    static bool isValid (const char* bytes, int numBytes);

    // The same for text ended by a zero byte, such as a juce::String's own bytes
    // (toRawUTF8, which keeps whatever bytes the string was made from).
    static bool isValid (const char* text);

    // Bytes the system hands over (a name in a folder, a real path, a link's text) as a string,
    // made with their length: JUCE sizes a string made without one by the decoded text but
    // copies the raw bytes, so an over-long form would write past its end. False, leaving the
    // string as it was, for bytes that are not well-formed UTF-8, which no string holds as they
    // stand.
    static bool toString (const char* bytes, size_t numBytes, juce::String& text);

    // True when the bytes hold an over-long form of NUL (C0 80, E0 80 80 or F0 80 80 80)
    // anywhere: JUCE decodes each to U+0000, where its strings and comparisons end.
    static bool holdsOverLongNul (const char* bytes, size_t numBytes);
};
