#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/CustomDialogWindow.h"
#include "controls/ModernStyledDialog.h"
#include "tests/TestMessageLoop.h"

// Helpers shared by the control-kit and preset-browser tests: synthetic mouse events, message-loop
// pumping, finding the dialog shown, and the PNG snapshots written as test artefacts for a person
// to look at.
namespace ControlsTestSupport
{
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
    }

    inline juce::ModifierKeys leftButton()   { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    inline juce::ModifierKeys rightButton()  { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    // Runs the message loop for a while: the timers, delayed calls and posted messages falling due
    // within that time have all happened when it returns, however busy the machine.
    inline void pumpMessages (int milliseconds)
    {
        TestMessageLoop::runFor (milliseconds);
    }

    // True when a display is there to put windows on (under xvfb-run in CI).
    inline bool hasDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // The folder a group of artefacts is written to, below the build's artefact folder.
    inline juce::File artefactFolder (const juce::String& group = "controls")
    {
        const auto folder = juce::File (ORVALLE_TEST_ARTEFACT_DIR).getChildFile (group);
        folder.createDirectory();
        return folder;
    }

    inline void writeArtefact (const juce::Image& image, const juce::String& name, const juce::String& group = "controls")
    {
        const auto file = artefactFolder (group).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << name;
    }

    // Paints the component over the window's panel colour, so translucent drawing shows as it
    // would on the window, and writes the result as an artefact.
    inline juce::Image snapshot (juce::Component& component, const juce::String& name,
                                 juce::Colour backdrop = juce::Colour (0xff1a1a2a))
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        {
            juce::Graphics g (image);
            g.fillAll (backdrop);
            component.paintEntireComponent (g, true);
        }

        if (name.isNotEmpty())
            writeArtefact (image, name);

        return image;
    }

    // The largest difference of any colour channel or alpha between two images of one size
    // (256 when the sizes differ).
    inline int largestPixelDifference (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return 256;

        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = juce::jmax (largest, juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                                           std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha())));
            }
        }

        return largest;
    }

    // A window whose colours change across it, holding one component (already sized) 20 pixels
    // inside its edges. Drawn over it, a translucent component shows every difference in how its
    // layers are blended.
    struct BackdropWindow : public juce::Component
    {
        explicit BackdropWindow (juce::Component& c) : content (c)
        {
            setSize (c.getWidth() + 40, c.getHeight() + 40);
            addAndMakeVisible (c);
            c.setTopLeftPosition (20, 20);
        }

        ~BackdropWindow() override   { removeChildComponent (&content); }

        void paint (juce::Graphics& g) override
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff102840), 0.0f, 0.0f,
                                                     juce::Colour (0xffc08040), (float) getWidth(), (float) getHeight(), true));
            g.fillAll();
        }

        // The window at the given scale, the component drawn from the image the framework keeps
        // of it (`kept`) or directly.
        juce::Image picture (bool kept, float scale)
        {
            content.setBufferedToImage (kept);
            return createComponentSnapshot (getLocalBounds(), true, scale);
        }

        juce::Component& content;
    };

    // The dialog currently shown modally by showModernDialog, or nullptr.
    inline ModernStyledDialog* findShownDialog()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = dynamic_cast<CustomDialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (window->isCurrentlyModal (false))
                    return dynamic_cast<ModernStyledDialog*> (window->getContent());

        return nullptr;
    }

    // A plain component to act as a window's top-level component in tests.
    struct Host : public juce::Component
    {
        Host (int w, int h)   { setSize (w, h); }
        void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff1a1a2a)); }
    };
}
