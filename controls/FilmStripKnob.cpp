/*
 * Picks a film-strip frame from the slider's value and draws it centred and scaled to fit. The
 * frame size comes from setFilmStrip. canPaintFilmStrip decides whether paint uses the strip or
 * falls back to the normal slider drawing.
 */
#include "controls/FilmStripKnob.h"

FilmStripKnob::FilmStripKnob() = default;

FilmStripKnob::FilmStripKnob (SliderStyle style, TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition)
{
}

FilmStripKnob::~FilmStripKnob() = default;

void FilmStripKnob::setFilmStrip (const juce::Image& strip, int frames)
{
    filmStrip = strip;
    numFrames = frames;

    if (strip.isValid() && frames > 0)
    {
        frameWidth = strip.getWidth();
        // Integer division: a 650 px strip with 64 frames gives 10 px frames, and the last 10 rows
        // are never shown.
        frameHeight = strip.getHeight() / frames;
    }

    repaint();
}

bool FilmStripKnob::canPaintFilmStrip() const noexcept
{
    // A strip shorter than its frame count gives frames of height 0: there is nothing to scale.
    return filmStrip.isValid() && numFrames >= 1 && frameWidth > 0 && frameHeight > 0;
}

int FilmStripKnob::getCurrentFrameIndex() const
{
    if (numFrames < 1)
        return 0;

    // The framework's conversion is not marked const, though it changes nothing.
    const auto proportion = const_cast<FilmStripKnob*> (this)->valueToProportionOfLength (getValue());

    // A non-finite proportion falls back to the first frame.
    if (! std::isfinite (proportion))
        return 0;

    // Truncation means only the top of the range reaches the last frame. With 64 frames, a
    // proportion of 0.5 gives (int) 31.5 = 31; the clamp keeps proportions outside 0 to 1 within
    // the strip.
    const auto frame = (int) ((double) (numFrames - 1) * proportion);
    return juce::jlimit (0, numFrames - 1, frame);
}

juce::Rectangle<int> FilmStripKnob::getFrameDestination() const
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return {};

    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto scale = juce::jmin (height / (float) frameHeight, width / (float) frameWidth);

    // The same centred, aspect-preserving fit as the film-strip button, using the knob's own
    // bounds.
    return { (int) ((width - (float) frameWidth * scale) * 0.5f),
             (int) ((height - (float) frameHeight * scale) * 0.5f),
             (int) ((float) frameWidth * scale),
             (int) ((float) frameHeight * scale) };
}

void FilmStripKnob::paint (juce::Graphics& g)
{
    if (! canPaintFilmStrip())
    {
        juce::Slider::paint (g);
        return;
    }

    const auto frame = getCurrentFrameIndex();
    const auto destination = getFrameDestination();

    g.drawImage (filmStrip,
                 destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, frame * frameHeight, frameWidth, frameHeight,
                 false);
}
