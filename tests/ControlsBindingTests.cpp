#include "tests/ControlsTestSupport.h"

#include "controls/FilmStripKnobWithPopup.h"
#include "controls/HorizontalPlasmaSlider.h"
#include "controls/SliderWithPopup.h"
#include "processor/OrvalleAudioProcessor.h"

using namespace ControlsTestSupport;

// The controls know no parameter: a framework attachment binds them, as the window does.
TEST (ControlsBinding, AttachedControlsFollowAndDriveTheirParameters)
{
    OrvalleAudioProcessor processor;
    auto& tree = processor.parameters;

    Host window (600, 400);
    FilmStripKnobWithPopup knob;
    HorizontalPlasmaSlider plasma;
    window.addAndMakeVisible (knob);
    window.addAndMakeVisible (plasma);
    knob.setBounds (100, 100, 120, 120);
    plasma.setBounds (100, 300, 224, 32);

    juce::Image strip (juce::Image::ARGB, 4, 4 * 120, true);
    knob.setFilmStrip (strip, 120);

    juce::AudioProcessorValueTreeState::SliderAttachment knobAttachment (tree, "decay", knob);
    juce::AudioProcessorValueTreeState::SliderAttachment plasmaAttachment (tree, "width", plasma);

    // Parameter to control.
    auto* decay = tree.getParameter ("decay");
    decay->setValueNotifyingHost (decay->convertTo0to1 (99.0f));
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return knob.getValue() == 99.0; }));
    EXPECT_DOUBLE_EQ (knob.getValue(), 99.0);
    EXPECT_EQ (knob.getCurrentFrameIndex(), 119);

    // Control to parameter: a drag moves the value and the bubble shows the parameter's text.
    knob.mouseDown (mouseEvent (knob, { 60, 60 }));
    knob.mouseDrag (mouseEvent (knob, { 60, 160 }));
    ASSERT_NE (knob.getPopup(), nullptr);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), decay->getCurrentValueAsText());
    knob.mouseUp (mouseEvent (knob, { 60, 160 }));
    EXPECT_LT (decay->convertFrom0to1 (decay->getValue()), 99.0f);

    plasma.mouseDown (mouseEvent (plasma, { 2, 16 }));
    plasma.mouseUp (mouseEvent (plasma, { 2, 16 }));
    EXPECT_LT (tree.getParameter ("width")->getValue(), 0.1f);

    // The knob's bubble goes a little after the release.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return knob.getPopup() == nullptr; }));
}
