// Fuzzes reading "Favorites.txt", and checks that the list writes back and reads the same.
#include "processor/FavoritesManager.h"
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

    for (const auto& entry : favorites.entries)
        FuzzSupport::check (entry.isNotEmpty() && entry == entry.trim()
                             && ! entry.containsAnyOf ("\r\n"), "entries are trimmed single lines");

    for (const auto& favourite : favorites.getFavoriteFiles())
        FuzzSupport::check (favourite.existsAsFile(), "favourite files exist");

    // The list writes back and reads the same.
    favorites.saveFavorites();
    FuzzSupport::check (FavoritesManager (presetsFolder).entries == favorites.entries, "the written list reads back the same");

    // A toggle after reading marks or unmarks a preset completely.
    const auto preset = presetsFolder.getChildFile ("Halls/Big.orp");
    const bool wasFavourite = favorites.isFavorite (preset);
    favorites.toggleFavorite (preset);
    FuzzSupport::check (favorites.isFavorite (preset) != wasFavourite, "a toggle flips the mark");
    FuzzSupport::check (FavoritesManager (presetsFolder).isFavorite (preset) != wasFavourite, "the toggle is written");
    return 0;
}
