#include "processor/store/FavoritesManager.h"

#include "processor/store/AtomicFileWriter.h"
#include "processor/store/RegularFileReader.h"
#include "processor/store/SharedFileLock.h"
#include "processor/store/StrictUtf8.h"

namespace
{
    // Space, tab, line feed, vertical tab, form feed and carriage return. Only these are trimmed
    // from a line: JUCE's trim asks the locale, which in a host with a UTF-8 locale also takes
    // U+3000 and its kin, so one file would read differently in different hosts.
    juce::String trimmedOfAsciiWhitespace (const juce::String& line)
    {
        constexpr auto blanks = " \t\n\v\f\r";
        return line.trimCharactersAtStart (blanks).trimCharactersAtEnd (blanks);
    }

    // C0 and C1 controls and DEL: a line break among them would split the entry, and none has
    // any place in a file name a user typed.
    bool isControlCharacter (juce::juce_wchar c)
    {
        return c < 0x20 || (c >= 0x7f && c < 0xa0);
    }

    // The list a file holds, or the outcome that says why there is none.
    RegularFileReader::Outcome readFavorites (const juce::File& file, juce::StringArray& entries)
    {
        juce::String text;
        const auto outcome = RegularFileReader::readText (file, text);

        if (outcome != RegularFileReader::Outcome::read)
            return outcome;

        juce::StringArray lines;
        lines.addTokens (text, "\r\n", {});
        entries.clearQuick();

        for (auto& line : lines)
        {
            auto entry = trimmedOfAsciiWhitespace (line);

            if (entry.isNotEmpty())
                entries.add (entry);
        }

        return outcome;
    }
}

FavoritesManager::FavoritesManager (const juce::File& presetsFolderToUse)
    : presetsFolder (presetsFolderToUse),
      favoritesFile (presetsFolderToUse.getChildFile ("Favorites.txt"))
{
    // Missing or unreadable: the list starts empty.
    readFavorites (favoritesFile, entries);
}

juce::String FavoritesManager::relativePathOf (const juce::File& presetFile) const
{
    // A name that is not UTF-8 (a file from an archive made elsewhere, say) has no line of its
    // own in the file: JUCE compares and writes its bytes as other text.
    const auto path = presetFile.getRelativePathFrom (presetsFolder);

    if (! StrictUtf8::isValid (path.toRawUTF8()))
        return {};

    // Nor has a path that a line cannot hold as it stands: one with a blank at either end would
    // read back trimmed, and one holding a line break as two entries, so it would never read
    // back as marked and each second heart would add a line.
    if (trimmedOfAsciiWhitespace (path) != path)
        return {};

    for (auto p = path.getCharPointer(); ! p.isEmpty(); ++p)
        if (isControlCharacter (*p))
            return {};

    return path;
}

bool FavoritesManager::isFavorite (const juce::File& presetFile) const
{
    const auto path = relativePathOf (presetFile);
    return path.isNotEmpty() && entries.contains (path);
}

void FavoritesManager::apply (juce::StringArray& list, const Change& change)
{
    if (! change.mark)
        list.removeString (change.entry);
    else if (! list.contains (change.entry))
        list.add (change.entry);
}

void FavoritesManager::toggleFavorite (const juce::File& presetFile)
{
    // Marking or unmarking is decided from the list this instance shows, so the click does what
    // the user saw even when another instance changed the same entry meanwhile.
    const Change change { relativePathOf (presetFile), ! isFavorite (presetFile) };

    if (change.entry.isEmpty())
        return;

    apply (entries, change);

    // A change that takes back one not stored yet leaves nothing of either to store, so the
    // entry stays as other instances left it in the file.
    if (unsavedChanges.removeIf ([&change] (const Change& earlier) { return earlier.entry == change.entry; }) == 0)
        unsavedChanges.add (change);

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
    // No other process changes the file between this read and the replace.
    const SharedFileLock lock (favoritesFile);
    juce::StringArray stored;

    switch (readFavorites (favoritesFile, stored))
    {
        case RegularFileReader::Outcome::unreadable:
            // Writing over it would lose whatever it holds.
            return;

        case RegularFileReader::Outcome::read:
            for (const auto& change : unsavedChanges)
                apply (stored, change);

            entries = stored;
            break;

        case RegularFileReader::Outcome::missing:
            break;
    }

    juce::String text;

    for (auto& entry : entries)
        text << entry << "\r\n";

    // Reading drops a byte-order mark at the start of the file, so a first entry that itself
    // starts with U+FEFF would come back without it: put an explicit mark in front of it.
    if (text.startsWithChar (0xfeff))
        text = juce::String::charToString (0xfeff) + text;

    if (AtomicFileWriter::replaceWithText (favoritesFile, text))
        unsavedChanges.clearQuick();
}
