#pragma once

#include "presets/PresetBarButton.h"

// The randomiser's button: an outlined die showing five pips.
class DiceButton : public PresetBarButton
{
public:
    DiceButton();
    ~DiceButton() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiceButton)
};
