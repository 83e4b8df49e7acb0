#pragma once

#include <juce_core/juce_core.h>

// Decides whether an XML text from outside (a state block, the mappings file) may be handed to
// juce::parseXML. The parser recurses once per nested element, so a small document nested a few
// thousand levels deep runs the stack out; entities can feed it elements the text does not show;
// and text next to a processing instruction inside an element makes it loop for ever. The check
// walks the text without recursion and accepts only plain XML, the form JUCE's writer produces:
// declarations and processing instructions before the root, comments, elements with distinct
// quoted attributes, text, and well-formed character and named entities; no DTD, no CDATA; elements
// nested at most maximumDepth deep.
struct XmlDepthGuard
{
    static constexpr int maximumDepth = 32;

    static bool accepts (const juce::String& text);
};
