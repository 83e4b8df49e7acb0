#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One of the plain square buttons at the left of the preset bar: it notes the hovering its drawing
// shows and calls onClick when a press of any mouse button is released inside it (a release
// outside cancels the click). The history buttons click only while they and their parents are
// enabled; the others click regardless.
class PresetBarButton : public juce::Component
{
public:
    enum class WhileDisabled { ignoreClicks, stillClick };

    explicit PresetBarButton (WhileDisabled whileDisabled);
    ~PresetBarButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;
    bool isHovered = false;

private:
    const WhileDisabled whileDisabled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBarButton)
};
