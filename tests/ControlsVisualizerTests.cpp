#include "tests/ControlsTestSupport.h"

#include "controls/ReverbVisualizer.h"

using namespace ControlsTestSupport;

namespace
{
    juce::Image render (ReverbVisualizer& v)
    {
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        juce::Graphics g (image);
        v.paint (g);
        return image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < da.height; ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
                return false;

        return true;
    }

    void setState (ReverbVisualizer& v, int mode, float phase, bool frozen)
    {
        v.stopTimer();
        v.setSize (476, 256);
        v.displayMode = mode;
        v.phase = phase;
        v.speed = 0.86f;
        v.sizeScale = 5.0f;
        v.decayAmount = 0.56f;
        v.driftAmount = 0.35f;
        v.modeKnobValue = 162.0f;
        v.frozen = frozen;
    }
}

TEST (ControlsVisualizer, SameStateGivesTheSamePicture)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        ReverbVisualizer a, b;
        setState (a, mode, 12.5f, false);
        setState (b, mode, 12.5f, false);
        EXPECT_TRUE (samePixels (render (a), render (b))) << "mode " << mode;

        // A later phase shows a different picture: the scene really animates.
        b.phase = 13.5f;
        EXPECT_FALSE (samePixels (render (a), render (b))) << "mode " << mode;
    }
}

TEST (ControlsVisualizer, PhaseAdvancesWithSpeedSlowsWhenFrozenAndWraps)
{
    ReverbVisualizer v;
    v.stopTimer();

    v.speed = 0.3f;   // "decay" 0: 0.8 / 60 per tick
    v.timerCallback();
    EXPECT_NEAR (v.phase, 0.8f / 60.0f, 1.0e-6f);

    v.phase = 0.0f;
    v.frozen = true;
    v.timerCallback();
    EXPECT_NEAR (v.phase, 0.8f / 60.0f * 0.05f, 1.0e-7f);

    v.frozen = false;
    v.speed = 0.7f;   // a step of 0.02
    v.phase = 99.99f;
    v.timerCallback();
    EXPECT_NEAR (v.phase, 0.01f, 1.0e-4f);
}

TEST (ControlsVisualizer, UnknownModeAndEmptySizeDrawNothing)
{
    ReverbVisualizer v;
    setState (v, 3, 5.0f, true);
    const auto image = render (v);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pixels.height; y += 5)
        for (int x = 0; x < pixels.width; x += 5)
            ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 0);

    for (int mode = 0; mode < 3; ++mode)
    {
        ReverbVisualizer empty;
        setState (empty, mode, 5.0f, true);
        empty.setSize (0, 0);
        juce::Image target (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (target);
        empty.paint (g);
    }
}

TEST (ControlsVisualizer, FrozenVeilCoversEveryScene)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        ReverbVisualizer open, frozen;
        setState (open, mode, 40.0f, false);
        setState (frozen, mode, 40.0f, true);
        const auto a = render (open), b = render (frozen);

        // The veil darkens the middle of the picture.
        const auto centre = a.getPixelAt (238, 60), veiled = b.getPixelAt (238, 60);
        EXPECT_GT (veiled.getAlpha(), centre.getAlpha()) << "mode " << mode;
    }
}

TEST (ControlsVisualizer, ArtefactEveryScene)
{
    const char* names[] = { "space", "plate", "grain" };

    for (int mode = 0; mode < 3; ++mode)
    {
        for (bool frozen : { false, true })
        {
            ReverbVisualizer v;
            setState (v, mode, 23.0f, frozen);
            snapshot (v, juce::String ("visualiser-") + names[mode] + (frozen ? "-frozen" : ""), juce::Colour (0xff05050a));
        }
    }
}
