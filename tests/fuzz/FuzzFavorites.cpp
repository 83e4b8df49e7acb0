// Fuzzes reading "Favorites.txt", and checks that the list writes back and reads the same.
#include "processor/store/FavoritesManager.h"
#include "processor/store/RegularFileReader.h"
#include "processor/store/StrictUtf8.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace
{
    juce::File presetsFolder;

    // A line as the list holds it: trimmed of ASCII white space only, whatever the locale.
    std::string_view trimmed (std::string_view line)
    {
        constexpr std::string_view blanks = " \t\n\v\f\r";
        const auto first = line.find_first_not_of (blanks);
        return first == std::string_view::npos ? std::string_view() : line.substr (first, line.find_last_not_of (blanks) - first + 1);
    }

    std::string_view bytesOf (const juce::String& text)
    {
        return text.toRawUTF8();
    }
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

    // Every input meets a new plug-in instance, as a host creates it, so that a finding replays on
    // its own: the instance reads the list when it is made.
    OrvalleAudioProcessor processor;
    auto& favorites = *processor.presetManager.favorites;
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
        FuzzSupport::check (entry.isNotEmpty() && trimmed (bytesOf (entry)) == bytesOf (entry)
                             && ! entry.containsAnyOf ("\r\n"), "entries are trimmed single lines");

    for (const auto& favourite : favorites.getFavoriteFiles())
        FuzzSupport::check (favourite.existsAsFile(), "favourite files exist");

    // The list writes back and reads the same, as UTF-8 only, and every line that was UTF-8
    // (trimmed and not empty) is written back byte for byte. A read back makes only the
    // favourites list that a new instance makes when it starts: a whole instance for each would
    // halve the runs a second.
    favorites.saveFavorites();
    FuzzSupport::check (FavoritesManager (presetsFolder).entries == favorites.entries, "the written list reads back the same");

    juce::MemoryBlock written;
    file.loadFileAsData (written);
    const std::string_view writtenText (static_cast<const char*> (written.getData()), written.getSize());
    FuzzSupport::check (StrictUtf8::isValid (writtenText.data(), (int) writtenText.size())
                         && writtenText.find ('\0') == std::string_view::npos, "only UTF-8 is written");

    // The written lines, each ended by CR LF, after the byte-order mark the writer puts in front
    // of a first entry that starts with one.
    std::set<std::string_view> writtenLines;
    {
        auto rest = writtenText;

        if (rest.substr (0, 3) == "\xef\xbb\xbf")
            rest.remove_prefix (3);

        for (auto end = rest.find ("\r\n"); end != std::string_view::npos; end = rest.find ("\r\n"))
        {
            writtenLines.insert (rest.substr (0, end));
            rest.remove_prefix (end + 2);
        }

        FuzzSupport::check (rest.empty(), "every written line ends with CR LF");
    }

    const auto isUtf16 = size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff));

    if (! isUtf16)
    {
        std::string_view input (reinterpret_cast<const char*> (data), size);

        if (input.substr (0, 3) == "\xef\xbb\xbf")
            input.remove_prefix (3);   // a byte-order mark opening the file is no part of its text

        for (size_t start = 0; start <= input.size();)
        {
            const auto end = std::min (input.find_first_of ("\r\n", start), input.size());
            const auto line = input.substr (start, end - start);
            start = end + 1;

            if (! StrictUtf8::isValid (line.data(), (int) line.size()))
                continue;

            const auto entry = trimmed (line);

            if (! entry.empty())
                FuzzSupport::check (writtenLines.count (entry) == 1, "a UTF-8 line is written back as it was");
        }
    }

    // A toggle after reading marks or unmarks a preset completely.
    const bool wasFavourite = favorites.isFavorite (preset);
    favorites.toggleFavorite (preset);
    FuzzSupport::check (favorites.isFavorite (preset) != wasFavourite, "a toggle flips the mark");
    FuzzSupport::check (FavoritesManager (presetsFolder).isFavorite (preset) != wasFavourite, "the toggle is written");
    return 0;
}
