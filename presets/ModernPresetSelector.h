#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "presets/PresetCategory.h"

class FavoritesManager;

// Display group of a category in the preset menu: 0 for the fixed reverb categories, 1 for "User"
// and any other folder, 2 for the special-effect folders, 3 for "Favorites". Exact names.
int presetCategoryGroup (const juce::String& categoryName);

// The wide box of the preset bar showing the current preset's name. A press opens the preset
// menu, a temporary desktop window below the box, while a dimming layer covers the editor.
class ModernPresetSelector : public juce::Component,
                             private juce::Timer
{
public:
    //==============================================================================
    // Dims the editor while the menu is open; a press on it closes the menu.
    class DimmedOverlay2 : public juce::Component
    {
    public:
        DimmedOverlay2();
        ~DimmedOverlay2() override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        std::function<void()> onClick;
        float alpha = 0.6f;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DimmedOverlay2)
    };

    //==============================================================================
    // The menu window: a header, a grid of category buttons and the list of the selected
    // category's presets, each with a heart.
    class ModernPresetMenu : public juce::Component,
                             private juce::ScrollBar::Listener
    {
    public:
        struct PresetRow
        {
            juce::String name;
            int index = -1;
            juce::String path;
            bool isFavorite = false;
        };

        ModernPresetMenu();
        ~ModernPresetMenu() override;

        void rebuildPresetRows();
        void rebuildFavoritesCategory();
        void updateScrollBar();

        juce::Rectangle<int> getCategoryButtonBounds (int categoryIndex) const;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;

        std::function<void()> onClose;
        std::vector<PresetCategory> categories;
        std::vector<PresetRow> rows;
        int selectedPresetIndex = -1;
        int selectedCategory = 0;
        int hoveredCategory = -1;
        int hoveredRow = -1;
        std::function<void (const juce::File&)> onPresetChosen;
        FavoritesManager* favorites = nullptr;

        int headerHeight = 38;
        int columns = 3;
        int categoryButtonHeight = 30;
        int gap = 6;
        int bottomPadding = 12;
        int rowHeight = 32;
        int listHeight = 320;
        int gridBottom = 0;

        juce::ScrollBar scrollBar { true };
        int scrollOffset = 0;

    private:
        void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
        int rowAt (int y) const;

        juce::Typeface::Ptr boldFace, mediumFace, regularFace, lightFace;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernPresetMenu)
    };

    //==============================================================================
    ModernPresetSelector();
    ~ModernPresetSelector() override;

    void closeMenu();
    void focusMenuAsync();
    void onMenuPresetChosen (const juce::File& file);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isMenuOpen() const   { return menu != nullptr && menu->isVisible(); }

    std::function<void (const juce::File&)> onPresetChosen;
    std::function<void()> onMenuCreated;
    std::unique_ptr<ModernPresetMenu> menu;
    juce::String displayText { "Select Preset" };
    juce::Path arrowPath;
    bool isHovered = false;
    std::unique_ptr<DimmedOverlay2> overlay;
    std::vector<PresetCategory> categories;
    int selectedIndex = -1;
    juce::Component* parentEditor = nullptr;
    bool mouseWasDown = false;

private:
    void showMenu();
    void timerCallback() override;

    juce::Typeface::Ptr regularFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernPresetSelector)
};
