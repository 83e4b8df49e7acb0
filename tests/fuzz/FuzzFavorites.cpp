// Fuzzes reading "Favorites.txt", and checks that the list writes back and reads the same.
#include "processor/FavoritesManager.h"
#include "processor/RegularFileReader.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
    juce::File presetsFolder;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    presetsFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                        .getChildFile ("Tarnwick/Presets/Orvalle");
    presetsFolder.getChildFile ("Halls").createDirectory();
    presetsFolder.getChildFile ("Halls/Big.orp").replaceWithText ("preset");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = presetsFolder.getChildFile ("Favorites.txt");
    FuzzSupport::writeFile (file, data, size);

    FavoritesManager favorites (presetsFolder);
    const auto preset = presetsFolder.getChildFile ("Halls/Big.orp");

    // Text that cannot be read whole (it holds a NUL) gives no marks and is never written over:
    // a toggle stays in memory.
    juce::String text;

    if (RegularFileReader::readText (file, text) != RegularFileReader::Outcome::read)
    {
        juce::MemoryBlock before;
        file.loadFileAsData (before);
        FuzzSupport::check (favorites.entries.isEmpty(), "an unreadable file gives no marks");
        favorites.toggleFavorite (preset);
        FuzzSupport::check (favorites.isFavorite (preset), "the toggle is kept in memory");

        juce::MemoryBlock after;
        file.loadFileAsData (after);
        FuzzSupport::check (after == before, "an unreadable file is left as it is");
        return 0;
    }

    for (const auto& entry : favorites.entries)
        FuzzSupport::check (entry.isNotEmpty() && entry == entry.trim()
                             && ! entry.containsAnyOf ("\r\n"), "entries are trimmed single lines");

    for (const auto& favourite : favorites.getFavoriteFiles())
        FuzzSupport::check (favourite.existsAsFile(), "favourite files exist");

    // The list writes back and reads the same.
    favorites.saveFavorites();
    FuzzSupport::check (FavoritesManager (presetsFolder).entries == favorites.entries, "the written list reads back the same");

    // A toggle after reading marks or unmarks a preset completely.
    const bool wasFavourite = favorites.isFavorite (preset);
    favorites.toggleFavorite (preset);
    FuzzSupport::check (favorites.isFavorite (preset) != wasFavourite, "a toggle flips the mark");
    FuzzSupport::check (FavoritesManager (presetsFolder).isFavorite (preset) != wasFavourite, "the toggle is written");
    return 0;
}
