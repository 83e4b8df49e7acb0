#pragma once

#include <juce_graphics/juce_graphics.h>

#include <BinaryData.h>

// The four display weights the window draws its text in, and the one place that maps them to the
// embedded font files (League Spartan, SIL Open Font License 1.1).
namespace EmbeddedFonts
{
    enum class Role { bold, medium, regular, light };

    struct FontData
    {
        const char* data;
        int size;
    };

    inline FontData dataFor (Role role)
    {
        switch (role)
        {
            case Role::bold:    return { BinaryData::LeagueSpartanBold_otf,    BinaryData::LeagueSpartanBold_otfSize };
            case Role::medium:  return { BinaryData::LeagueSpartanMedium_otf,  BinaryData::LeagueSpartanMedium_otfSize };
            case Role::regular: return { BinaryData::LeagueSpartanRegular_otf, BinaryData::LeagueSpartanRegular_otfSize };
            case Role::light:   return { BinaryData::LeagueSpartanLight_otf,   BinaryData::LeagueSpartanLight_otfSize };
        }

        return { BinaryData::LeagueSpartanRegular_otf, BinaryData::LeagueSpartanRegular_otfSize };
    }

    // A new typeface made from the embedded data of the role.
    inline juce::Typeface::Ptr createTypeface (Role role)
    {
        const auto font = dataFor (role);
        return juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size);
    }

    // A font of the role with the given height and extra kerning factor.
    inline juce::Font createFont (Role role, float height, float extraKerning = 0.0f)
    {
        return juce::Font (createTypeface (role)).withHeight (height).withExtraKerningFactor (extraKerning);
    }
}
