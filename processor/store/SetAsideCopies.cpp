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

    // The listing's own word on the entry's type where the file system gives one, so that no
    // second look, which a flaky mount may fail, decides whether a copy is there.
    bool isRegularFile (const juce::File& folder, const dirent& entry)
    {
        if (entry.d_type != DT_UNKNOWN)
            return entry.d_type == DT_REG;

        const auto path = folder.getFullPathName().toStdString() + "/" + entry.d_name;
        struct stat info {};
        return ::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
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
    std::vector<std::string> names;

    if (auto* listing = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (const auto* entry = ::readdir (listing))
        {
            if (! isCopyName (entry->d_name, prefix))
                continue;

            if (isRegularFile (folder, *entry))
                names.emplace_back (entry->d_name);
        }

        ::closedir (listing);
    }

    std::sort (names.begin(), names.end());

    juce::Array<juce::File> files;

    for (const auto& name : names)
    {
        juce::String text;

        if (StrictUtf8::toString (name.data(), name.size(), text))
            files.add (folder.getChildFile (text));
    }

    return files;
}

juce::File SetAsideCopies::standingInFor (const juce::File& file)
{
    if (file == juce::File() || isThere (file))
        return {};

    return of (file).getFirst();
}

bool SetAsideCopies::settleBeforeWrite (const juce::File& file)
{
    if (isThere (file))
    {
        removeAll (file);
        return true;
    }

    const auto copies = of (file);

    if (copies.isEmpty())
        return true;

    const auto to = file.getFullPathName().toStdString();

    // Where it fails, another writer may have put the copy back meanwhile.
    if (::rename (copies.getFirst().getFullPathName().toRawUTF8(), to.c_str()) != 0 && ! isThere (file))
        return false;

    removeAll (file);
    return true;
}

void SetAsideCopies::removeAll (const juce::File& file)
{
    // One that cannot be removed stays; a replace then refuses to set a second one beside it.
    for (const auto& copy : of (file))
        ::unlink (copy.getFullPathName().toRawUTF8());
}
