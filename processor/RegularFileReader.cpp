#include "processor/RegularFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Outcome = RegularFileReader::Outcome;

    Outcome outcomeOfFailedLookUp (int error)
    {
        return error == ENOENT || error == ENOTDIR ? Outcome::missing : Outcome::unreadable;
    }

    // Whether the text JUCE decodes from these bytes would end at a NUL character before the data
    // does. It decodes UTF-16 (after its byte-order mark) by 16-bit units and everything else by
    // bytes, and stops at the first zero either way.
    bool decodedTextStopsAtNul (const juce::MemoryBlock& contents)
    {
        const auto* bytes = static_cast<const juce::uint8*> (contents.getData());
        const auto size = contents.getSize();

        if (size == 0)
            return false;

        if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                           || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        {
            for (size_t i = 2; i + 1 < size; i += 2)
                if (bytes[i] == 0 && bytes[i + 1] == 0)
                    return true;

            return false;
        }

        return std::memchr (bytes, 0, size) != nullptr;
    }

    struct ScopedDescriptor
    {
        explicit ScopedDescriptor (int descriptorToOwn) : descriptor (descriptorToOwn) {}
        ~ScopedDescriptor()   { if (descriptor >= 0) ::close (descriptor); }

        const int descriptor;
    };
}

RegularFileReader::Outcome RegularFileReader::readWhole (const juce::File& file, juce::MemoryBlock& contents)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return Outcome::missing;

    // Looked at before it is opened: opening some devices does something by itself.
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
        return outcomeOfFailedLookUp (errno);

    if (! S_ISREG (info.st_mode))
        return Outcome::unreadable;

    // Opened without waiting and checked again, in case something else took the file's place
    // since: opening a named pipe for reading would otherwise wait for a writer.
    const ScopedDescriptor in (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (in.descriptor < 0)
        return outcomeOfFailedLookUp (errno);

    if (::fstat (in.descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        return Outcome::unreadable;

    juce::MemoryOutputStream bytes (contents, false);
    bytes.preallocate ((size_t) juce::jmax ((off_t) 0, info.st_size));
    char buffer[16384];

    for (;;)
    {
        const auto count = ::read (in.descriptor, buffer, sizeof (buffer));

        if (count == 0)
            break;

        if (count < 0)
        {
            if (errno == EINTR)
                continue;

            return Outcome::unreadable;
        }

        bytes.write (buffer, (size_t) count);
    }

    bytes.flush();
    return Outcome::read;
}

RegularFileReader::Outcome RegularFileReader::readText (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock contents;
    const auto outcome = readWhole (file, contents);

    if (outcome != Outcome::read)
        return outcome;

    // No text of this plug-in's holds a NUL, and text cut short there would be written back
    // without what followed it.
    if (decodedTextStopsAtNul (contents))
        return Outcome::unreadable;

    // JUCE's decoding may look at the byte after the data (after a lone byte-order mark): give
    // it a terminating zero there, as its own file reading does.
    const auto size = contents.getSize();
    contents.append ("", 1);
    text = juce::String::createStringFromData (contents.getData(), (int) size);
    return outcome;
}

bool RegularFileReader::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
            && S_ISREG (info.st_mode);
}
