/*
 * Stores a vertical strip of equal-height frames and a current state, and paints the frame
 * matching that state, scaled to fit the button. If there is no usable strip, it paints a numbered
 * plate instead. setState goes through storeState and does not notify. A click advances the state
 * itself and always calls onStateChange.
 */
#include "controls/FilmStripButton.h"

FilmStripButton::FilmStripButton (int states)
    : numStates (juce::jmax (1, states))
{
}

FilmStripButton::~FilmStripButton() = default;

void FilmStripButton::setFilmStrip (const juce::Image& strip, int frameHeightInPixels)
{
    filmStrip = strip;

    if (strip.isValid() && numStates > 0)
    {
        frameWidth = strip.getWidth();
        frameHeight = frameHeightInPixels;
    }

    repaint();
}

void FilmStripButton::setState (int newState)
{
    // Clamped so the frame drawn later stays within the strip's numStates frames.
    storeState (juce::jlimit (0, numStates - 1, newState));
}

bool FilmStripButton::storeState (int newState)
{
    if (newState == currentState)
        return false;

    currentState = newState;
    repaint();
    return true;
}

bool FilmStripButton::hasUsableStrip() const noexcept
{
    // A frame size of 0 (no strip yet, or a caller's frame height of 0) has nothing to scale.
    return filmStrip.isValid() && frameWidth > 0 && frameHeight > 0;
}

juce::Rectangle<int> FilmStripButton::fitFrameInto (juce::Rectangle<float> area) const
{
    const auto fw = (float) frameWidth, fh = (float) frameHeight;
    // The frame is scaled to fit while keeping its aspect ratio. Example: a 40 x 20 frame in a 100
    // x 30 area gives scale = min(1.5, 2.5) = 1.5, so 60 x 30 placed at (20, 0).
    const auto scale = juce::jmin (area.getHeight() / fh, area.getWidth() / fw);
    const auto dw = fw * scale, dh = fh * scale;

    return { (int) ((area.getWidth() - dw) * 0.5f + area.getX()),
             (int) ((area.getHeight() - dh) * 0.5f + area.getY()),
             (int) dw,
             (int) dh };
}

juce::Rectangle<int> FilmStripButton::getFrameDestination() const
{
    if (! hasUsableStrip())
        return {};

    return fitFrameInto (getLocalBounds().toFloat());
}

void FilmStripButton::drawFrame (juce::Graphics& g, juce::Rectangle<int> destination) const
{
    // The source rows start at currentState · frameHeight; state 2 with 20 px frames reads rows 40
    // to 59.
    g.drawImage (filmStrip,
                 destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, currentState * frameHeight, frameWidth, frameHeight,
                 false);
}

void FilmStripButton::drawPlaceholder (juce::Graphics& g) const
{
    g.setColour (juce::Colour (0xff555555));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (juce::Colours::white);
    // The plate shows the state's number, so the state stays visible without artwork.
    g.drawText (juce::String (currentState), getLocalBounds(), juce::Justification::centred, true);
}

void FilmStripButton::paint (juce::Graphics& g)
{
    if (hasUsableStrip())
        drawFrame (g, getFrameDestination());
    else
        drawPlaceholder (g);
}

void FilmStripButton::mouseDown (const juce::MouseEvent&)
{
    // Two states toggle between 0 and 1; more states cycle, so with 3 states, state 2 goes back to
    // 0.
    const auto newState = numStates == 2 ? (currentState == 0 ? 1 : 0)
                                         : (currentState + 1) % numStates;
    currentState = newState;
    repaint();

    // The callback is copied first, so it stays valid even if the call replaces onStateChange.
    if (auto callback = onStateChange)
        callback (newState);
}
