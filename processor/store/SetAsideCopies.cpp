#include "processor/store/SetAsideCopies.h"

#include "processor/store/HiddenSibling.h"
#include "processor/store/StrictUtf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr const char* suffix = ".old";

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
    // second look, which a flaky mount may fail, decides whether a copy is there. Where a second
    // look is needed and fails, nothing is known.
    SetAsideCopies::Presence regularFileAt (const juce::File& folder, const dirent& entry)
    {
        using Presence = SetAsideCopies::Presence;

        if (entry.d_type != DT_UNKNOWN)
            return entry.d_type == DT_REG ? Presence::there : Presence::missing;

        const auto path = folder.getFullPathName().toStdString() + "/" + entry.d_name;
        struct stat info {};

        if (::lstat (path.c_str(), &info) == 0)
            return S_ISREG (info.st_mode) ? Presence::there : Presence::missing;

        return errno == ENOENT ? Presence::missing : Presence::unknown;
    }
}

SetAsideCopies::Presence SetAsideCopies::presenceOf (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0)
        return Presence::there;

    return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? Presence::missing : Presence::unknown;
}

juce::File SetAsideCopies::unusedNameFor (const juce::File& file)
{
    for (;;)
    {
        const auto aside = HiddenSibling::withRandomName (file, suffix);

        if (presenceOf (aside) != Presence::there)
            return aside;
    }
}

SetAsideCopies::Listing SetAsideCopies::of (const juce::File& file)
{
    Listing listing;
    const auto folder = file.getParentDirectory();
    const std::string fileName = file.getFileName().toRawUTF8();
    const auto prefix = "." + fileName + ".";
    std::vector<std::string> names;

    auto* entries = ::opendir (folder.getFullPathName().toRawUTF8());

    // A folder that is not there holds no copies: that is an answer, not a failed look.
    if (entries == nullptr)
    {
        listing.complete = errno == ENOENT || errno == ENOTDIR;
        return listing;
    }

    listing.complete = true;

    for (;;)
    {
        // readdir gives no entry both at the end and on an error, which only errno tells apart.
        errno = 0;
        const auto* entry = ::readdir (entries);

        if (entry == nullptr)
        {
            listing.complete = errno == 0;
            break;
        }

        if (fileName == entry->d_name)
        {
            listing.fileListed = true;
            continue;
        }

        if (! isCopyName (entry->d_name, prefix))
            continue;

        const auto presence = regularFileAt (folder, *entry);

        if (presence == Presence::unknown)
            listing.complete = false;
        else if (presence == Presence::there)
            names.emplace_back (entry->d_name);
    }

    ::closedir (entries);

    if (! listing.complete)
        return {};

    std::sort (names.begin(), names.end());

    for (const auto& name : names)
    {
        juce::String text;

        if (StrictUtf8::toString (name.data(), name.size(), text))
            listing.copies.add (folder.getChildFile (text));
    }

    return listing;
}

bool SetAsideCopies::settleBeforeWrite (const juce::File& file)
{
    switch (presenceOf (file))
    {
        case Presence::there:
            // Stale copies go where they can; a listing that fails stops nothing, since the
            // file holds what the user last wrote.
            removeAll (file);
            return true;

        case Presence::unknown:
            return false;

        case Presence::missing:
            break;
    }

    const auto listing = of (file);

    // A listing that failed may have missed a copy that holds the file's last contents.
    if (! listing.complete)
        return false;

    if (listing.copies.isEmpty())
        return true;

    const auto to = file.getFullPathName().toStdString();

    // Where it fails, another writer may have put the copy back meanwhile.
    if (::rename (listing.copies.getFirst().getFullPathName().toRawUTF8(), to.c_str()) != 0
         && presenceOf (file) != Presence::there)
        return false;

    removeAll (file);
    return true;
}

bool SetAsideCopies::removeAll (const juce::File& file)
{
    const auto listing = of (file);
    auto allGone = listing.complete;

    // One that cannot be removed stays; a replace then refuses to set a second one beside it.
    for (const auto& copy : listing.copies)
        if (::unlink (copy.getFullPathName().toRawUTF8()) != 0 && errno != ENOENT)
            allGone = false;

    return allGone;
}
