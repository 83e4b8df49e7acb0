// Draws the window's pictures into PNG files at build time:
//     orvalle_art <output folder> <caption font .otf>
// Every picture has the exact pixel size and frame layout that the controls expect.

#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/art/BackgroundArt.h"
#include "tools/art/IconArt.h"
#include "tools/art/KnobArt.h"
#include "tools/art/SwitchArt.h"

#include <iostream>
#include <thread>

namespace
{
    bool writePng (const juce::File& folder, const juce::String& name, const juce::Image& image)
    {
        const auto file = folder.getChildFile (name);
        const auto temporary = file.getSiblingFile (name + ".partial");
        temporary.deleteFile();

        {
            juce::FileOutputStream out (temporary);
            juce::PNGImageFormat png;

            if (! out.openedOk() || ! png.writeImageToStream (image, out))
            {
                std::cerr << "orvalle_art: cannot write " << temporary.getFullPathName() << "\n";
                return false;
            }
        }

        // Replace the old picture only once the new one is complete.
        if (! temporary.moveFileTo (file))
        {
            std::cerr << "orvalle_art: cannot replace " << file.getFullPathName() << "\n";
            return false;
        }

        return true;
    }

    int run (int argc, char** argv)
    {
        if (argc != 3)
        {
            std::cerr << "usage: orvalle_art <output folder> <caption font .otf>\n";
            return 2;
        }

        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        const juce::File fontFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

        if (! folder.createDirectory())
        {
            std::cerr << "orvalle_art: cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        juce::MemoryBlock fontData;
        if (! fontFile.loadFileAsData (fontData))
        {
            std::cerr << "orvalle_art: cannot read the font " << fontFile.getFullPathName() << "\n";
            return 1;
        }

        const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
        const auto threads = (int) juce::jmax (1u, std::thread::hardware_concurrency());

        const bool ok = writePng (folder, "KNOB.png", KnobArt().drawStrip (threads))
                     && writePng (folder, "Background.png", BackgroundArt::draw (typeface))
                     && writePng (folder, "MODE.png", SwitchArt::drawModeStrip())
                     && writePng (folder, "ONOFF.png", SwitchArt::drawSlideStrip())
                     && writePng (folder, "BYPASS_BTN.png", SwitchArt::drawPowerStrip())
                     && writePng (folder, "Adjust.png", IconArt::drawAdjustIcon())
                     && writePng (folder, "Snowflake.png", IconArt::drawSnowflakeIcon());

        return ok ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    // Sets up and tears down JUCE's singletons (the font list among them); no window is opened.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
