#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Helpers shared by the control-kit tests: synthetic mouse events, message-loop pumping and the
// PNG snapshots written as test artefacts for a person to look at.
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

    // Runs the message loop for a while, so timers, delayed calls and posted messages happen.
    inline void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // True when a display is there to put windows on (under xvfb-run in CI).
    inline bool hasDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    inline juce::File artefactFolder()
    {
        const auto folder = juce::File (ORVALLE_TEST_ARTEFACT_DIR).getChildFile ("controls");
        folder.createDirectory();
        return folder;
    }

    inline void writeArtefact (const juce::Image& image, const juce::String& name)
    {
        const auto file = artefactFolder().getChildFile (name + ".png");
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

    // A plain component to act as a window's top-level component in tests.
    struct Host : public juce::Component
    {
        Host (int w, int h)   { setSize (w, h); }
        void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff1a1a2a)); }
    };
}
