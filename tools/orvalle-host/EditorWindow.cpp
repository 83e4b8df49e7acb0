/*
 * Implements EditorWindow: the constructor creates the editor and shows it as non-owned content of
 * a window with a native title bar at the screen's top-left corner. The destructor detaches the
 * editor, tells the processor and then deletes it. waitUntilPainted polls the X server through
 * X11WindowCapture between one-millisecond turns of the message loop, and waitForPicture builds on
 * it to read the window's pixels.
 */
#include "tools/orvalle-host/EditorWindow.h"

#include <stdexcept>

//==============================================================================
EditorWindow::EditorWindow (juce::AudioProcessor& processorToShow)
    : juce::DocumentWindow (processorToShow.getName(), juce::Colours::black, 0, true),
      processor (processorToShow)
{
    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
        throw std::runtime_error ("the plug-in has no editor");

    setUsingNativeTitleBar (true);
    // The content is non-owned, so the window never deletes the editor itself; true makes the
    // window follow the editor's size whenever it changes.
    setContentNonOwned (editor.get(), true);
    setTopLeftPosition (0, 0);
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // Clears the content first so that the window no longer refers to the editor when it is
    // deleted.
    clearContentComponent();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

void EditorWindow::setEditorWidth (int width)
{
    // Keeps the current ratio: a 600 x 400 editor asked for width 1200 becomes 1200 x 800, and
    // jmax keeps a zero width from dividing by zero.
    const auto height = juce::roundToInt ((double) width * editor->getHeight() / juce::jmax (1, editor->getWidth()));
    editor->setBoundsConstrained (editor->getBounds().withSize (width, height));
}

juce::int64 EditorWindow::waitUntilPainted (const X11WindowCapture& capture, int timeoutMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        // Short turns of the loop, so that the moment of the paint is known to a millisecond or two.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto ranUntil = juce::Time::getHighResolutionTicks();

        if (auto* peer = getPeer(); peer != nullptr && capture.isViewable (peer->getNativeHandle()))
        {
            const auto screen = capture.getScreenBounds();

            if (! screen.contains (getScreenBounds()))
                throw std::runtime_error (("the editor's window (" + juce::String (getWidth()) + " x "
                                           + juce::String (getHeight()) + ") does not fit the X screen ("
                                           + juce::String (screen.getWidth()) + " x "
                                           + juce::String (screen.getHeight()) + ")").toStdString());

            if (capture.isPainted (peer->getNativeHandle()))
                return ranUntil;
        }

        // The subtraction is unsigned, so the timeout still works when the millisecond counter
        // wraps.
        if (juce::Time::getMillisecondCounter() - start >= (juce::uint32) timeoutMilliseconds)
            throw std::runtime_error ("the editor did not show within "
                                      + std::to_string (timeoutMilliseconds / 1000) + " s");
    }
}

juce::Image EditorWindow::waitForPicture (const X11WindowCapture& capture, int settleMilliseconds,
                                          int timeoutMilliseconds)
{
    waitUntilPainted (capture, timeoutMilliseconds);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);

    // Makes up to 50 tries 20 ms apart, about one second, for the capture to give a valid image.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        if (auto* peer = getPeer())
        {
            const auto picture = capture.capture (peer->getNativeHandle());

            if (picture.isValid())
                return picture;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    throw std::runtime_error ("the editor's window could not be read from the X server");
}
