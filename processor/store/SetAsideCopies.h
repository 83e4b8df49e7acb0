#pragma once

#include <juce_core/juce_core.h>

// Old files that a replace moved aside. Where a file system refuses to rename onto an existing
// name, the writer first moves the old file aside under a hidden name beside it,
// ".<name>.<hex digits>.old", then moves the new one into place and removes the old one. When
// the second step never happens (the host died in between, or the network mount went away and
// every later rename failed), the file is missing and its last contents lie aside: readers take
// that copy for the file, and the next write puts it back first, so nothing of the user's stays
// hidden there.
//
// At most one copy lies beside a file: a copy beside a file that is there is stale (its removal
// failed, or the host died just before it) and goes before any write of the file, and a replace
// moves the old file aside only once no other copy is known to be left. So which copy stands for
// a missing file never depends on times that a clock or a mount may get wrong; should several lie
// there all the same (put there by hand, say), the first by name stands for it, the same one for
// every reader and writer.
//
// A look that fails (a folder that cannot be listed, a file whose presence cannot be told) is
// never taken for one that found nothing: while the file is missing, nothing is known of its
// copies, and nothing may be written in its place.
//
// Every function takes the file as the writer resolved it (links followed), since copies lie
// beside the file a link leads to.
struct SetAsideCopies
{
    // What one look at a name in its folder found.
    enum class Presence
    {
        there,
        missing,
        unknown    // the look failed (an I/O error, a mount dropping): nothing is known
    };

    static Presence presenceOf (const juce::File& file);

    // A hidden name beside the file that nothing holds yet, for its old contents.
    static juce::File unusedNameFor (const juce::File& file);

    // One listing of the file's folder.
    struct Listing
    {
        // False when the folder could not be listed: then nothing is known of the copies. A
        // folder that is not there is listed, with nothing in it.
        bool complete = false;

        // Whether the file's own name was among the entries.
        bool fileListed = false;

        // The regular files named as the file's set-aside copies, in the order of their names'
        // bytes. A link so named is no copy of the plug-in's and is never taken.
        juce::Array<juce::File> copies;
    };

    static Listing of (const juce::File& file);

    // Before a write of the file. While the file is there, every copy beside it is stale and is
    // removed (as far as it can be: one that stays keeps the replace from setting a second copy
    // aside). While it is missing, the copy standing for it moves back into its place and the
    // others are removed. False when a copy may hold what the file held and could not be put
    // back (the mount is gone, or the folder cannot be listed, or the file's presence cannot be
    // told): writing the file then would hide what the copy holds.
    static bool settleBeforeWrite (const juce::File& file);

    // Removes every copy beside the file: once a write of it has completed, and before a preset
    // is deleted, whose old contents must not load under its name. False when the folder could
    // not be listed or a copy could not be removed.
    static bool removeAll (const juce::File& file);
};
