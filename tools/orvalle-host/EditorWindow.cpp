#include "tools/orvalle-host/EditorWindow.h"

#include <optional>
#include <stdexcept>

namespace
{
    bool isAllOneColour (const juce::Image& image)
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        const auto first = bitmap.getPixelColour (0, 0);

        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                if (bitmap.getPixelColour (x, y) != first)
                    return false;

        return true;
    }
}

//==============================================================================
EditorWindow::EditorWindow (juce::AudioProcessor& processorToShow)
    : juce::DocumentWindow (processorToShow.getName(), juce::Colours::black, 0, true),
      processor (processorToShow)
{
    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
        throw std::runtime_error ("the plug-in has no editor");

    setUsingNativeTitleBar (true);
    setContentNonOwned (editor.get(), true);
    setTopLeftPosition (0, 0);
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    clearContentComponent();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

juce::Image EditorWindow::waitForPicture (const X11WindowCapture& capture, int settleMilliseconds,
                                          int timeoutMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();
    std::optional<juce::uint32> paintedAt;

    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto now = juce::Time::getMillisecondCounter();

        if (auto* peer = getPeer(); peer != nullptr && capture.isViewable (peer->getNativeHandle()))
        {
            const auto screen = capture.getScreenBounds();

            if (! screen.contains (getScreenBounds()))
                throw std::runtime_error (("the editor's window (" + juce::String (getWidth()) + " x "
                                           + juce::String (getHeight()) + ") does not fit the X screen ("
                                           + juce::String (screen.getWidth()) + " x "
                                           + juce::String (screen.getHeight()) + ")").toStdString());

            if (! paintedAt.has_value())
            {
                const auto picture = capture.capture (peer->getNativeHandle());

                if (picture.isValid() && ! isAllOneColour (picture))
                    paintedAt = now;
            }
            else if (now - *paintedAt >= (juce::uint32) settleMilliseconds)
            {
                const auto picture = capture.capture (peer->getNativeHandle());

                if (picture.isValid())
                    return picture;
            }
        }

        if (now - start >= (juce::uint32) timeoutMilliseconds)
            throw std::runtime_error ("the editor did not show within "
                                      + std::to_string (timeoutMilliseconds / 1000) + " s");
    }
}
