#include "processor/store/AtomicFileWriter.h"

#include "processor/store/HiddenSibling.h"
#include "processor/store/ScopedFileDescriptor.h"
#include "processor/store/SetAsideCopies.h"
#include "processor/store/StrictUtf8.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    enum class LookUp
    {
        found,
        missing,    // nothing there (or a folder on the way cannot be searched)
        unusable    // there, but its real path or text cannot be held as a string
    };

    // The folder's path with every link and "." or ".." in it resolved by the system.
    LookUp realFolderPath (const juce::String& folder, juce::String& realPath)
    {
        char resolved[PATH_MAX];

        if (::realpath (folder.isEmpty() ? "/" : folder.toRawUTF8(), resolved) == nullptr)
            return LookUp::missing;

        return StrictUtf8::toString (resolved, std::strlen (resolved), realPath) ? LookUp::found : LookUp::unusable;
    }

    // The text of the link at the path; missing when the path is no link.
    LookUp linkText (const juce::String& path, juce::String& text)
    {
        char buffer[PATH_MAX];
        const auto length = ::readlink (path.toRawUTF8(), buffer, sizeof (buffer));

        if (length < 0)
            return LookUp::missing;

        // A text that fills the buffer may have been cut off.
        if ((size_t) length >= sizeof (buffer))
            return LookUp::unusable;

        return StrictUtf8::toString (buffer, (size_t) length, text) ? LookUp::found : LookUp::unusable;
    }

    // Writes every byte, going on after a short write or an interrupted one.
    bool writeAll (int descriptor, const void* data, size_t numBytes)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            const auto written = ::write (descriptor, bytes, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            bytes += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

    // The hidden file a write fills before it takes the target's place, named
    // ".<name>.<hex digits>.tmp": never a name the preset browser lists, nor one that a link
    // can stand in (it is created only where nothing is). Removed at the end of the write
    // unless it was moved into place.
    struct Temporary
    {
        Temporary() = default;

        ~Temporary()
        {
            if (file != juce::File() && ! moved)
                ::unlink (file.getFullPathName().toRawUTF8());
        }

        // The new file's descriptor, or -1 when none can be made.
        int create (const juce::File& target, mode_t mode)
        {
            for (int attempt = 0; attempt < 100; ++attempt)
            {
                const auto name = HiddenSibling::withRandomName (target, ".tmp");
                const auto descriptor = ::open (name.getFullPathName().toRawUTF8(),
                                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
                if (descriptor >= 0)
                {
                    file = name;
                    return descriptor;
                }

                if (errno != EEXIST)
                    return -1;
            }

            return -1;
        }

        juce::File file;
        bool moved = false;

        JUCE_DECLARE_NON_COPYABLE (Temporary)
    };

    // Moves the complete new file over the target. Where the system refuses a rename onto an
    // existing name, the old file is moved aside first and removed only once the new one is in
    // its place; it is moved back when the new one cannot be, and kept aside (never deleted) if
    // even that fails. It is moved aside only where no other copy lies beside it, so that one
    // copy at most ever stands for the file.
    bool moveIntoPlace (const juce::File& newFile, const juce::File& target)
    {
        const auto from = newFile.getFullPathName().toStdString();
        const auto to = target.getFullPathName().toStdString();

        if (::rename (from.c_str(), to.c_str()) == 0)
            return true;

        if (SetAsideCopies::presenceOf (target) != SetAsideCopies::Presence::there)
            return false;

        // A copy that is left, or a listing that failed and may have missed one, keeps the old
        // file where it is: a second copy would make it unclear which one stands for the file.
        if (const auto listing = SetAsideCopies::of (target); ! listing.complete || ! listing.copies.isEmpty())
            return false;

        const auto aside = SetAsideCopies::unusedNameFor (target).getFullPathName().toStdString();

        if (::rename (to.c_str(), aside.c_str()) != 0)
            return false;

        if (::rename (from.c_str(), to.c_str()) != 0)
        {
            ::rename (aside.c_str(), to.c_str());
            return false;
        }

        ::unlink (aside.c_str());
        return true;
    }
}

juce::File AtomicFileWriter::resolveLinks (const juce::File& target)
{
    // As many links as the system itself follows in one path before it gives up.
    constexpr int maximumLinks = 40;

    // Worked on as plain text: juce::File would fold a "folder/.." away before the folder's own
    // link is followed.
    auto path = target.getFullPathName();

    for (int followed = 0;; ++followed)
    {
        const auto slash = path.lastIndexOfChar ('/');

        if (slash < 0)
            return {};

        const auto name = path.substring (slash + 1);

        if (name.isEmpty() || name == "." || name == "..")
            return {};   // a folder, where no file can be written

        // The folder a name lies in is resolved as the system resolves it, so a relative link
        // inside a linked folder leads where it leads for every other program.
        juce::String folder;

        switch (realFolderPath (path.substring (0, slash), folder))
        {
            case LookUp::missing:
                // The path's own folder may not be there yet: the caller makes it, as for any
                // new file. A link into a folder that is not there leads nowhere a file can be
                // written.
                return followed == 0 ? target : juce::File();

            case LookUp::unusable:
                return {};

            case LookUp::found:
                break;
        }

        const juce::File resolved ((folder == "/" ? juce::String() : folder) + "/" + name);
        juce::String link;

        switch (linkText (resolved.getFullPathName(), link))
        {
            case LookUp::missing:
                return resolved;

            case LookUp::unusable:
                return {};

            case LookUp::found:
                break;
        }

        if (followed == maximumLinks)
            return {};

        path = link.startsWithChar ('/') ? link : folder + "/" + link;
    }
}

bool AtomicFileWriter::replaceWithData (const juce::File& linkOrTarget, const void* data, size_t numBytes)
{
    const auto target = resolveLinks (linkOrTarget);

    if (target.getFullPathName().isEmpty() || target.isDirectory()
         || ! target.getParentDirectory().isDirectory())
        return false;

    // A copy of the old file that an interrupted replace left aside goes back first, so that
    // this write replaces it as it would have replaced the file; copies beside a file that is
    // there are stale and go.
    if (! SetAsideCopies::settleBeforeWrite (target))
        return false;

    // A file that is replaced keeps its permissions, so a private file stays private. The
    // temporary is created with the old file's permission bits, which the umask can only narrow,
    // so it is never more open than the old file, even before a byte is in it. A new file gets
    // the default mode, as JUCE gives it.
    struct stat replaced {};
    const auto replacing = ::stat (target.getFullPathName().toRawUTF8(), &replaced) == 0;
    const mode_t creationMode = replacing ? (replaced.st_mode & 0777) : 0644;

    // Written through the descriptor that created it, so even a file without write permission
    // for its owner is written, and every short or failed write is seen.
    Temporary temporary;
    ScopedFileDescriptor out (temporary.create (target, creationMode));

    if (! out.isOpen() || ! writeAll (out.get(), data, numBytes))
        return false;

    // The exact mode, set-id and sticky bits included, where the file system allows it. Some
    // refuse any change of mode (cloud buckets mounted with FUSE, some SFTP servers): the write
    // still goes ahead with the mode the file was created with.
    if (replacing)
        ::fchmod (out.get(), replaced.st_mode & 07777);

    // On the disk before the rename: after a crash of the machine, some file systems would
    // otherwise show the new name with none of its contents.
    if (::fsync (out.get()) != 0 || ! out.close())
        return false;

    temporary.moved = moveIntoPlace (temporary.file, target);

    // Once the file holds what was written, no copy of an older one may stand for it again.
    if (temporary.moved)
        SetAsideCopies::removeAll (target);

    return temporary.moved;
}

bool AtomicFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    // The bytes the string holds, counted as they are: a string made from raw bytes (a name the
    // file system gave, say) may keep an over-long UTF-8 sequence, which getNumBytesAsUTF8
    // counts at its shorter re-encoded length and so would cut off the end of the file.
    const auto* bytes = text.toRawUTF8();
    return replaceWithData (target, bytes, std::strlen (bytes));
}
