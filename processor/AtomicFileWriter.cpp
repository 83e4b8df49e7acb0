#include "processor/AtomicFileWriter.h"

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

    // A file that is replaced keeps its permissions, so a private file stays private.
    struct stat replaced {};
    const auto replacing = ::stat (target.getFullPathName().toRawUTF8(), &replaced) == 0;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto temporaryPath = temporary.getFile().getFullPathName();

    if (replacing)
    {
        // Made readable by its owner only before a byte is in it; given the old mode once written.
        const auto descriptor = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);

        if (descriptor < 0)
            return false;

        ::close (descriptor);
    }

    {
        // Unbuffered, so that a short write is reported by write() itself rather than lost in
        // the final flush.
        juce::FileOutputStream out (temporary.getFile(), 0);

        if (out.failedToOpen())
            return false;

        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return false;

    if (replacing && ::chmod (temporaryPath.toRawUTF8(), replaced.st_mode & 07777) != 0)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool AtomicFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    // The bytes the string holds, counted as they are: text read from a file may keep an overlong
    // UTF-8 sequence, which getNumBytesAsUTF8 counts at its shorter re-encoded length and so
    // would cut off the end of the file.
    const auto* bytes = text.toRawUTF8();
    return replaceWithData (target, bytes, std::strlen (bytes));
}
