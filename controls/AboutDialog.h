#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A small dark panel with the plug-in's name, version and credits, a close cross and a web link.
// The owner keeps it as a hidden child and shows it; it hides itself on its cross or on Escape and
// then calls onClose.
class AboutDialog : public juce::Component
{
public:
    // The cross at the top right; a press (any button) calls onClick.
    class CloseButton : public juce::Component
    {
    public:
        CloseButton();

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;

        std::function<void()> onClick;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButton)
    };

    // A label that acts as a link: brighter while hovered, opens the web page on a press.
    class WebsiteLabel : public juce::Label
    {
    public:
        WebsiteLabel();

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteLabel)
    };

    // The address the link shows, the page it opens and the name in the credits.
    static const char* const websiteText;
    static const char* const websiteUrl;
    static const char* const creditedName;

    AboutDialog();
    ~AboutDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    CloseButton& getCloseButton() noexcept      { return closeButton; }
    WebsiteLabel& getWebsiteLabel() noexcept    { return websiteLabel; }

    std::function<void()> onClose;

private:
    CloseButton closeButton;
    WebsiteLabel websiteLabel;
    juce::String processorInfo { "Intel x64" };

    void closeAndNotify();
    void takeFocusWhenVisible();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutDialog)
};
