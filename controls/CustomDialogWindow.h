#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The desktop window that holds a modal dialog's content, fills itself with it and can be dragged.
class CustomDialogWindow : public juce::Component
{
public:
    CustomDialogWindow();
    ~CustomDialogWindow() override;

    // Adds the content as a visible child, takes ownership and sizes the window to it.
    void setContent (std::unique_ptr<juce::Component> newContent);
    juce::Component* getContent() const noexcept    { return content.get(); }

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    std::unique_ptr<juce::Component> content;
    juce::ComponentDragger dragger;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomDialogWindow)
};
