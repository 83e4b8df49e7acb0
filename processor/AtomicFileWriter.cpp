#include "processor/AtomicFileWriter.h"

#include "processor/ScopedFileDescriptor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The folder's path with every link and "." or ".." in it resolved by the system, or an
    // empty string when it cannot be (it does not exist, or cannot be searched).
    juce::String realFolderPath (const juce::String& folder)
    {
        char resolved[PATH_MAX];
        return ::realpath (folder.isEmpty() ? "/" : folder.toRawUTF8(), resolved) != nullptr
                   ? juce::String::fromUTF8 (resolved)
                   : juce::String();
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
        const auto folder = realFolderPath (path.substring (0, slash));

        if (folder.isEmpty())
        {
            // The path's own folder may not be there yet: the caller makes it, as for any new
            // file. A link into a folder that is not there leads nowhere a file can be written.
            return followed == 0 ? target : juce::File();
        }

        const juce::File resolved ((folder == "/" ? juce::String() : folder) + "/" + name);
        const auto linkText = resolved.getNativeLinkedTarget();

        if (linkText.isEmpty())
            return resolved;

        if (followed == maximumLinks)
            return {};

        path = linkText.startsWithChar ('/') ? linkText : folder + "/" + linkText;
    }
}

bool AtomicFileWriter::replaceWithData (const juce::File& linkOrTarget, const void* data, size_t numBytes)
{
    const auto target = resolveLinks (linkOrTarget);

    if (target.getFullPathName().isEmpty() || target.isDirectory()
         || ! target.getParentDirectory().isDirectory())
        return false;

    // A file that is replaced keeps its permissions, so a private file stays private. The
    // temporary is created with the old file's permission bits, which the umask can only narrow,
    // so it is never more open than the old file, even before a byte is in it. A new file gets
    // the default mode, as JUCE gives it.
    struct stat replaced {};
    const auto replacing = ::stat (target.getFullPathName().toRawUTF8(), &replaced) == 0;
    const mode_t creationMode = replacing ? (replaced.st_mode & 0777) : 0644;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    // Written through the descriptor that created it, so even a file without write permission
    // for its owner is written, and every short or failed write is seen.
    ScopedFileDescriptor out (::open (temporary.getFile().getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creationMode));

    if (! out.isOpen() || ! writeAll (out.get(), data, numBytes))
        return false;

    // The exact mode, set-id and sticky bits included, where the file system allows it. Some
    // refuse any change of mode (cloud buckets mounted with FUSE, some SFTP servers): the write
    // still goes ahead with the mode the file was created with.
    if (replacing)
        ::fchmod (out.get(), replaced.st_mode & 07777);

    if (! out.close())
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool AtomicFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    // The bytes the string holds, counted as they are: a string made from raw bytes (a name the
    // file system gave, say) may keep an over-long UTF-8 sequence, which getNumBytesAsUTF8
    // counts at its shorter re-encoded length and so would cut off the end of the file.
    const auto* bytes = text.toRawUTF8();
    return replaceWithData (target, bytes, std::strlen (bytes));
}
