/*
 * Checks three small parts of the kit: the tooltip listener that writes into a shared label, the
 * frame behind the mode labels, and the colour markers. The tooltip test shares one label and one
 * enabled flag between two listeners and follows the text through enter, exit and being switched
 * off. The frame and markers are painted into images and checked pixel by pixel.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/ColorMarker.h"
#include "controls/ModeLabelsBackground.h"
#include "controls/TooltipMouseListener.h"

using namespace ControlsTestSupport;

TEST (ControlsSmallComponents, TooltipBarFollowsTheMouseAndTheSwitch)
{
    juce::Label bar;
    // Both listeners read this flag each time, so setting it false later takes effect without
    // rebuilding them.
    bool enabled = true;
    juce::Component knob, otherKnob;
    TooltipMouseListener knobTip (bar, enabled, "MIX: Dry/wet blend of the reverb");
    TooltipMouseListener otherTip (bar, enabled, "DECAY: Controls reverb tail length");

    knobTip.mouseEnter (mouseEvent (knob, { 1, 1 }));
    EXPECT_EQ (bar.getText(), "MIX: Dry/wet blend of the reverb");

    // Straight onto another control: the exit empties, the enter fills again.
    knobTip.mouseExit (mouseEvent (knob, { 1, 1 }));
    // The exit clears the bar before the next control's enter fills it, so text never lingers
    // between controls.
    EXPECT_EQ (bar.getText(), "");
    otherTip.mouseEnter (mouseEvent (otherKnob, { 1, 1 }));
    EXPECT_EQ (bar.getText(), "DECAY: Controls reverb tail length");

    // Switched off: entering empties the bar instead of leaving the previous text.
    enabled = false;
    knobTip.mouseEnter (mouseEvent (knob, { 1, 1 }));
    EXPECT_EQ (bar.getText(), "");
    bar.setText ("left over", juce::dontSendNotification);
    knobTip.mouseExit (mouseEvent (knob, { 1, 1 }));
    EXPECT_EQ (bar.getText(), "");
}

TEST (ControlsSmallComponents, ModeLabelsBackgroundIsAFrameOnly)
{
    ModeLabelsBackground frame;
    frame.setSize (350, 44);
    juce::Image image (juce::Image::ARGB, 350, 44, true);
    {
        juce::Graphics g (image);
        frame.paint (g);
    }

    // The left edge must be opaque black and the right and top edges opaque.
    EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (0, 20).getBrightness(), 0.0f);
    EXPECT_EQ (image.getPixelAt (349, 20).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (175, 0).getAlpha(), 255);
    // The middle and the pixel at (2, 2) stay transparent, so the frame has no fill.
    EXPECT_EQ (image.getPixelAt (175, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}

TEST (ControlsSmallComponents, ColorMarkersFillWithTheirColour)
{
    Host strip (3 * 20, 29);
    ColorMarker space (juce::Colour (0xffee8833)), plate (juce::Colour (0xff00ccaa)), grain (juce::Colour (0xffaa44ff));
    int x = 0;

    for (auto* marker : { &space, &plate, &grain })
    {
        strip.addAndMakeVisible (marker);
        // Markers are 5 wide at x = 0, 20 and 40, so the samples at 2, 22 and 42 fall in each
        // one's middle.
        marker->setBounds (x, 0, 5, 29);
        x += 20;
    }

    const auto image = snapshot (strip, "colour-markers");
    EXPECT_EQ (image.getPixelAt (2, 10), juce::Colour (0xffee8833));
    EXPECT_EQ (image.getPixelAt (22, 10), juce::Colour (0xff00ccaa));
    EXPECT_EQ (image.getPixelAt (42, 10), juce::Colour (0xffaa44ff));
}
