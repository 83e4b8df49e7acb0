#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The round icon above a dialog's message: a dark disc with a light glyph
// (1 save, 2 cross, 3 and 4 exclamation mark, 5 information; any other type an empty disc).
class DialogIconComponent : public juce::Component
{
public:
    explicit DialogIconComponent (int type);
    ~DialogIconComponent() override;

    int getIconType() const noexcept    { return iconType; }

    // The glyph colour of a type.
    static juce::Colour glyphColour (int type);

    void paint (juce::Graphics& g) override;

private:
    const int iconType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogIconComponent)
};
