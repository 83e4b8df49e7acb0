/*
 * Checks the popup slider and the plasma slider against their mouse handling and draws both kinds
 * with the thin rotary looks. The popup tests drive mouseDown and mouseUp directly with synthetic
 * events inside a Host, then read the bubble's bounds and wait on the message loop for it to
 * close. Right clicks must report the slider's paramId through onRightClick and leave the value
 * alone. The artefact test lays out four plasma sliders and four knobs with plain, bipolar and
 * reversed looks.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/HorizontalPlasmaSlider.h"
#include "controls/SliderWithPopup.h"
#include "controls/ThinRotaryKnobLookAndFeel.h"

using namespace ControlsTestSupport;

TEST (ControlsSlider, PopupSliderBubbleIsWiderAndCentredOverTheSlider)
{
    struct Case { juce::Rectangle<int> slider; int hostWidth; juce::Rectangle<int> bubble; };
    const Case cases[] = {
        { { 14, 100, 60, 60 },  400, {   5, 67, 80, 28 } },   // centre at 44 < 45: x = 5
        { { 70, 100, 60, 60 },  145, {  60, 67, 80, 28 } },   // centre at 100: x = 60
        { { 350, 10, 40, 40 },  400, { 315,  5, 80, 28 } },   // right edge and top: x = W - 85, y = 5
    };

    for (const auto& c : cases)
    {
        Host host (c.hostWidth, 300);
        SliderWithPopup slider;
        host.addAndMakeVisible (slider);
        slider.setBounds (c.slider);

        // A default left-button press is what opens the bubble that the next lines measure.
        slider.mouseDown (mouseEvent (slider, { 5, 5 }));
        ASSERT_NE (slider.getPopup(), nullptr);
        EXPECT_EQ (slider.getPopup()->getBounds(), c.bubble) << c.slider.toString();
        slider.mouseUp (mouseEvent (slider, { 5, 5 }));

        // The bubble is allowed to close later from the message loop rather than inside mouseUp,
        // so the test waits for it.
        EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return slider.getPopup() == nullptr; }));
    }
}

TEST (ControlsSlider, RightClickReportsTheIdentifierAndLeavesTheValue)
{
    Host host (300, 200);
    SliderWithPopup popupSlider;
    HorizontalPlasmaSlider plasma;
    host.addAndMakeVisible (popupSlider);
    host.addAndMakeVisible (plasma);
    popupSlider.setBounds (50, 50, 100, 100);
    plasma.setBounds (0, 160, 224, 32);

    std::vector<juce::String> reports;
    auto record = [&reports] (juce::Component*, const juce::String& id) { reports.push_back (id); };

    // Both sliders start at 30 of 100, so any change a right click caused would show in the value.
    for (auto* slider : std::initializer_list<juce::Slider*> { &popupSlider, &plasma })
    {
        slider->setRange (0.0, 100.0);
        slider->setValue (30.0, juce::dontSendNotification);
    }

    popupSlider.onRightClick = record;
    plasma.onRightClick = record;

    // No identifier yet: nothing.
    plasma.mouseDown (mouseEvent (plasma, { 200, 16 }, rightButton()));
    plasma.mouseUp (mouseEvent (plasma, { 200, 16 }, rightButton()));
    EXPECT_TRUE (reports.empty());

    popupSlider.paramId = "inputGain";
    plasma.paramId = "width";

    popupSlider.mouseDown (mouseEvent (popupSlider, { 50, 50 }, rightButton()));
    popupSlider.mouseUp (mouseEvent (popupSlider, { 50, 50 }, rightButton()));
    plasma.mouseDown (mouseEvent (plasma, { 200, 16 }, rightButton()));
    // A right-button drag across the plasma must not move it; at x 220 of 224, a left drag would
    // set a value far from 30.
    plasma.mouseDrag (mouseEvent (plasma, { 220, 16 }, rightButton()));
    plasma.mouseUp (mouseEvent (plasma, { 220, 16 }, rightButton()));

    EXPECT_EQ (reports, (std::vector<juce::String> { "inputGain", "width" }));
    EXPECT_DOUBLE_EQ (popupSlider.getValue(), 30.0);
    EXPECT_DOUBLE_EQ (plasma.getValue(), 30.0);
    // A right click must not open the value bubble either.
    EXPECT_EQ (popupSlider.getPopup(), nullptr);
}

TEST (ControlsSlider, ArtefactPlasmaSlidersAndThinKnobs)
{
    // 640 x 160 leaves room for four 40-pixel rows of plasmas and four 100-pixel knobs from x =
    // 240.
    Host panel (4 * 100 + 240, 4 * 40);
    juce::OwnedArray<HorizontalPlasmaSlider> plasmas;
    const double values[] = { 0.0, 0.505, 0.75, 1.0 };

    for (int i = 0; i < 4; ++i)
    {
        auto* s = plasmas.add (new HorizontalPlasmaSlider());
        s->setRange (0.0, 1.0);
        s->setValue (values[i], juce::dontSendNotification);
        s->accentColour = i == 3 ? juce::Colour (0xffee8833) : juce::Colour (0xff00ccaa);
        panel.addAndMakeVisible (s);
        s->setBounds (8, 4 + i * 40, 224, 32);
    }

    ThinRotaryKnobLookAndFeel plain, bipolar, reversed;
    bipolar.bipolar = true;
    reversed.reversed = true;
    juce::OwnedArray<SliderWithPopup> knobs;
    ThinRotaryKnobLookAndFeel* looks[] = { &bipolar, &bipolar, &plain, &reversed };
    const double positions[] = { 0.2, 0.8, 0.6, 0.3 };

    for (int i = 0; i < 4; ++i)
    {
        auto* k = knobs.add (new SliderWithPopup());
        k->setLookAndFeel (looks[i]);
        k->setRange (0.0, 1.0);
        k->setValue (positions[i], juce::dontSendNotification);
        panel.addAndMakeVisible (k);
        k->setBounds (240 + i * 100, 30, 100, 100);
    }

    snapshot (panel, "plasma-sliders-and-thin-knobs");

    // Clears the looks from the knobs before either is destroyed.
    for (auto* k : knobs)
        k->setLookAndFeel (nullptr);
}
