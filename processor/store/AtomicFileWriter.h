#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's whole contents through a hidden temporary file in the same folder
// (".<name>.<hex digits>.tmp") that is renamed over the target only once every byte is written
// and synced to the disk, so a failed write (no space, no permission, a name too long for the
// temporary) leaves the old file exactly as it was, and a crash of the machine never leaves a
// renamed file without its contents. No temporary is named like the file it stands in for, so a
// temporary left by a crash is never taken for a preset.
//
// A target that is a symbolic link keeps its link: the write replaces the file the link leads to
// (in that file's folder), so a file shared through a link elsewhere stays shared. A file that is
// replaced keeps its permissions; a new one gets the default mode. Where the file system refuses
// any change of mode, the write still happens, and the file gets the old one's permission bits as
// far as the umask lets them through: never more open than it was. Where it refuses to rename
// onto an existing name (SFTP servers without the POSIX rename extension), the old file is moved
// aside under a hidden name (see SetAsideCopies), the new one is moved into place and only then
// is the old one removed; the old one is moved back if the new one cannot be put in place. A copy
// left aside that way by an interrupted replace is put back before the next write of the file,
// and once a write has completed its copy is removed (should that removal fail, the next write
// removes it). Where the file is missing and its folder cannot be listed, nothing is written: a
// copy may hold what the file held.
//
// juce::File::replaceWithData and replaceWithText ignore a failed or short write and would move a
// truncated temporary over the old file; replaceWithData also deletes the file for empty data,
// and where a rename is refused JUCE deletes the old file and copies the new one in with the
// default mode.
struct AtomicFileWriter
{
    static bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);

    // Where a write to the path lands, as the system resolves it: the links in its folders and
    // the chain of links that starts at the path are followed, each relative link from the folder
    // it really lies in. The end need not exist yet. An empty File where nothing can be written:
    // a chain that never ends, a link into a folder that is not there, or a real path or link
    // text that is not well-formed UTF-8 (no juce::String holds such bytes as they stand).
    static juce::File resolveLinks (const juce::File& target);

    // Writes the string's UTF-8 bytes as they are, without a byte-order mark.
    static bool replaceWithText (const juce::File& target, const juce::String& text);
};
