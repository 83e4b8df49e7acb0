#include "processor/FavoritesManager.h"

#include "processor/AtomicFileWriter.h"

FavoritesManager::FavoritesManager (const juce::File& presetsFolderToUse)
    : presetsFolder (presetsFolderToUse),
      favoritesFile (presetsFolderToUse.getChildFile ("Favorites.txt"))
{
    readFavorites();
}

void FavoritesManager::readFavorites()
{
    if (! favoritesFile.existsAsFile())
        return;

    juce::FileInputStream in (favoritesFile);

    // A file that is there but cannot be read must not be taken for an empty list, or the next
    // write would wipe it.
    if (! in.openedOk())
        return;

    juce::StringArray lines;
    lines.addTokens (in.readEntireStreamAsString(), "\r\n", {});

    entries.clearQuick();

    for (auto& line : lines)
    {
        auto entry = line.trim();

        if (entry.isNotEmpty())
            entries.add (entry);
    }
}

juce::String FavoritesManager::relativePathOf (const juce::File& presetFile) const
{
    return presetFile.getRelativePathFrom (presetsFolder);
}

bool FavoritesManager::isFavorite (const juce::File& presetFile) const
{
    return entries.contains (relativePathOf (presetFile));
}

void FavoritesManager::toggleFavorite (const juce::File& presetFile)
{
    const auto entry = relativePathOf (presetFile);

    // Marking or unmarking is decided from the list this instance shows, so the click does what
    // the user saw even when another instance changed the same entry meanwhile.
    const auto mark = ! entries.contains (entry);

    // Another instance may have rewritten the file since: start from what it holds now, so its
    // marks are kept. Not while this instance holds a change its last write could not store:
    // the file would take that change back.
    if (lastWriteStored)
        readFavorites();

    if (! mark)
        entries.removeString (entry);
    else if (! entries.contains (entry))
        entries.add (entry);

    saveFavorites();
}

juce::Array<juce::File> FavoritesManager::getFavoriteFiles() const
{
    juce::Array<juce::File> files;

    for (auto& entry : entries)
    {
        auto file = presetsFolder.getChildFile (entry);

        if (file.existsAsFile())
            files.add (file);
    }

    return files;
}

void FavoritesManager::saveFavorites()
{
    juce::String text;

    for (auto& entry : entries)
        text << entry << "\r\n";

    // Reading drops a byte-order mark at the start of the file, so a first entry that itself
    // starts with U+FEFF would come back without it: put an explicit mark in front of it.
    if (text.startsWithChar (0xfeff))
        text = juce::String::charToString (0xfeff) + text;

    lastWriteStored = AtomicFileWriter::replaceWithText (favoritesFile, text);
}
