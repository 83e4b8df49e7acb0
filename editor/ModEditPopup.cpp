/*
 * Builds the edit panel shared by the MOD, DAMP, DIFF and GRAIN popups. It holds four label and
 * slider rows under a title, and its default title and captions are the MOD EDIT ones; for the
 * other uses the editor retitles it, recaptions it and hides rows. The editor attaches the sliders
 * to parameters afterwards. paintPanel and isInCloseSquare are static so that GraphicEQPopup draws
 * the same frame and answers the same close press.
 */
#include "editor/ModEditPopup.h"

OrvalleAudioProcessorEditor::ModEditPopup::ModEditPopup()
    : title ("MOD EDIT")
{
    // Kept above the editor's ordinary children so it is never hidden behind a knob or the
    // visualiser.
    setAlwaysOnTop (true);
    // Shown over the animated visualiser, whose every frame repaints the part of the panel above
    // it: the framework keeps the panel's picture as an image at the screen's resolution, redrawn
    // only where the panel or one of its rows changed.
    setBufferedToImage (true);

    for (auto& slider : sliders)
        setupSlider (slider);

    for (auto& label : labels)
    {
        label.setColour (juce::Label::textColourId, juce::Colour (0xccffffff));
        label.setFont (juce::Font (13.0f, juce::Font::bold));
        label.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }

    // Default captions that match the MOD EDIT rows. The other popups overwrite them through
    // captionPopup.
    const char* const captions[] { "RATE", "DEPTH", "AMOUNT", "PAN" };

    for (size_t row = 0; row < labels.size(); ++row)
        labels[row].setText (captions[row], juce::dontSendNotification);
}

OrvalleAudioProcessorEditor::ModEditPopup::~ModEditPopup() = default;

void OrvalleAudioProcessorEditor::ModEditPopup::setupSlider (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 65, 20);
    // Range and step hold only until a parameter attachment is made for the slider.
    slider.setRange (0.0, 100.0, 0.1);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0x4cffffff));
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff222222));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xb2ffffff));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (slider);
}

void OrvalleAudioProcessorEditor::ModEditPopup::mouseDown (const juce::MouseEvent& e)
{
    // Only hides; the editor owns the panel and toggles it visible again on the next edit-button
    // click.
    if (isInCloseSquare (e.x, e.y, getWidth()))
        setVisible (false);
}

void OrvalleAudioProcessorEditor::ModEditPopup::paintPanel (juce::Graphics& g, int width, int height,
                                                            const juce::String& titleText)
{
    g.setColour (juce::Colour (0xe0111118));
    // The whole panel is one rounded plate with a 10-pixel corner radius.
    g.fillRoundedRectangle (juce::Rectangle<int> (0, 0, width, height).toFloat(), 10.0f);

    g.setColour (juce::Colour (0xe6ffffff));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    // The title keeps 15 pixels clear at each side and sits in the top 8 to 28 band, beside the
    // close cross.
    g.drawText (titleText, juce::Rectangle<int> (15, 8, width - 30, 20), juce::Justification::centredLeft, true);

    const auto w = (float) width;
    g.setColour (juce::Colour (0x99ffffff));
    // The cross spans 12 to 24 pixels in from the right edge and down from the top, inside the 30
    // by 30 corner that isInCloseSquare tests. At width 280 it covers x 256 to 268.
    g.drawLine (w - 24.0f, 12.0f, w - 12.0f, 24.0f, 1.5f);
    g.drawLine (w - 12.0f, 12.0f, w - 24.0f, 24.0f, 1.5f);
}

void OrvalleAudioProcessorEditor::ModEditPopup::paint (juce::Graphics& g)
{
    paintPanel (g, getWidth(), getHeight(), title);
}

void OrvalleAudioProcessorEditor::ModEditPopup::resized()
{
    // Rows are 30 pixels apart starting at y 35, so the fourth row ends at 147, inside a 170-pixel
    // panel; two rows end at 87, which fits the 110-pixel DIFF panel.
    for (int row = 0; row < 4; ++row)
    {
        const auto y = 35 + 30 * row;
        labels[(size_t) row].setBounds (10, y, 60, 22);
        // Sliders start right after the 60-pixel label and stop 15 pixels short of the right edge.
        // At width 280 they are 195 pixels wide.
        sliders[(size_t) row].setBounds (70, y, getWidth() - 85, 22);
    }
}
