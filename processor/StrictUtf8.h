#pragma once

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
};
