#include "processor/store/XmlDepthGuard.h"

namespace
{
    using Pointer = juce::String::CharPointerType;

    // The characters JUCE's parser takes for tag and attribute names.
    bool isNameCharacter (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (Pointer p, const char* prefix)
    {
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
    }

    // Moves past the first occurrence of the terminator; false when there is none.
    bool skipPast (Pointer& p, const char* terminator)
    {
        const auto index = p.indexOf (juce::CharPointer_ASCII (terminator));

        if (index < 0)
            return false;

        p += index + (int) std::strlen (terminator);
        return true;
    }

    void skipWhitespace (Pointer& p)   { p.incrementToEndOfWhitespace(); }

    bool skipName (Pointer& p)
    {
        if (! isNameCharacter (*p))
            return false;

        while (isNameCharacter (*p))
            ++p;

        return true;
    }

    // A character reference "&#digits;" or "&#xhex;" naming a Unicode character (the parser puts
    // any number it reads into the text as it stands), with p just past the "#".
    bool skipCharacterReference (Pointer& p)
    {
        const bool hex = *p == 'x' || *p == 'X';

        if (hex)
            ++p;

        juce::int64 value = 0;
        int digits = 0;

        for (;; ++p, ++digits)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                   : (*p >= '0' && *p <= '9' ? (int) (*p - '0') : -1);

            if (digit < 0)
                break;

            value = value * (hex ? 16 : 10) + digit;

            if (value > 0x10ffff)
                return false;
        }

        // Surrogate code points stay: the writer puts one it finds in a string back as a reference.
        if (digits == 0 || *p != ';' || value == 0)
            return false;

        ++p;
        return true;
    }

    // "&name;" or a character reference, with p on the ampersand.
    bool skipEntity (Pointer& p)
    {
        ++p;

        if (*p == '#')
        {
            ++p;
            return skipCharacterReference (p);
        }

        if (! skipName (p) || *p != ';')
            return false;

        ++p;
        return true;
    }

    bool skipQuotedValue (Pointer& p)
    {
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        for (++p; *p != quote; )
        {
            if (*p == 0 || *p == '<')
                return false;

            if (*p == '&')
            {
                if (! skipEntity (p))
                    return false;
            }
            else
            {
                ++p;
            }
        }

        ++p;
        return true;
    }

    // With p just past "<name": the attributes and the end of the tag. Sets opensElement when the
    // tag ends in ">" rather than "/>". An attribute given twice is refused, as XML demands: the
    // tree made from the element would keep both and read the first, while a save writes one.
    bool skipRestOfOpeningTag (Pointer& p, bool& opensElement)
    {
        juce::StringArray names;

        for (;;)
        {
            const bool hadWhitespace = p.isWhitespace();
            skipWhitespace (p);

            if (*p == '/' && p[1] == '>')   { p += 2; opensElement = false; return true; }
            if (*p == '>')                  { ++p;    opensElement = true;  return true; }

            const auto nameStart = p;

            if (! hadWhitespace || ! skipName (p))
                return false;

            const juce::String name (nameStart, p);

            if (names.contains (name))
                return false;

            names.add (name);

            skipWhitespace (p);

            if (*p != '=')
                return false;

            ++p;
            skipWhitespace (p);

            if (! skipQuotedValue (p))
                return false;
        }
    }
}

bool XmlDepthGuard::accepts (const juce::String& text)
{
    auto p = text.getCharPointer();
    int depth = 0;
    bool rootSeen = false;

    while (! p.isEmpty())
    {
        if (*p == '&')
        {
            if (! skipEntity (p))
                return false;

            continue;
        }

        if (*p != '<')
        {
            ++p;
            continue;
        }

        // A comment or processing instruction ends at the first terminator after its opening, as
        // the parser reads it: "<!-->" and "<?>" open one and end it further on.
        if (startsWith (p, "<!--"))
        {
            p += 4;

            if (! skipPast (p, "-->"))
                return false;

            continue;
        }

        // The parser loops for ever on text next to a processing instruction inside an element,
        // so they are taken only before the root, where the declaration stands.
        if (startsWith (p, "<?"))
        {
            p += 2;

            if (rootSeen || ! skipPast (p, "?>"))
                return false;

            continue;
        }

        if (p[1] == '/')
        {
            p += 2;

            if (depth == 0 || ! skipName (p))
                return false;

            skipWhitespace (p);

            if (*p != '>')
                return false;

            ++p;
            --depth;
            continue;
        }

        ++p;

        // A second root element, a DTD, CDATA or a stray "<" is not plain XML.
        if ((depth == 0 && rootSeen) || ! skipName (p))
            return false;

        rootSeen = true;
        bool opensElement = false;

        if (! skipRestOfOpeningTag (p, opensElement))
            return false;

        if (opensElement && ++depth > maximumDepth)
            return false;
    }

    return true;
}
