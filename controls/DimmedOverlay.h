#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A translucent black layer laid over a component while a modal dialog is up. Clicks pass through.
class DimmedOverlay : public juce::Component
{
public:
    DimmedOverlay();
    ~DimmedOverlay() override;

    void paint (juce::Graphics& g) override;

    float alpha = 0.6f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DimmedOverlay)
};
