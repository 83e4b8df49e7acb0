/*
 * Builds the EQ panel: seven vertical sliders with value boxes under them and a frequency caption
 * per column, drawn on the shared edit-panel frame with a zero line. The editor creates it on the
 * first EQ click, attaches each slider to its band parameter, and then toggles its visibility. The
 * close square hides the panel rather than deleting it.
 */
#include "editor/GraphicEQPopup.h"

#include "editor/ModEditPopup.h"

OrvalleAudioProcessorEditor::GraphicEQPopup::GraphicEQPopup()
{
    setAlwaysOnTop (true);
    // Shown over the animated visualiser, whose every frame repaints the part of the panel above
    // it: the framework keeps the panel's picture as an image at the screen's resolution, redrawn
    // only where the panel or one of its rows changed.
    setBufferedToImage (true);

    for (auto& slider : sliders)
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 45, 16);
        // Range, step and suffix apply until the editor attaches the parameter. A double-click
        // returns the slider to 0 dB.
        slider.setRange (-12.0, 12.0, 0.1);
        slider.setDoubleClickReturnValue (true, 0.0);
        slider.setColour (juce::Slider::trackColourId, juce::Colour (0x4cffffff));
        slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff222222));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0x99ffffff));
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setTextValueSuffix (" dB");
        addAndMakeVisible (slider);
    }

    // The captions use the same band index as the sliders, so bands[band] names the column of
    // sliders[band].
    const char* const bands[] { "100", "250", "630", "1.6k", "4k", "8k", "16k" };

    for (size_t band = 0; band < labels.size(); ++band)
    {
        auto& label = labels[band];
        label.setText (bands[band], juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colour (0xb2ffffff));
        label.setFont (juce::Font (11.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }
}

OrvalleAudioProcessorEditor::GraphicEQPopup::~GraphicEQPopup() = default;

void OrvalleAudioProcessorEditor::GraphicEQPopup::mouseDown (const juce::MouseEvent& e)
{
    // Only hides; the editor keeps the panel and its attachments and shows it again through
    // togglePopup.
    if (ModEditPopup::isInCloseSquare (e.x, e.y, getWidth()))
        setVisible (false);
}

void OrvalleAudioProcessorEditor::GraphicEQPopup::paint (juce::Graphics& g)
{
    ModEditPopup::paintPanel (g, getWidth(), getHeight(), "EQ");

    // The line lies halfway down the slider area, which starts at 35 and is height - 59 tall. For
    // a 230-pixel panel it sits at 35 + 165 / 2 = 117. It is drawn only when the panel is wider
    // than 20 pixels.
    if (getWidth() - 10 > 10)
    {
        g.setColour (juce::Colour (0x26ffffff));
        g.fillRect (10, 35 + (getHeight() - 65) / 2, getWidth() - 20, 1);
    }
}

void OrvalleAudioProcessorEditor::GraphicEQPopup::resized()
{
    // Integer column width. A 340-pixel panel gives (340 - 24) / 7 = 45, so the columns span x 12
    // to 327 and the remainder stays on the right.
    const auto column = (getWidth() - 24) / 7;

    for (int band = 0; band < 7; ++band)
    {
        const auto x = 12 + band * column;
        // Sliders run from y 35 to 24 pixels above the bottom, where the 16-pixel caption row
        // begins.
        sliders[(size_t) band].setBounds (x, 35, column, getHeight() - 59);
        labels[(size_t) band].setBounds (x, getHeight() - 24, column, 16);
    }
}
