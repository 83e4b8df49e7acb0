#include "processor/store/SetAsideCopies.h"

#include "processor/store/HiddenSibling.h"
#include "processor/store/StrictUtf8.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr const char* suffix = ".old";

    bool isThere (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
    }

    // True for ".<name>.<hex digits>.old". Names are compared as the bytes the folder holds, so
    // a name that is not UTF-8 never matches.
    bool isCopyName (const char* entry, const std::string& prefix)
    {
        const auto length = std::strlen (entry);
        const auto suffixLength = std::strlen (suffix);

        if (length <= prefix.size() + suffixLength
             || std::memcmp (entry, prefix.data(), prefix.size()) != 0
             || std::strcmp (entry + length - suffixLength, suffix) != 0)
            return false;

        const auto digits = length - prefix.size() - suffixLength;

        if (digits > 16)
            return false;

        for (size_t i = prefix.size(); i < prefix.size() + digits; ++i)
            if (! ((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'a' && entry[i] <= 'f')))
                return false;

        return true;
    }

    struct Copy
    {
        juce::File file;
        timespec changed {};
    };

    bool isNewer (const Copy& a, const Copy& b)
    {
        if (a.changed.tv_sec != b.changed.tv_sec)
            return a.changed.tv_sec > b.changed.tv_sec;

        if (a.changed.tv_nsec != b.changed.tv_nsec)
            return a.changed.tv_nsec > b.changed.tv_nsec;

        return a.file.getFileName() > b.file.getFileName();
    }
}

juce::File SetAsideCopies::unusedNameFor (const juce::File& file)
{
    for (;;)
    {
        const auto aside = HiddenSibling::withRandomName (file, suffix);

        if (! isThere (aside))
            return aside;
    }
}

juce::Array<juce::File> SetAsideCopies::of (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto prefix = ("." + file.getFileName() + ".").toStdString();
    std::vector<Copy> copies;

    if (auto* listing = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (const auto* entry = ::readdir (listing))
        {
            juce::String name;

            if (! isCopyName (entry->d_name, prefix) || ! StrictUtf8::toString (entry->d_name, std::strlen (entry->d_name), name))
                continue;

            Copy copy { folder.getChildFile (name) };
            struct stat info {};

            if (::lstat (copy.file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
            {
                copy.changed = info.st_mtim;
                copies.push_back (copy);
            }
        }

        ::closedir (listing);
    }

    std::sort (copies.begin(), copies.end(), isNewer);

    juce::Array<juce::File> files;

    for (const auto& copy : copies)
        files.add (copy.file);

    return files;
}

juce::File SetAsideCopies::standingInFor (const juce::File& file)
{
    if (file == juce::File() || isThere (file))
        return {};

    return of (file).getFirst();
}

bool SetAsideCopies::putBack (const juce::File& file)
{
    if (isThere (file))
        return true;

    const auto copies = of (file);

    if (copies.isEmpty())
        return true;

    const auto to = file.getFullPathName().toStdString();

    // Where it fails, another writer may have put a copy back meanwhile.
    if (::rename (copies.getFirst().getFullPathName().toRawUTF8(), to.c_str()) != 0)
        return isThere (file);

    // The older copies held what the file held before the newest one did.
    for (int i = 1; i < copies.size(); ++i)
        ::unlink (copies.getReference (i).getFullPathName().toRawUTF8());

    return true;
}
