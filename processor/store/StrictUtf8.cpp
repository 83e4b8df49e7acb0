#include "processor/store/StrictUtf8.h"

#include <cstring>
#include <limits>
#include <string_view>

namespace
{
    // The well-formed sequences: after a lead byte, the continuation bytes lie in 80..BF, except
    // the second byte after E0 (A0..BF, no over-long three-byte form), ED (80..9F, no
    // surrogate), F0 (90..BF, no over-long four-byte form) and F4 (80..8F, nothing above
    // U+10FFFF). C0, C1 and F5..FF never lead.
    struct LeadByte
    {
        int continuationBytes;           // -1: not a lead byte
        unsigned char secondLow, secondHigh;
    };

    LeadByte describe (unsigned char lead)
    {
        if (lead < 0x80)                  return { 0, 0, 0 };
        if (lead < 0xc2)                  return { -1, 0, 0 };
        if (lead < 0xe0)                  return { 1, 0x80, 0xbf };
        if (lead == 0xe0)                 return { 2, 0xa0, 0xbf };
        if (lead == 0xed)                 return { 2, 0x80, 0x9f };
        if (lead < 0xf0)                  return { 2, 0x80, 0xbf };
        if (lead == 0xf0)                 return { 3, 0x90, 0xbf };
        if (lead < 0xf4)                  return { 3, 0x80, 0xbf };
        if (lead == 0xf4)                 return { 3, 0x80, 0x8f };
        return { -1, 0, 0 };
    }

    bool isContinuation (unsigned char byte)   { return byte >= 0x80 && byte <= 0xbf; }
}

bool StrictUtf8::isValid (const char* bytes, int numBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);

    for (int i = 0; i < numBytes && p[i] != 0;)
    {
        const auto lead = describe (p[i]);

        if (lead.continuationBytes < 0 || lead.continuationBytes >= numBytes - i)
            return false;

        if (lead.continuationBytes > 0 && (p[i + 1] < lead.secondLow || p[i + 1] > lead.secondHigh))
            return false;

        for (int k = 2; k <= lead.continuationBytes; ++k)
            if (! isContinuation (p[i + k]))
                return false;

        i += lead.continuationBytes + 1;
    }

    return true;
}

bool StrictUtf8::isValid (const char* text)
{
    return isValid (text, (int) std::strlen (text));
}

bool StrictUtf8::toString (const char* bytes, size_t numBytes, juce::String& text)
{
    if (numBytes > (size_t) std::numeric_limits<int>::max() || ! isValid (bytes, (int) numBytes))
        return false;

    text = juce::String::fromUTF8 (bytes, (int) numBytes);
    return true;
}

bool StrictUtf8::holdsOverLongNul (const char* bytes, size_t numBytes)
{
    // Each lead byte with exactly the continuation bytes that carry no bits.
    static constexpr std::string_view forms[] = { { "\xc0\x80", 2 }, { "\xe0\x80\x80", 3 }, { "\xf0\x80\x80\x80", 4 } };
    const std::string_view text (bytes, numBytes);

    for (const auto& form : forms)
        if (text.find (form) != std::string_view::npos)
            return true;

    return false;
}
