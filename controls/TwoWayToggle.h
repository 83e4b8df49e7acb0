#pragma once

#include "controls/FilmStripButton.h"

// A two-state film-strip button (the FWD/REV switch, the power switch). Each click flips the state
// and reports it. With useInsets set, the frame is fitted into the area left inside the insets.
class TwoWayToggle : public FilmStripButton
{
public:
    TwoWayToggle();
    ~TwoWayToggle() override;

    juce::Rectangle<int> getFrameDestination() const override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    int insetLeft = 0;
    int insetRight = 0;
    int insetTop = 0;
    int insetBottom = 0;
    bool useInsets = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoWayToggle)
};
