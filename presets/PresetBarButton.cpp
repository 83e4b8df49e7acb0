/*
 * Tracks hover to repaint the button, and fires onClick when a press ends inside it, unless the
 * button is disabled and set to ignore clicks.
 */
#include "presets/PresetBarButton.h"

PresetBarButton::PresetBarButton (WhileDisabled whileDisabledToUse)
    : whileDisabled (whileDisabledToUse)
{
}

PresetBarButton::~PresetBarButton() = default;

void PresetBarButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void PresetBarButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void PresetBarButton::mouseUp (const juce::MouseEvent& e)
{
    if (whileDisabled == WhileDisabled::ignoreClicks && ! isEnabled())
        return;

    // The position is local to this button, so a release dragged outside its bounds calls nothing.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}
