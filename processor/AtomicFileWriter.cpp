#include "processor/AtomicFileWriter.h"

#include <cstring>

juce::File AtomicFileWriter::resolveLinks (const juce::File& target)
{
    // As many links as the system itself follows in one path before it gives up.
    constexpr int maximumLinks = 40;
    auto file = target;

    for (int followed = 0; file.isSymbolicLink(); ++followed)
    {
        if (followed == maximumLinks)
            return {};

        file = file.getLinkedTarget();
    }

    return file;
}

bool AtomicFileWriter::replaceWithData (const juce::File& linkOrTarget, const void* data, size_t numBytes)
{
    const auto target = resolveLinks (linkOrTarget);

    if (target.getFullPathName().isEmpty() || target.isDirectory()
         || ! target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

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
