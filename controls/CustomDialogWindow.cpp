/*
 * Holds one owned content component and sizes itself to fit it. Left-button drags move the whole
 * window through a ComponentDragger. setContent adopts the content's current size; after that,
 * resized stretches the content to fill the window.
 */
#include "controls/CustomDialogWindow.h"

CustomDialogWindow::CustomDialogWindow() = default;

CustomDialogWindow::~CustomDialogWindow() = default;

void CustomDialogWindow::setContent (std::unique_ptr<juce::Component> newContent)
{
    content = std::move (newContent);

    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        // setSize triggers resized, which gives the content the window's full bounds.
        setSize (content->getWidth(), content->getHeight());
    }
}

void CustomDialogWindow::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

void CustomDialogWindow::mouseDown (const juce::MouseEvent& e)
{
    // Only a left press starts a drag; a drag that began with any other button leaves the window
    // where it is.
    dragging = e.mods.isLeftButtonDown();

    if (dragging)
        dragger.startDraggingComponent (this, e);
}

void CustomDialogWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}
