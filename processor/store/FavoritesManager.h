#pragma once

#include <juce_core/juce_core.h>

// The user's favourite presets: paths relative to the presets folder, one per line in
// "Favorites.txt" in that folder, shared by every instance through that file.
class FavoritesManager
{
public:
    explicit FavoritesManager (const juce::File& presetsFolderToUse);

    bool isFavorite (const juce::File& presetFile) const;

    // Marks the preset when this list does not hold it, else unmarks it, and rewrites the file.
    // A preset whose path is not well-formed UTF-8 is never marked: the file holds only UTF-8.
    // Nor is one whose path a line cannot hold as it is, as it would not read back as the same
    // path: a blank at its start or end, a line break or another control character in it.
    void toggleFavorite (const juce::File& presetFile);

    // The favourites whose files still exist, in the order they were marked.
    juce::Array<juce::File> getFavoriteFiles() const;

    // Stores the list. The file is read again first and this instance's marks and unmarks that it
    // does not hold yet are applied to what it holds now, so marks that other instances made
    // meanwhile are kept; the list then shows what was written. A SharedFileLock keeps other
    // processes from changing the file between that read and the replace. A file that is there
    // but cannot be read is left as it is: the changes stay in this list and are tried again with
    // the next write, as they are after a failed write.
    void saveFavorites();

    juce::File presetsFolder;
    juce::File favoritesFile;
    juce::StringArray entries;

private:
    struct Change
    {
        juce::String entry;
        bool mark;
    };

    // This instance's changes that have not reached the file yet, in the order they were made.
    juce::Array<Change> unsavedChanges;

    // The entry for a preset file, or an empty string when it can have none.
    juce::String relativePathOf (const juce::File& presetFile) const;
    static void apply (juce::StringArray& list, const Change& change);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavoritesManager)
};
