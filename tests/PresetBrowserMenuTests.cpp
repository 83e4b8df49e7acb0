/*
 * Drives the preset selector's pop-up menu with synthetic mouse and key events, and checks how it
 * groups and orders categories, sizes its grid and list, scrolls, marks favourites, chooses
 * presets and closes. The PresetMenu fixture puts a ModernPresetSelector in a Host window on the
 * desktop; open() fills the selector's categories and then clicks it to build and show the menu.
 * The tests then read the menu's fields (categories, rows, gridBottom, scrollOffset) to check its
 * layout. Category lists come from makeCategory, often with files that don't exist. The last test
 * builds a real processor and preset bar, saves presets, and writes pictures of the bar and the
 * open menu.
 */
#include "tests/ControlsTestSupport.h"
#include "tests/TestUserFolders.h"

#include "presets/ModernPresetSelectorWrapper.h"
#include "processor/OrvalleAudioProcessor.h"

using namespace ControlsTestSupport;

namespace
{
    using Menu = ModernPresetSelector::ModernPresetMenu;

    // Rows are named "<name> <n>" and files "<name><n>.orp" in folder, counting from 1. index is
    // shared by reference, so successive calls give every preset a distinct index; three calls of
    // three give 0-2, 3-5 and 6-8.
    PresetCategory makeCategory (const juce::String& name, const juce::File& folder, int count, int& index)
    {
        PresetCategory category;
        category.name = name;

        for (int k = 0; k < count; ++k)
        {
            category.presetNames.add (name + " " + juce::String (k + 1));
            category.presetFiles.push_back (folder.getChildFile (name + juce::String (k + 1) + ".orp"));
            category.presetIndices.push_back (index++);
        }

        return category;
    }

    std::vector<juce::String> namesOf (const std::vector<PresetCategory>& categories)
    {
        std::vector<juce::String> names;
        for (const auto& c : categories)
            names.push_back (c.name);
        return names;
    }

    struct PresetMenu : public ::testing::Test
    {
        void SetUp() override
        {
            // The menu goes on the desktop, so without a display the test is skipped rather than
            // failed.
            if (! hasDisplay())
                GTEST_SKIP() << "needs a display (run under xvfb-run)";

            window.addToDesktop (0);
            window.setVisible (true);
            window.addAndMakeVisible (selector);
            selector.setBounds (300, 20, 520, 60);
            // The selector puts its dimming overlay into this component, which the tests check
            // through the window's children.
            selector.parentEditor = &window;
        }

        // Categories and the selected preset index must be set before the click that builds the
        // menu; -1 means there is no current preset.
        void open (std::vector<PresetCategory> categories, int selectedIndex = -1)
        {
            selector.categories = std::move (categories);
            selector.selectedIndex = selectedIndex;
            selector.mouseDown (mouseEvent (selector, { 10.0f, 10.0f }));
            ASSERT_NE (selector.menu, nullptr);
        }

        Menu& menu()   { return *selector.menu; }

        // Coordinates are in the menu's own space; in the tests below, x 470 falls in the
        // right-hand zone of a row or of the header, where the heart or the close cross is.
        void clickMenu (int x, int y, juce::ModifierKeys mods = leftButton())
        {
            menu().mouseDown (mouseEvent (menu(), { (float) x, (float) y }, mods));
        }

        Host window { 1000, 800 };
        ModernPresetSelector selector;
        // A folder that needn't exist, for categories whose files are never opened.
        juce::File nowhere { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("none") };
    };
}

TEST (PresetMenuGroups, FixedSpecialFavouritesAndEverythingElse)
{
    struct Case { const char* name; int group; };
    // Group 0 is a fixed set of factory names, group 2 a further fixed set, group 3 only
    // Favorites, and group 1 everything else. The match is case-sensitive, so halls and favorites
    // fall in group 1.
    for (auto c : { Case { "Favorites", 3 }, Case { "Halls", 0 }, Case { "Rooms", 0 }, Case { "Chambers", 0 },
                    Case { "Plates", 0 }, Case { "Granular", 0 }, Case { "Reverse", 0 }, Case { "Space_Infinity", 2 },
                    Case { "Wonky", 2 }, Case { "Ambient_Pads", 2 }, Case { "User", 1 }, Case { "halls", 1 },
                    Case { "Zebra", 1 }, Case { "favorites", 1 } })
        EXPECT_EQ (presetCategoryGroup (c.name), c.group) << c.name;
}

TEST_F (PresetMenu, DisplayOrderGridAndHeight)
{
    int index = 0;
    std::vector<PresetCategory> six;
    for (auto* name : { "Favorites", "User", "Halls", "Plates", "Wonky", "Zebra" })
        six.push_back (makeCategory (name, nowhere, 2, index));

    open (six);
    // Categories are shown by group in the order 0, 1, 2, 3; with this input, names within a group
    // keep the order they were given.
    EXPECT_EQ (namesOf (menu().categories), (std::vector<juce::String> { "Halls", "Plates", "User", "Zebra", "Wonky", "Favorites" }));
    // Six categories fill two grid rows of three: 56 + 2 × 36 = 128.
    EXPECT_EQ (menu().gridBottom, 128);
    EXPECT_EQ (menu().getBounds().getWidth(), 480);
    // The height is the grid bottom plus a 320-pixel list: 128 + 320 = 448.
    EXPECT_EQ (menu().getHeight(), 448);
    EXPECT_TRUE (menu().isOnDesktop());
    EXPECT_TRUE (selector.isMenuOpen());
    // The menu sits under the selector: its 60-pixel height plus a 5-pixel gap.
    EXPECT_EQ (menu().getScreenPosition(), selector.getScreenPosition() + juce::Point<int> (0, 60 + 5));
    ASSERT_NE (selector.overlay, nullptr);
    EXPECT_EQ (selector.overlay->getParentComponent(), &window);

    // Fourteen categories: five grid rows; sixteen: six, and the height stops at 580.
    for (auto [count, bottom, height] : { std::tuple { 14, 236, 556 }, std::tuple { 16, 272, 580 }, std::tuple { 0, 56, 376 } })
    {
        selector.closeMenu();
        std::vector<PresetCategory> many;
        for (int i = 0; i < count; ++i)
            many.push_back (makeCategory ("Folder" + juce::String (i), nowhere, 1, index));

        // 14 gives 56 + 5 × 36 = 236 and a height of 556; 16 gives 272, with 272 + 320 = 592 held
        // to 580; no categories leaves the grid at 56.
        open (many);
        EXPECT_EQ (menu().gridBottom, bottom) << count;
        EXPECT_EQ (menu().getHeight(), height) << count;
    }

    // With no categories there are no rows to list.
    EXPECT_TRUE (menu().rows.empty());
    selector.closeMenu();
    // The menu object is still reachable after closing; closing takes it off the desktop and
    // deletes the overlay.
    EXPECT_FALSE (menu().isOnDesktop());
    EXPECT_EQ (selector.overlay, nullptr);
}

TEST_F (PresetMenu, OpensOnTheCurrentPresetsCategoryElseTheLastOne)
{
    int index = 0;
    std::vector<PresetCategory> categories;
    for (auto* name : { "User", "Halls", "Plates" })
        categories.push_back (makeCategory (name, nowhere, 3, index));   // User 0-2, Halls 3-5, Plates 6-8

    // Index 7 lies in Plates (6-8), so the menu opens there, and its second row is that preset.
    open (categories, 7);
    EXPECT_EQ (menu().categories[(size_t) menu().selectedCategory].name, "Plates");
    EXPECT_EQ (menu().rows.size(), 3u);
    EXPECT_EQ (menu().rows[1].index, 7);

    // A click on a category button switches the list.
    const auto user = menu().getCategoryButtonBounds (2).getCentre();
    // Button 2 is User because the display order is Halls, Plates, User.
    clickMenu (user.x, user.y);
    EXPECT_EQ (menu().categories[(size_t) menu().selectedCategory].name, "User");
    selector.closeMenu();

    open (categories, -1);   // no current preset: the last category stays
    EXPECT_EQ (menu().categories[(size_t) menu().selectedCategory].name, "User");
}

TEST_F (PresetMenu, OverlayEscapeCrossAndOutsideCloseIt)
{
    int index = 0;
    const std::vector<PresetCategory> categories { makeCategory ("User", nowhere, 2, index) };

    // The overlay's own callback deletes the overlay.
    open (categories);
    selector.overlay->mouseDown (mouseEvent (*selector.overlay, { 5.0f, 5.0f }));
    EXPECT_FALSE (selector.isMenuOpen());
    EXPECT_EQ (selector.overlay, nullptr);

    open (categories);
    // Escape with Shift isn't handled and leaves the menu open; plain Escape is consumed and
    // closes it.
    EXPECT_FALSE (menu().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (selector.isMenuOpen());
    EXPECT_TRUE (menu().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (selector.isMenuOpen());

    open (categories);
    clickMenu (470, 10);   // the close cross
    EXPECT_FALSE (selector.isMenuOpen());

    // Destroying the selector while open takes the menu off the desktop.
    auto doomed = std::make_unique<ModernPresetSelector>();
    window.addAndMakeVisible (*doomed);
    doomed->setBounds (0, 0, 200, 40);
    doomed->parentEditor = &window;
    doomed->categories = categories;
    doomed->mouseDown (mouseEvent (*doomed, { 5.0f, 5.0f }));
    // The menu itself is on the desktop, so it isn't counted among the window's children.
    EXPECT_EQ (window.getNumChildComponents(), 3);   // selector, doomed, overlay
    doomed.reset();
    // Destroying doomed removed both it and its overlay from the window.
    EXPECT_EQ (window.getNumChildComponents(), 1);
}

TEST_F (PresetMenu, WheelAndScrollBarMoveTheListWithinItsLength)
{
    int index = 0;
    open ({ makeCategory ("User", nowhere, 12, index) });   // one grid row: list of 320 pixels

    // One category makes one grid row: 56 + 36 = 92.
    EXPECT_EQ (menu().gridBottom, 92);
    EXPECT_TRUE (menu().scrollBar.isVisible());

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    menu().mouseWheelMove (mouseEvent (menu(), { 100.0f, 200.0f }), wheel);
    // One wheel step of −1 moves the list by 60 pixels.
    EXPECT_EQ (menu().scrollOffset, 60);

    menu().mouseWheelMove (mouseEvent (menu(), { 100.0f, 200.0f }), wheel);
    // Twelve rows of 32 pixels make 384, of which 320 show, so the offset stops at 64.
    EXPECT_EQ (menu().scrollOffset, 12 * 32 - 320);   // never beyond the last row

    menu().mouseWheelMove (mouseEvent (menu(), { 100.0f, 50.0f }), wheel);   // over the grid: ignored
    EXPECT_EQ (menu().scrollOffset, 64);

    // The row under the mouse counts the offset.
    menu().mouseMove (mouseEvent (menu(), { 100.0f, 92.0f + 5.0f }));
    // y 97 is 5 pixels into the list; adding the offset of 64 gives 69, and 69 / 32 is row 2.
    EXPECT_EQ (menu().hoveredRow, 2);
}

TEST_F (PresetMenu, RowsChooseOrToggleTheirHeart)
{
    // Starts from an empty user folder, so favourites from other runs can't change the marks.
    TestUserFolders::removeUserFiles();
    auto folder = TestUserFolders::presetsFolder();
    folder.createDirectory();

    FavoritesManager favorites (folder);
    int index = 0;
    auto user = makeCategory ("User", folder, 2, index);
    // The files must exist, since rows whose file is missing don't respond, as the end of this
    // test shows.
    for (const auto& f : user.presetFiles)
        f.replaceWithText ("x");

    PresetCategory favs;
    favs.name = "Favorites";

    juce::File chosen;
    selector.onPresetChosen = [&chosen] (const juce::File& f) { chosen = f; };
    // Hands the test's FavoritesManager to the menu when it is created, before any click reaches
    // it.
    selector.onMenuCreated = [this, &favorites] { selector.menu->favorites = &favorites; };

    open ({ user, favs });
    // 10 pixels into the first list row; each later row is 32 pixels lower.
    const auto rowY = menu().gridBottom + 10;

    // The heart zone marks the preset and keeps the menu open.
    clickMenu (470, rowY);
    EXPECT_TRUE (favorites.isFavorite (user.presetFiles[0]));
    EXPECT_TRUE (menu().rows[0].isFavorite);
    EXPECT_TRUE (selector.isMenuOpen());
    EXPECT_EQ (chosen, juce::File());

    // In "Favorites", unmarking removes the row at once.
    const auto favButton = menu().getCategoryButtonBounds (1).getCentre();
    clickMenu (favButton.x, favButton.y);
    // Favorites comes second in the display order (group 3 after User's group 1) and lists only
    // the one marked preset.
    ASSERT_EQ (menu().rows.size(), 1u);
    // Rows in Favorites carry indices of 90000 or more, not the preset's own index 0.
    EXPECT_GE (menu().rows[0].index, 90000);
    clickMenu (470, rowY);
    EXPECT_TRUE (menu().rows.empty());
    EXPECT_FALSE (favorites.isFavorite (user.presetFiles[0]));

    // Elsewhere on a row: the preset is chosen and the menu closes.
    const auto userButton = menu().getCategoryButtonBounds (0).getCentre();
    clickMenu (userButton.x, userButton.y);
    // rowY + 32 is the second row, so the second file is chosen.
    clickMenu (100, rowY + 32);
    EXPECT_EQ (chosen, user.presetFiles[1]);
    EXPECT_FALSE (selector.isMenuOpen());

    // A row whose file vanished does nothing.
    chosen = juce::File();
    user.presetFiles[0].deleteFile();
    open ({ user, favs });
    clickMenu (100, menu().gridBottom + 10);
    clickMenu (470, menu().gridBottom + 10);
    EXPECT_EQ (chosen, juce::File());
    // The heart click on the missing file added nothing, so the favourites stay empty after the
    // unmark above.
    EXPECT_TRUE (favorites.getFavoriteFiles().isEmpty());

    selector.closeMenu();
    TestUserFolders::removeUserFiles();
}

TEST_F (PresetMenu, ARowsHeartShowsWhatTheFavouritesHoldAfterTheClick)
{
    TestUserFolders::removeUserFiles();
    const auto folder = TestUserFolders::presetsFolder();
    ASSERT_TRUE (folder.createDirectory());

    FavoritesManager favorites (folder);
    selector.onMenuCreated = [this, &favorites] { selector.menu->favorites = &favorites; };

    // A path that a line of the favourites cannot hold as it is is never marked.
    const struct { const char* file; bool marked; } rows[] = {
        { " Init.orp", false },
        { "0Init.orp", true },
    };

    PresetCategory user;
    user.name = "User";

    for (const auto& row : rows)
    {
        const auto file = folder.getChildFile (row.file);
        ASSERT_TRUE (file.replaceWithText ("x"));
        user.presetNames.add (file.getFileNameWithoutExtension());
        user.presetFiles.push_back (file);
        // Indices 0 and 1, in row order.
        user.presetIndices.push_back ((int) user.presetIndices.size());
    }

    open ({ user });
    const auto favouritesFile = folder.getChildFile ("Favorites.txt");

    for (size_t r = 0; r < std::size (rows); ++r)
    {
        SCOPED_TRACE (rows[r].file);
        const auto before = favouritesFile.loadFileAsString();
        // Clicks the heart of row r; rows are 32 pixels apart.
        clickMenu (470, menu().gridBottom + 10 + 32 * (int) r);

        EXPECT_EQ (menu().rows[r].isFavorite, rows[r].marked);
        EXPECT_EQ (favorites.isFavorite (user.presetFiles[r]), rows[r].marked);
        EXPECT_EQ (favouritesFile.loadFileAsString() != before, rows[r].marked) << "the file changes only for a mark";
    }

    // Only the marked name is written, as one line ending in CRLF.
    EXPECT_EQ (favouritesFile.loadFileAsString(), "0Init.orp\r\n");

    selector.closeMenu();
    TestUserFolders::removeUserFiles();
}

//==============================================================================
TEST (PresetBrowserPictures, BarAndOpenMenu)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    // Starts and ends with no user files, so presets and favourites from other tests don't appear
    // in the pictures.
    TestUserFolders::removeUserFiles();
    {
        // Scoped to the block, so the processor, window and bar are gone before the user files are
        // removed at the end.
        OrvalleAudioProcessor processor;
        auto& manager = processor.presetManager;

        // Five subfolders become categories; Warm Room is saved directly in the presets folder.
        for (auto* path : { "Halls/Cathedral", "Halls/Concert Hall", "Plates/Bright Plate", "Space_Infinity/Nebula",
                            "Granular/Cloud", "Warm Room", "Ambient_Pads/Slow Bloom" })
        {
            const auto file = manager.presetsFolder.getChildFile (juce::String (path) + manager.fileExtension);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (manager.savePreset (file));

            // Concert Hall and Nebula are marked as favourites.
            if (juce::String (path).contains ("Concert") || juce::String (path).contains ("Nebula"))
                manager.favorites->toggleFavorite (file);
        }

        Host window { 1000, 700 };
        window.addToDesktop (0);
        window.setVisible (true);

        ModernPresetSelectorWrapper bar (&manager, &processor.undoManager);
        window.addAndMakeVisible (bar);
        bar.setBounds (20, 20, 880, 90);
        bar.selector.parentEditor = &window;

        // Makes Concert Hall the current preset, so the menu later opens on its category, Halls.
        processor.parameters.state.setProperty (manager.currentPresetId, "Concert Hall", nullptr);
        bar.refreshPresetList();
        // Changes the parameters; the wait below expects this to add an asterisk to the display
        // text and to enable the undo button.
        bar.randomiseParameters();

        // The picture shows the bar once it has seen the roll: the mark and the undo button come
        // on its timer, after the parameter tree has taken the roll into the undo history on its own.
        EXPECT_TRUE (TestMessageLoop::runUntil ([&]
        {
            return bar.undoButton.isEnabled() && bar.selector.displayText == "Concert Hall*";
        }));
        // Puts the dice button in its hover state for the picture.
        bar.diceButton.mouseEnter (mouseEvent (bar.diceButton, { 5.0f, 5.0f }));

        writeArtefact (snapshot (bar, {}), "preset-bar", "presets");

        bar.selector.mouseDown (mouseEvent (bar.selector, { 10.0f, 10.0f }));
        auto& menu = *bar.selector.menu;
        ASSERT_NE (menu.favorites, nullptr);   // the bar handed its favourites over
        EXPECT_EQ (menu.categories[(size_t) menu.selectedCategory].name, "Halls");
        // 40 pixels into the list is the second row (40 / 32 = 1), which shows as hovered in the
        // picture.
        menu.mouseMove (mouseEvent (menu, { 100.0f, (float) menu.gridBottom + 40.0f }));
        writeArtefact (snapshot (menu, {}), "preset-menu", "presets");
        writeArtefact (snapshot (window, {}), "preset-window-dimmed", "presets");

        // A preset chosen in the menu is loaded through the bar.
        menu.mouseDown (mouseEvent (menu, { 100.0f, (float) menu.gridBottom + 10.0f }));
        // Cathedral is the first Halls row, at gridBottom + 10.
        EXPECT_EQ (processor.parameters.state.getProperty (manager.currentPresetId).toString(), "Cathedral");
        EXPECT_FALSE (bar.selector.isMenuOpen());
    }
    TestUserFolders::removeUserFiles();
}
