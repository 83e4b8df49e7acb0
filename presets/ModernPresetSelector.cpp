/*
 * Shows the current preset's name in a box and, when clicked, opens a separate desktop window
 * listing the presets. In that window a grid of category buttons sits above a scrollable list of
 * the selected category's presets. Opening the menu copies and reorders the box's categories into
 * the menu, dims the parent editor with a click-to-close overlay, and starts a timer that closes
 * the menu on any press outside both the box and the menu. Picking a row passes the file to the
 * box's callback and then closes. Clicking a row's heart toggles it through the favourites manager
 * and rebuilds the Favorites category.
 */
#include "presets/ModernPresetSelector.h"

#include "presets/HeartButton.h"
#include "processor/store/FavoritesManager.h"
#include "resources/EmbeddedFonts.h"

namespace
{
    juce::Colour whiteAt (int alpha)   { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }

    juce::Font fontOf (const juce::Typeface::Ptr& face, float height, float kerning)
    {
        return juce::Font (face).withHeight (height).withExtraKerningFactor (kerning);
    }

    // The heart glyph, as a path: the embedded fonts have none and this JUCE has no fallback.
    void fillHeartGlyph (juce::Graphics& g, juce::Rectangle<float> area, float height)
    {
        // The heart is sized by the smallest of the requested height and the area's two sides,
        // then shrunk to 80% and centred in the area.
        const auto size = juce::jmin (height, area.getHeight(), area.getWidth());
        const auto box = area.withSizeKeepingCentre (size * 0.8f, size * 0.8f);
        auto heart = HeartButton::createHeartPath ({ 0.0f, 0.0f, 100.0f, 140.0f });   // as wide as high
        // Fitting with proportions preserved centres the heart in the box without distorting it.
        heart.applyTransform (heart.getTransformToScaleToFit (box, true));
        g.fillPath (heart);
    }
}

// The group decides both the order in the menu and the styling of each category button. Group 0
// holds the fixed factory categories, group 2 the special ones, group 3 Favorites, and group 1
// everything else. Matching is exact and case-sensitive.
int presetCategoryGroup (const juce::String& name)
{
    if (name == "Favorites")
        return 3;

    for (auto* fixed : { "Halls", "Rooms", "Chambers", "Plates", "Granular", "Reverse" })
        if (name == fixed)
            return 0;

    for (auto* special : { "Space_Infinity", "Wonky", "Ambient_Pads" })
        if (name == special)
            return 2;

    return 1;
}

//==============================================================================
ModernPresetSelector::DimmedOverlay2::DimmedOverlay2() = default;
ModernPresetSelector::DimmedOverlay2::~DimmedOverlay2() = default;

void ModernPresetSelector::DimmedOverlay2::mouseDown (const juce::MouseEvent&)
{
    // The callback usually deletes this overlay: run a copy, so the function being run outlives it.
    if (auto callback = onClick)
        callback();
}

void ModernPresetSelector::DimmedOverlay2::paint (juce::Graphics& g)
{
    // The alpha is clamped, so values outside 0 .. 1 still give a valid colour.
    g.fillAll (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
}

//==============================================================================
ModernPresetSelector::ModernPresetMenu::ModernPresetMenu()
    : boldFace (EmbeddedFonts::createTypeface (EmbeddedFonts::Role::bold)),
      mediumFace (EmbeddedFonts::createTypeface (EmbeddedFonts::Role::medium)),
      regularFace (EmbeddedFonts::createTypeface (EmbeddedFonts::Role::regular)),
      lightFace (EmbeddedFonts::createTypeface (EmbeddedFonts::Role::light))
{
    // Auto-hide is off because updateScrollBar shows or hides the bar itself, depending on whether
    // the rows overflow.
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);
    scrollBar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x801a1a1a));
    scrollBar.setColour (juce::ScrollBar::thumbColourId, whiteAt (0xb2));
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xcc2a2a2a));
    addAndMakeVisible (scrollBar);

    // Keyboard focus lets keyPressed catch Escape; focusMenuAsync grabs focus once the menu is on
    // screen.
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

ModernPresetSelector::ModernPresetMenu::~ModernPresetMenu()
{
    // This matches the addListener in the constructor.
    scrollBar.removeListener (this);
}

juce::Rectangle<int> ModernPresetSelector::ModernPresetMenu::getCategoryButtonBounds (int i) const
{
    // The width left after (columns + 1) gaps is split evenly among the columns. Button i sits in
    // row i / columns and column i % columns: with three columns, i = 4 lands in row 1, column 1.
    const auto cw = (getWidth() - (columns + 1) * gap) / columns;
    const auto row = i / columns;
    const auto column = i % columns;
    return { gap + column * (cw + gap), headerHeight + gap + row * (gap + categoryButtonHeight), cw, categoryButtonHeight };
}

int ModernPresetSelector::ModernPresetMenu::rowAt (int y) const
{
    if (y < gridBottom)
        return -1;

    // The y position is converted into list-content space by adding the scroll offset, then
    // integer-divided by the row height. It returns -1 for the header, the grid and anything past
    // the last row.
    const auto r = (y - gridBottom + scrollOffset) / rowHeight;
    return juce::isPositiveAndBelow (r, (int) rows.size()) ? r : -1;
}

void ModernPresetSelector::ModernPresetMenu::rebuildPresetRows()
{
    rows.clear();

    // An out-of-range selection, such as -1 before any category is chosen, leaves the list empty.
    if (! juce::isPositiveAndBelow (selectedCategory, (int) categories.size()))
        return;

    const auto& category = categories[(size_t) selectedCategory];

    // The category's names, indices and files are parallel lists indexed by the same k, so they
    // must be the same length. The files' count bounds the loop.
    for (size_t k = 0; k < category.presetFiles.size(); ++k)
    {
        PresetRow row;
        row.name = category.presetNames[(int) k];
        row.index = category.presetIndices[k];
        row.path = category.presetFiles[k].getFullPathName();

        // The favourite mark is looked up only for files that still exist on disk, so a missing
        // file always shows unmarked.
        if (favorites != nullptr && row.path.isNotEmpty())
        {
            const juce::File file (row.path);
            row.isFavorite = file.exists() && favorites->isFavorite (file);
        }

        rows.push_back (row);
    }
}

void ModernPresetSelector::ModernPresetMenu::rebuildFavoritesCategory()
{
    if (favorites == nullptr)
        return;

    // Only the first category named "Favorites" is refilled. If there is none, nothing changes.
    for (auto& category : categories)
    {
        if (category.name != "Favorites")
            continue;

        category.presetNames.clear();
        category.presetIndices.clear();
        category.presetFiles.clear();

        // Indices far above any the bar gives out: no rebuilt row is marked as the current preset.
        int index = 90000;

        // The row names come from the file names without their extension, and the rows follow the
        // manager's own order.
        for (const auto& file : favorites->getFavoriteFiles())
        {
            category.presetNames.add (file.getFileNameWithoutExtension());
            category.presetFiles.push_back (file);
            category.presetIndices.push_back (index++);
        }

        return;
    }
}

void ModernPresetSelector::ModernPresetMenu::updateScrollBar()
{
    // The list's visible height is everything below the grid. Example: 12 rows of rowHeight
    // overflow whenever 12 * rowHeight exceeds that height.
    const auto visible = getHeight() - gridBottom;
    const auto content = (int) rows.size() * rowHeight;

    if (content > visible)
    {
        const auto barWidth = juce::jmin (getWidth(), 12);
        scrollBar.setVisible (true);
        // The bar is at most 12 px wide and inset 4 px from the top and bottom. Heights below 9 px
        // give the bar zero height instead of a negative one.
        scrollBar.setBounds (getWidth() - barWidth, gridBottom + 4, barWidth, visible < 9 ? 0 : visible - 8);
        scrollBar.setRangeLimits (0.0, (double) content, juce::dontSendNotification);
        // These updates send no notification, so they do not call back into scrollBarMoved.
        scrollBar.setCurrentRange ((double) scrollOffset, (double) visible, juce::dontSendNotification);
    }
    else
    {
        scrollBar.setVisible (false);
        // When everything fits, the offset goes back to 0, so no rows stay hidden above the grid.
        scrollOffset = 0;
    }
}

void ModernPresetSelector::ModernPresetMenu::resized()
{
    updateScrollBar();
}

// This is reached only from the user dragging the bar, because the code's own range changes
// suppress notifications.
void ModernPresetSelector::ModernPresetMenu::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    scrollOffset = juce::roundToInt (newRangeStart);
    repaint();
}

void ModernPresetSelector::ModernPresetMenu::mouseMove (const juce::MouseEvent& e)
{
    const auto x = e.getPosition().x;
    const auto y = e.getPosition().y;

    auto hc = -1;

    if (y >= headerHeight && y < gridBottom)
        for (int i = 0; i < (int) categories.size(); ++i)
            if (getCategoryButtonBounds (i).contains (x, y))
            {
                hc = i;
                break;
            }

    const auto hr = rowAt (y);

    // The menu repaints only when the hovered button or row actually changes.
    if (hc != hoveredCategory || hr != hoveredRow)
    {
        hoveredCategory = hc;
        hoveredRow = hr;
        repaint();
    }
}

void ModernPresetSelector::ModernPresetMenu::mouseExit (const juce::MouseEvent&)
{
    hoveredCategory = hoveredRow = -1;
    repaint();
}

void ModernPresetSelector::ModernPresetMenu::mouseDown (const juce::MouseEvent& e)
{
    const auto x = e.getPosition().x;
    const auto y = e.getPosition().y;

    // The top-right 30 px of the header is the close zone, which covers the X drawn in paint.
    if (x > getWidth() - 30 && y < headerHeight)
    {
        if (auto close = onClose)
            close();

        return;
    }

    if (y >= headerHeight && y < gridBottom)
    {
        for (int i = 0; i < (int) categories.size(); ++i)
        {
            if (getCategoryButtonBounds (i).contains (x, y))
            {
                // Switching category starts its list at the top.
                selectedCategory = i;
                scrollOffset = 0;
                rebuildPresetRows();
                updateScrollBar();
                repaint();
                return;
            }
        }
    }

    // A click in the grid's gaps falls through to here and is ignored, because rowAt returns -1
    // above gridBottom.
    const auto r = rowAt (y);

    if (r < 0)
        return;

    auto& row = rows[(size_t) r];
    const juce::File file (row.path);
    const auto fileThere = row.path.isNotEmpty() && file.exists();

    // The heart zone is the rightmost 45 px. With the scrollbar shown, the heart is drawn from w -
    // 42 to w - 22, still inside that zone.
    if (x > getWidth() - 45 && favorites != nullptr && fileThere)
    {
        // The row shows what the list holds after the click: a preset the list cannot hold
        // stays unmarked.
        favorites->toggleFavorite (file);
        row.isFavorite = favorites->isFavorite (file);
        rebuildFavoritesCategory();

        // While Favorites is the open category, its rows are rebuilt, so a preset that was just
        // unmarked disappears from the list.
        if (juce::isPositiveAndBelow (selectedCategory, (int) categories.size())
             && categories[(size_t) selectedCategory].name == "Favorites")
        {
            rebuildPresetRows();
            updateScrollBar();
        }

        repaint();
        return;
    }

    // A row whose file is gone is ignored instead of being passed on.
    if (onPresetChosen && fileThere)
    {
        // Loading a preset may reach far (the editor's own callbacks): run copies, and only close
        // if this menu is still there afterwards.
        juce::Component::SafePointer<ModernPresetMenu> safeThis (this);
        auto chosen = onPresetChosen;
        auto close = onClose;
        chosen (file);

        if (safeThis != nullptr && close)
            close();
    }
}

void ModernPresetSelector::ModernPresetMenu::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Wheel movement over the header or grid does not scroll the list.
    if (e.getPosition().y <= gridBottom)
        return;

    const auto maxOffset = (int) rows.size() * rowHeight - (getHeight() - gridBottom);

    if (maxOffset <= 0)
        return;

    // Each wheel unit moves 60 px, and wheeling up (positive deltaY) scrolls toward the top.
    // Example: offset 100 with deltaY 0.5 gives 70, clamped to 0 .. maxOffset.
    scrollOffset = juce::jlimit (0, maxOffset, juce::roundToInt ((float) scrollOffset - 60.0f * wheel.deltaY));
    // The bar follows the new offset without calling back into scrollBarMoved.
    scrollBar.setCurrentRangeStart ((double) scrollOffset, juce::dontSendNotification);
    repaint();
}

bool ModernPresetSelector::ModernPresetMenu::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Only a bare Escape closes the menu. Any other key returns false, so it passes on to other
    // handlers.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (auto close = onClose)
            close();

        return true;
    }

    return false;
}

void ModernPresetSelector::ModernPresetMenu::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto wf = (float) w;
    const auto hf = (float) h;

    // This draws 13 stacked rounded rectangles growing outward, each with alpha 0.3 * fade². The
    // alpha goes from 0 at n = 12 to 0.3 at n = 0.
    for (int n = 12; n >= 0; --n)
    {
        const auto fade = 1.0f - (float) n / 12.0f;
        g.setColour (juce::Colours::black.withAlpha (0.3f * fade * fade));
        g.fillRoundedRectangle ((float) -n, (float) -n, wf + 2.0f * (float) n, hf + 2.0f * (float) n, 10.0f);
    }

    g.setColour (juce::Colour (0xff111115));
    g.fillRoundedRectangle (0.0f, 0.0f, wf, hf, 10.0f);

    g.setColour (juce::Colour (0xff18181f));
    g.fillRoundedRectangle (0.0f, 0.0f, wf, (float) juce::jmin (h, headerHeight), 10.0f);
    // The plain rectangle squares off the bottom corners of the rounded header band.
    g.fillRect (0, headerHeight - 10, w, 10);

    g.setColour (whiteAt (0xd9));
    g.setFont (fontOf (boldFace, 13.5f, 0.3f));
    g.drawText ("PRESETS", 18, 0, w - 50, headerHeight, juce::Justification::centredLeft, true);

    g.setColour (whiteAt (0x66));
    // The X is drawn 12 .. 24 px from the right edge, inside mouseDown's 30 px close zone.
    g.drawLine (wf - 24.0f, 12.0f, wf - 12.0f, 24.0f, 1.5f);
    g.drawLine (wf - 12.0f, 12.0f, wf - 24.0f, 24.0f, 1.5f);

    g.setColour (whiteAt (0x0f));
    g.fillRect (0, headerHeight, w, 1);

    for (int i = 0; i < (int) categories.size(); ++i)
    {
        const auto bounds = getCategoryButtonBounds (i);
        const auto area = bounds.toFloat();
        const auto selected = i == selectedCategory;
        const auto hovered = i == hoveredCategory;
        const auto group = presetCategoryGroup (categories[(size_t) i].name);

        g.setColour (selected ? whiteAt (0x1f) : juce::Colour (hovered ? 0xff1e1e24 : 0xff151519));
        g.fillRoundedRectangle (area, 6.0f);

        if (group == 0)
        {
            // Factory categories get a brighter, thicker outline than the others, and the thickest
            // (2 px) when selected.
            g.setColour (whiteAt (selected ? 0xb2 : (hovered ? 0x66 : 0x40)));
            g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f,
                                    6.0f, selected ? 2.0f : 1.5f);
        }
        else
        {
            g.setColour (whiteAt (selected ? 0x59 : (hovered ? 0x1f : 0x0d)));
            g.drawRoundedRectangle (area, 6.0f, 1.0f);
        }

        const auto labelArea = juce::Rectangle<int> (bounds.getX() + 4, bounds.getY(), bounds.getWidth() - 8, categoryButtonHeight);

        switch (group)
        {
            case 0:  g.setFont (fontOf (mediumFace, 12.0f, 0.12f));  g.setColour (whiteAt (selected ? 0xf2 : 0xb2)); break;
            case 1:  g.setFont (fontOf (regularFace, 11.5f, 0.1f));  g.setColour (whiteAt (selected ? 0xe6 : 0x8c)); break;
            case 2:  g.setFont (fontOf (mediumFace, 12.0f, 0.12f));  g.setColour (juce::Colours::white.withAlpha (selected ? 1.0f : 0.75f)); break;
            default: g.setFont (fontOf (mediumFace, 12.0f, 0.12f));  g.setColour (juce::Colours::white.withAlpha (selected ? 1.0f : 0.7f)); break;
        }

        if (group == 3)
        {
            // "♥  FAVORITES": the heart drawn as a path in front of the centred text.
            const juce::String text ("  FAVORITES");
            const auto font = g.getCurrentFont();
            const auto heartWidth = font.getHeight() * 0.8f;
            // The heart plus text is measured as one block, clamped to the label width and
            // centred. The heart goes at the block's left and the text follows it.
            const auto total = juce::jmin ((float) labelArea.getWidth(), heartWidth + font.getStringWidthFloat (text));
            const auto left = (float) labelArea.getCentreX() - total / 2.0f;

            fillHeartGlyph (g, { left, (float) labelArea.getY(), heartWidth, (float) labelArea.getHeight() }, font.getHeight() * 0.8f);
            g.drawText (text, juce::Rectangle<float> (left + heartWidth, (float) labelArea.getY(),
                                                      total - heartWidth, (float) labelArea.getHeight()),
                        juce::Justification::centredLeft, true);
        }
        else
        {
            // For example, "Space_Infinity" shows as "SPACE INFINITY".
            g.drawText (categories[(size_t) i].name.replace ("_", " ").toUpperCase(), labelArea, juce::Justification::centred, true);
        }
    }

    g.setColour (whiteAt (0x0f));
    // The divider sits bottomPadding above gridBottom, under the last row of buttons.
    g.fillRect (gap, gridBottom - bottomPadding, w - 2 * gap, 1);

    // While the scrollbar shows, the rows narrow by its width, so their backgrounds and hearts
    // stay clear of it.
    const auto lw = scrollBar.isVisible() ? w - juce::jmin (w, 12) : w;

    {
        juce::Graphics::ScopedSaveState clip (g);
        // The clip stops rows that are scrolled partly above gridBottom from drawing over the
        // grid. The saved state restores the full clip afterwards.
        g.reduceClipRegion (0, gridBottom, lw, juce::jmax (h - gridBottom, 0));

        for (int k = 0; k < (int) rows.size(); ++k)
        {
            const auto& row = rows[(size_t) k];
            // Row k starts k row heights below the grid, shifted up by the scroll offset. Rows
            // lying wholly above or below the visible area are skipped.
            const auto y = gridBottom - scrollOffset + k * rowHeight;

            if (y + rowHeight < gridBottom || y >= h)
                continue;

            const auto hovered = k == hoveredRow;

            // The current preset is matched by index, not by path, so Favorites rows never match
            // it.
            if (row.index == selectedPresetIndex)
            {
                g.setColour (whiteAt (0x1f));
                g.fillRect (0, y, lw, rowHeight);
                g.setColour (juce::Colours::white);
                g.fillRect (0, y, 3, rowHeight);
                g.setFont (fontOf (mediumFace, 13.5f, 0.08f));
                g.setColour (juce::Colours::white);
            }
            else
            {
                if (hovered)
                {
                    g.setColour (juce::Colour (0xff1e1e28));
                    g.fillRect (0, y, lw, rowHeight);
                }

                g.setFont (fontOf (lightFace, 13.5f, 0.08f));
                g.setColour (whiteAt (0xbf));
            }

            g.drawText (row.name, 18, y, w - 58, rowHeight, juce::Justification::centredLeft, true);

            g.setColour (row.isFavorite ? juce::Colour (0xffff5555) : whiteAt (hovered ? 0x40 : 0x14));
            // The heart occupies 20 px ending 10 px left of lw, inside the 45 px click zone that
            // mouseDown checks.
            fillHeartGlyph (g, juce::Rectangle<int> (lw - 30, y + 6, 20, rowHeight - 12).toFloat(), 13.0f);

            g.setColour (whiteAt (0x08));
            g.fillRect (18, y + rowHeight - 1, lw - 36, 1);
        }

        // The NO PRESETS text appears only once a category is selected and it has no rows.
        if (rows.empty() && selectedCategory >= 0)
        {
            g.setFont (fontOf (regularFace, 11.5f, 0.1f));
            g.setColour (whiteAt (0x40));
            g.drawText ("NO PRESETS", 0, gridBottom, lw, juce::jmax (h - gridBottom, 0), juce::Justification::centred, true);
        }
    }
}

//==============================================================================
ModernPresetSelector::ModernPresetSelector()
    : regularFace (EmbeddedFonts::createTypeface (EmbeddedFonts::Role::regular))
{
    // This builds a 12 x 4 chevron, which paint scales into a 12 x 6 area at the right of the box.
    arrowPath.startNewSubPath (0.0f, 0.0f);
    arrowPath.lineTo (6.0f, 4.0f);
    arrowPath.lineTo (12.0f, 0.0f);
}

ModernPresetSelector::~ModernPresetSelector()
{
    // Closing removes the overlay from the parent editor and takes the menu off the desktop before
    // the box goes away.
    closeMenu();
}

void ModernPresetSelector::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void ModernPresetSelector::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void ModernPresetSelector::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

void ModernPresetSelector::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (0.0f, 2.0f, (float) w, (float) h, 3.0f);

    g.setColour (juce::Colour (isHovered ? 0xff454545 : 0xff2a2a2a));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);

    // The font grows with the box: a 39 px high box gives 39 * 42 / 117 = 14 px text.
    g.setFont (fontOf (regularFace, (float) h * 42.0f / 117.0f, 0.1f));
    g.setColour (whiteAt (0xe6));
    // The text stops 50 px before the right edge, leaving room for the arrow at w - 25.
    g.drawText (displayText, 15, 0, juce::jmin (juce::jmax (w - 15, 0), w - 50), h, juce::Justification::centredLeft, true);

    g.setColour (whiteAt (0xb2));
    const juce::Rectangle<float> arrowArea ((float) (w - 25), (float) (h / 2 - 3), 12.0f, 6.0f);
    g.strokePath (arrowPath, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  arrowPath.getTransformToScaleToFit (arrowArea, true));
}

void ModernPresetSelector::showMenu()
{
    if (parentEditor != nullptr)
    {
        // A fresh overlay replaces any earlier one, which is destroyed by the move. It covers the
        // whole parent editor, and clicking it closes the menu.
        auto newOverlay = std::make_unique<DimmedOverlay2>();
        newOverlay->alpha = 0.6f;
        newOverlay->setAlwaysOnTop (true);
        overlay = std::move (newOverlay);
        overlay->setBounds (0, 0, parentEditor->getWidth(), parentEditor->getHeight());
        overlay->onClick = [this] { closeMenu(); };
        parentEditor->addAndMakeVisible (*overlay);
    }

    // The menu window is created once and reused on later openings. onMenuCreated fires only on
    // that first creation.
    if (menu == nullptr)
    {
        menu = std::make_unique<ModernPresetMenu>();
        menu->onClose = [this] { closeMenu(); };

        if (onMenuCreated)
            onMenuCreated();
    }

    auto& m = *menu;
    m.onPresetChosen = [this] (const juce::File& file) { onMenuPresetChosen (file); };
    m.selectedPresetIndex = selectedIndex;
    // The categories are copied afresh on every opening, so changes made to the box's list since
    // the last opening show up.
    m.categories.clear();

    std::vector<const PresetCategory*> groups[4];

    for (const auto& category : categories)
        groups[presetCategoryGroup (category.name)].push_back (&category);

    // The fixed categories are listed in this set order. Only those present are added, and only
    // the first one found for each name. Groups 1 .. 3 then follow in their original order, so
    // Favorites comes last.
    for (auto* fixed : { "Halls", "Rooms", "Chambers", "Plates", "Granular", "Reverse" })
    {
        for (auto* category : groups[0])
        {
            if (category->name == fixed)
            {
                m.categories.push_back (*category);
                break;
            }
        }
    }

    for (int group = 1; group <= 3; ++group)
        for (auto* category : groups[group])
            m.categories.push_back (*category);

    const auto n = (int) m.categories.size();
    // The grid's height uses the rounded-up count of rows: 10 categories in 3 columns take 4 rows.
    m.gridBottom = m.gap + m.headerHeight + ((n + m.columns - 1) / m.columns) * (m.gap + m.categoryButtonHeight) + m.bottomPadding;
    // The size is set here, before the rows are rebuilt, so updateScrollBar measures the real
    // height. The position is replaced once the menu is on the desktop.
    m.setBounds (m.getX(), m.getY(), 480, juce::jmin (580, m.gridBottom + m.listHeight));

    m.hoveredCategory = m.hoveredRow = -1;
    m.scrollOffset = 0;
    m.rebuildPresetRows();
    m.updateScrollBar();
    m.repaint();

    if (n > 0)
    {
        auto found = -1;

        // The menu opens on the first category holding the current preset's index. If none holds
        // it, the earlier selection is kept, or the first category is used when there was none.
        for (int i = 0; i < n && found < 0; ++i)
            for (auto index : m.categories[(size_t) i].presetIndices)
                if (index == m.selectedPresetIndex)
                {
                    found = i;
                    break;
                }

        if (found >= 0)
            m.selectedCategory = found;
        else if (m.selectedCategory < 0)
            m.selectedCategory = 0;

        m.rebuildPresetRows();
        m.updateScrollBar();
        m.repaint();
    }

    // As a temporary desktop window, the menu's bounds are in screen coordinates, which is why it
    // is placed at the box's screen position, 5 px below it.
    m.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    m.setVisible (true);
    const auto screen = getScreenPosition();
    m.setBounds (screen.x, screen.y + getHeight() + 5, m.getWidth(), m.getHeight());
    m.setAlwaysOnTop (true);
    m.toFront (true);

    // Focus is grabbed after the window is on screen. The timer then polls every 50 ms for presses
    // outside.
    focusMenuAsync();
    startTimer (50);
}

void ModernPresetSelector::focusMenuAsync()
{
    // The weak pointer makes the call do nothing if the menu is destroyed before it runs.
    juce::Component::SafePointer<ModernPresetMenu> weakMenu (menu.get());

    juce::MessageManager::callAsync ([weakMenu]
    {
        if (auto* m = weakMenu.getComponent())
        {
            // The visibility check skips the focus grab if the menu was closed before the call
            // ran.
            if (m->isVisible())
            {
                m->grabKeyboardFocus();
                // The fake move makes the menu get a mouseMove, so hover highlights show without
                // the mouse moving.
                juce::Desktop::getInstance().getMainMouseSource().triggerFakeMove();
            }
        }
    });
}

// The menu is only hidden and taken off the desktop, not destroyed, so it can be shown again.
// Calling this when already closed only stops the timer and resets an empty overlay.
void ModernPresetSelector::closeMenu()
{
    stopTimer();
    overlay.reset();

    if (menu != nullptr && menu->isVisible())
    {
        menu->setVisible (false);
        menu->removeFromDesktop();
    }
}

void ModernPresetSelector::onMenuPresetChosen (const juce::File& file)
{
    // The callback may destroy this box, so the box is checked before it touches its own members.
    juce::Component::SafePointer<ModernPresetSelector> safeThis (this);

    if (auto chosen = onPresetChosen)
        chosen (file);

    if (safeThis != nullptr)
        closeMenu();
}

void ModernPresetSelector::timerCallback()
{
    // The timer stops itself once the menu has been hidden by any route.
    if (menu == nullptr || ! menu->isVisible())
    {
        stopTimer();
        return;
    }

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    const auto inMenu = menu->getScreenBounds().contains (mouse);
    const auto inBox = getScreenBounds().contains (mouse);

    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
    {
        // Only the first tick of a press counts. Example: a press that starts over the editor
        // outside both areas closes the menu, while a drag that starts inside the menu and leaves
        // it does not, because mouseWasDown is already true.
        if (! inMenu && ! inBox && ! mouseWasDown)
            closeMenu();

        mouseWasDown = true;
    }
    else
    {
        mouseWasDown = false;
    }
}
