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
    // The file is read again first, so marks that other instances made since this one started are
    // kept, unless this instance's last write failed (its own list then stands).
    void toggleFavorite (const juce::File& presetFile);

    // The favourites whose files still exist, in the order they were marked.
    juce::Array<juce::File> getFavoriteFiles() const;

    // Replaces the file's contents with the list; a failure leaves the old file in place.
    void saveFavorites();

    juce::File presetsFolder;
    juce::File favoritesFile;
    juce::StringArray entries;

private:
    bool lastWriteStored = true;

    juce::String relativePathOf (const juce::File& presetFile) const;
    void readFavorites();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavoritesManager)
};
