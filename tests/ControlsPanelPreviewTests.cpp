/*
 * Builds a preview of the panel without its window: one component that places the kit's controls
 * over the embedded background and snapshots it. Each control is set up in the constructor and
 * handed to `place`, which makes it a child and records its rectangle in a 1888 x 1032 design
 * space. `resized` scales every recorded rectangle by the width over 1888, and `paint` draws the
 * matching crop of the background. Values are set without notifications and the animated controls'
 * timers are stopped, so both snapshots come out the same on every run.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/ColorMarker.h"
#include "controls/FilmStripKnobWithPopup.h"
#include "controls/FreezeButton.h"
#include "controls/HorizontalPlasmaSlider.h"
#include "controls/InfoButton.h"
#include "controls/ModeLabelsBackground.h"
#include "controls/ReverbVisualizer.h"
#include "controls/SliderWithPopup.h"
#include "controls/ThinRotaryKnobLookAndFeel.h"
#include "controls/ThreeWayModeSwitch.h"
#include "controls/TwoWayToggle.h"
#include "controls/VUMeter.h"

#include <BinaryData.h>

using namespace ControlsTestSupport;

namespace
{
    // Decodes an embedded image through JUCE's image cache, so loading one resource again can
    // reuse the decoded image.
    juce::Image picture (const char* data, int size)   { return juce::ImageCache::getFromMemory (data, size); }

    // The kit's controls on the embedded background at the window's design rectangles, without
    // the window itself: a preview of how the art and the controls line up.
    struct Preview : public juce::Component
    {
        Preview()
        {
            // One strip is loaded once and shared by all seven knobs.
            const auto strip = picture (BinaryData::KNOB_png, BinaryData::KNOB_pngSize);
            const juce::Rectangle<int> knobPlaces[] = { { 578, 524, 216, 216 }, { 275, 448, 216, 216 },
                                                        { 1103, 528, 216, 216 }, { 1279, 193, 216, 216 },
                                                        { 864, 745, 171, 171 }, { 403, 193, 216, 216 },
                                                        { 1405, 449, 216, 216 } };
            // Each value pairs with the rectangle at the same index in knobPlaces.
            const double values[] = { 0.56, 0.42, 0.2, 0.35, 0.5, 0.79, 0.3 };

            for (int i = 0; i < 7; ++i)
            {
                auto* k = knobs.add (new FilmStripKnobWithPopup());
                // 120 matches the frame count listed for KNOB_png in the resource test.
                k->setFilmStrip (strip, 120);
                k->setRange (0.0, 1.0);
                k->setValue (values[i], juce::dontSendNotification);
                place (*k, knobPlaces[i]);
            }

            // The look flags are set before any slider uses them; gainLook serves the first two
            // small sliders.
            gainLook.bipolar = true;
            lowPassLook.reversed = true;
            ThinRotaryKnobLookAndFeel* looks[] = { &gainLook, &gainLook, &plainLook, &lowPassLook };
            const double smallValues[] = { 0.5, 0.62, 0.1, 0.8 };

            for (int i = 0; i < 4; ++i)
            {
                auto* s = smallSliders.add (new SliderWithPopup());
                s->setLookAndFeel (looks[i]);
                s->setRange (0.0, 1.0);
                s->setValue (smallValues[i], juce::dontSendNotification);
                // Steps of 135 put the four sliders at x = 1193, 1328, 1463 and 1598.
                place (*s, { 1193 + i * 135, 927, 100, 100 });
            }

            for (int i = 0; i < 2; ++i)
            {
                auto* p = plasmas.add (new HorizontalPlasmaSlider());
                p->setRange (0.0, 1.0);
                p->setValue (i == 0 ? 0.7 : 0.35, juce::dontSendNotification);
                p->accentColour = juce::Colour (0xff00ccaa);
                place (*p, { i == 0 ? 579 : 1095, 828, 224, 32 });
            }

            // 144 is 432 / 3, one of MODE_png's three frames as the resource test lists it.
            modeSwitch.setFilmStrip (picture (BinaryData::MODE_png, BinaryData::MODE_pngSize), 144);
            modeSwitch.setState (1);
            place (modeSwitch, { 308, 758, 222, 144 });

            // 141 is 282 / 2 for ONOFF_png, and 206 below is 412 / 2 for BYPASS_BTN_png.
            reverse.setFilmStrip (picture (BinaryData::ONOFF_png, BinaryData::ONOFF_pngSize), 141);
            reverse.setState (1);
            place (reverse, { 1401, 653, 205, 266 });

            power.setFilmStrip (picture (BinaryData::BYPASS_BTN_png, BinaryData::BYPASS_BTN_pngSize), 206);
            power.setState (1);
            place (power, { 246, 248, 99, 99 });

            // With its timer stopped and a fixed phase, the visualiser draws the same scene in
            // both snapshots.
            visualiser.stopTimer();
            visualiser.displayMode = 1;
            visualiser.phase = 21.0f;
            place (visualiser, { 706, 169, 476, 256 });

            freeze.icon = picture (BinaryData::Snowflake_png, BinaryData::Snowflake_pngSize);
            freeze.activeColour = juce::Colour (0xff00ccaa);
            place (freeze, { 897, 244, 120, 120 });

            const float levels[] = { 0.55f, 0.6f, 0.7f, 0.66f };
            const int meterX[] = { 62, 118, 1725, 1781 };
            for (int i = 0; i < 4; ++i)
            {
                auto* m = meters.add (new VUMeter());
                m->stopTimer();
                m->setMeterColour (juce::Colour (0xff00ccaa));
                m->setLevel (levels[i]);
                // Ten ticks are driven by hand in place of the stopped timer, so the meter's
                // picture does not depend on real time passing.
                for (int t = 0; t < 10; ++t)
                    m->timerCallback();
                place (*m, { meterX[i], i < 2 ? 228 : 229, 48, 360 });
            }

            info.setToggleState (true, juce::dontSendNotification);
            place (info, { 30, 947, 75, 75 });

            place (labelsFrame, { 253, 754, 350, 44 });
            // The three markers land at x = 258, 368 and 478 inside the frame placed just above.
            const juce::Colour modeColours[] = { juce::Colour (0xffee8833), juce::Colour (0xff00ccaa), juce::Colour (0xffaa44ff) };
            for (int i = 0; i < 3; ++i)
                place (*markers.add (new ColorMarker (modeColours[i])), { 258 + i * 110, 761, 5, 29 });
            // The frame was added after most controls, so it would paint over them; moving it to
            // the back makes it paint first.
            labelsFrame.toBack();

            // Changing the size from zero calls resized, which lays out every rectangle recorded
            // by place.
            setSize (1888, 1032);
        }

        // Members are destroyed in reverse order and the looks are declared after smallSliders, so
        // they go first; clearing them here keeps the sliders from pointing at destroyed looks.
        ~Preview() override
        {
            for (auto* s : smallSliders)
                s->setLookAndFeel (nullptr);
        }

        // Records the rectangle in design units; the real bounds come only from resized.
        void place (juce::Component& c, juce::Rectangle<int> design)
        {
            addAndMakeVisible (c);
            designs.push_back ({ &c, design });
        }

        void resized() override
        {
            // At 944 wide s is 0.5, so the knob at { 578, 524, 216, 216 } gets { 289, 262, 108,
            // 108 }, each value truncated by the int cast.
            const auto s = (float) getWidth() / 1888.0f;
            for (auto& [c, r] : designs)
                c->setBounds ((int) ((float) r.getX() * s), (int) ((float) r.getY() * s),
                              (int) ((float) r.getWidth() * s), (int) ((float) r.getHeight() * s));
        }

        void paint (juce::Graphics& g) override
        {
            // Takes the 1888 x 1032 middle of the 2048 x 1152 background: 80 + 1888 + 80 = 2048
            // and 60 + 1032 + 60 = 1152.
            g.drawImage (background, 0, 0, getWidth(), getHeight(), 80, 60, 1888, 1032, false);
        }

        juce::Image background = picture (BinaryData::Background_png, BinaryData::Background_pngSize);
        juce::OwnedArray<FilmStripKnobWithPopup> knobs;
        juce::OwnedArray<SliderWithPopup> smallSliders;
        juce::OwnedArray<HorizontalPlasmaSlider> plasmas;
        juce::OwnedArray<VUMeter> meters;
        juce::OwnedArray<ColorMarker> markers;
        ThinRotaryKnobLookAndFeel gainLook, plainLook, lowPassLook;
        ThreeWayModeSwitch modeSwitch;
        TwoWayToggle reverse, power;
        ReverbVisualizer visualiser;
        FreezeButton freeze;
        InfoButton info;
        ModeLabelsBackground labelsFrame;
        // Pointers to children that this struct owns, so they stay valid for its lifetime.
        std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> designs;
    };
}

TEST (ControlsPanelPreview, ArtefactControlsOnTheBackground)
{
    Preview preview;
    snapshot (preview, "preview-full-1888x1032");
    // The new size runs resized again, so the second snapshot shows the layout at half scale.
    preview.setSize (944, 516);
    snapshot (preview, "preview-default-944x516");
}
