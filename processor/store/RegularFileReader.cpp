#include "processor/store/RegularFileReader.h"

#include "processor/store/AtomicFileWriter.h"
#include "processor/store/ScopedFileDescriptor.h"
#include "processor/store/SetAsideCopies.h"
#include "processor/store/StrictUtf8.h"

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

    bool startsWithUtf16ByteOrderMark (const juce::uint8* bytes, size_t size)
    {
        return size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                              || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));
    }

    // UTF-16 text after its byte-order mark, unit by unit. A surrogate pair is one character; a
    // lone surrogate, which no UTF-8 can hold, becomes U+FFFD. False when a unit is zero: JUCE's
    // strings end at a NUL, and the rest of the file would be lost.
    bool decodeUtf16 (const juce::uint8* bytes, size_t size, juce::MemoryOutputStream& out)
    {
        const auto bigEndian = juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes);
        const auto unitAt = [&] (size_t i)
        {
            return bigEndian ? (juce::uint32) ((bytes[i] << 8) | bytes[i + 1])
                             : (juce::uint32) ((bytes[i + 1] << 8) | bytes[i]);
        };

        const auto isHigh = [] (juce::uint32 u) { return u >= 0xd800 && u <= 0xdbff; };
        const auto isLow  = [] (juce::uint32 u) { return u >= 0xdc00 && u <= 0xdfff; };

        // An odd last byte is no whole unit and is dropped, as JUCE drops it.
        for (size_t i = 2; i + 1 < size; i += 2)
        {
            auto unit = unitAt (i);

            if (unit == 0)
                return false;

            if (isHigh (unit) && i + 3 < size && isLow (unitAt (i + 2)))
            {
                unit = 0x10000 + ((unit - 0xd800) << 10) + (unitAt (i + 2) - 0xdc00);
                i += 2;
            }
            else if (isHigh (unit) || isLow (unit))
            {
                unit = 0xfffd;
            }

            out.appendUTF8Char ((juce::juce_wchar) unit);
        }

        return true;
    }

    // A byte of Windows-1252 text as JUCE reads it, except for the five bytes the code page
    // leaves undefined (81, 8D, 8F, 90, 9D): JUCE reads them all as U+0007, which would make
    // different lines one and put a control character into the files. They read as the C1
    // controls of the same numbers, as the WHATWG encoding standard reads them.
    juce::juce_wchar fromWindows1252 (juce::uint8 byte)
    {
        const auto c = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage (byte);
        return byte >= 0x80 && c == 0x0007 ? (juce::juce_wchar) byte : c;
    }

    // Eight-bit text line by line, so that one line in another encoding never changes how the
    // others read: a line that is well-formed UTF-8 is taken byte for byte, any other line as
    // Windows-1252 (as JUCE reads a whole file that is not UTF-8). Line ends stay as they are.
    // False when the text holds a NUL, as a zero byte or in an over-long form that JUCE decodes
    // to one, wherever it stands.
    bool decodeLines (const juce::uint8* bytes, size_t size, juce::MemoryOutputStream& out)
    {
        if (size == 0)
            return true;

        const auto* text = reinterpret_cast<const char*> (bytes);

        if (std::memchr (bytes, 0, size) != nullptr || StrictUtf8::holdsOverLongNul (text, size))
            return false;

        for (size_t start = 0; start < size;)
        {
            auto end = start;

            while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
                ++end;

            if (StrictUtf8::isValid (text + start, (int) (end - start)))
                out.write (text + start, end - start);
            else
                for (auto i = start; i < end; ++i)
                    out.appendUTF8Char (fromWindows1252 (bytes[i]));

            for (start = end; start < size && (bytes[start] == '\r' || bytes[start] == '\n'); ++start)
                out.writeByte ((char) bytes[start]);
        }

        return true;
    }

    // The regular file at the path, read whole. A link at the path is followed unless it must
    // not be.
    Outcome readRegularFile (const juce::File& file, bool followLinks, juce::MemoryBlock& contents)
    {
        const auto path = file.getFullPathName();

        if (path.isEmpty())
            return Outcome::missing;

        // Looked at before it is opened: opening some devices does something by itself.
        struct stat info {};

        if ((followLinks ? ::stat (path.toRawUTF8(), &info) : ::lstat (path.toRawUTF8(), &info)) != 0)
            return outcomeOfFailedLookUp (errno);

        if (! S_ISREG (info.st_mode))
            return Outcome::unreadable;

        // Opened without waiting and checked again, in case something else took the file's place
        // since: opening a named pipe for reading would otherwise wait for a writer.
        const ScopedFileDescriptor in (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                                                              | (followLinks ? 0 : O_NOFOLLOW)));

        if (! in.isOpen())
            return outcomeOfFailedLookUp (errno);

        if (::fstat (in.get(), &info) != 0 || ! S_ISREG (info.st_mode))
            return Outcome::unreadable;

        juce::MemoryOutputStream bytes (contents, false);
        bytes.preallocate ((size_t) juce::jmax ((off_t) 0, info.st_size));
        char buffer[16384];

        for (;;)
        {
            const auto count = ::read (in.get(), buffer, sizeof (buffer));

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
}

RegularFileReader::Outcome RegularFileReader::readWhole (const juce::File& file, juce::MemoryBlock& contents)
{
    // Writers in other processes move a file with single renames (a copy back into the file's
    // place, the file aside and a new one in), and any of them may fall between two of the looks
    // below: a reader may find the file aside at one look and back at the next. So the reader
    // goes round while any look saw the file or a copy, and reports the file missing only when
    // two rounds in a row saw neither: in each, the file missing before and after a complete
    // listing of its folder that shows neither its name nor a copy. No file time decides: a
    // folder's times may stand still over a change (on mounts that keep whole seconds, say).
    // Where the file is missing and its folder cannot be listed, a copy may hold its contents:
    // it is unreadable, never missing.
    constexpr int maximumRounds = 64;
    constexpr int quietRoundsForMissing = 2;
    auto sawSomething = false;
    auto quietRounds = 0;

    for (int round = 0; round < maximumRounds; ++round)
    {
        auto outcome = readRegularFile (file, true, contents);

        if (outcome != Outcome::missing)
            return outcome;

        // Copies lie beside the file that the links lead to.
        const auto target = AtomicFileWriter::resolveLinks (file);

        if (target == juce::File())
            return Outcome::missing;

        const auto listing = SetAsideCopies::of (target);

        if (! listing.complete)
        {
            outcome = readRegularFile (file, true, contents);
            return outcome == Outcome::missing ? Outcome::unreadable : outcome;
        }

        // A replace that was cut short between moving the old file aside and moving the new one
        // in left the file's last contents in a copy beside it: that copy is the file.
        if (! listing.copies.isEmpty())
        {
            outcome = readRegularFile (listing.copies.getFirst(), false, contents);

            if (outcome != Outcome::missing)
                return outcome;
        }

        if (! listing.copies.isEmpty() || listing.fileListed)
        {
            sawSomething = true;
            quietRounds = 0;
            continue;
        }

        outcome = readRegularFile (file, true, contents);

        if (outcome != Outcome::missing)
            return outcome;

        if (++quietRounds == quietRoundsForMissing)
            return Outcome::missing;
    }

    // Something was there at one look or another and never held still long enough to be read.
    return sawSomething ? Outcome::unreadable : Outcome::missing;
}

RegularFileReader::Outcome RegularFileReader::readText (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock contents;
    const auto outcome = readWhole (file, contents);

    if (outcome != Outcome::read)
        return outcome;

    const auto* bytes = static_cast<const juce::uint8*> (contents.getData());
    auto size = contents.getSize();
    juce::MemoryOutputStream decoded (size + 16);

    if (startsWithUtf16ByteOrderMark (bytes, size))
    {
        if (! decodeUtf16 (bytes, size, decoded))
            return Outcome::unreadable;
    }
    else
    {
        // A UTF-8 byte-order mark opening the file is no part of its text.
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
        {
            bytes += 3;
            size -= 3;
        }

        // No text of this plug-in's holds a NUL, and text cut short there would be written back
        // without what followed it.
        if (! decodeLines (bytes, size, decoded))
            return Outcome::unreadable;
    }

    text = decoded.toUTF8();
    return outcome;
}

bool RegularFileReader::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
            && S_ISREG (info.st_mode);
}
