/*
 * Builds a hidden name beside a file, with random hex digits before the suffix.
 */
#include "processor/store/HiddenSibling.h"

juce::File HiddenSibling::withRandomName (const juce::File& file, const juce::String& suffix)
{
    // Padding keeps eight digits even when the random value is small, e.g. 0x1a becomes 0000001a.
    const auto digits = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
    return file.getSiblingFile ("." + file.getFileName() + "." + digits + suffix);
}
