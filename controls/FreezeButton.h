#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A rounded black plate with an icon tinted in activeColour while lit and in faint white while
// unlit. A left press toggles and calls onClick; a right press only calls onRightClick with the
// parameter identifier. (The editor knows it as OrvalleAudioProcessorEditor::FreezeButton.)
// Its picture is kept as an image between paints, so whoever changes activeColour or icon
// repaints the button afterwards.
class FreezeButton : public juce::Component
{
public:
    FreezeButton();
    ~FreezeButton() override;

    // Shows lit or unlit without calling onClick.
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept    { return active; }

    // A copy of the icon, every visible pixel recoloured to tint at alpha a / 255 x factor.
    // The icon itself is never altered.
    static juce::Image createTintedIcon (const juce::Image& icon, juce::Colour tint, float factor);

    // Where the icon is drawn inside the button.
    juce::Rectangle<int> getIconDestination() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void (juce::Component*, const juce::String&)> onRightClick;
    std::function<void()> onClick;

private:
    bool active = false;

public:
    juce::Colour activeColour { 0xffeeddcc };
    juce::Image icon;
    juce::String paramId;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreezeButton)
};
