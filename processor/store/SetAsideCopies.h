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
// moves the old file aside only once no other copy is left. So which copy stands for a missing
// file never depends on times that a clock or a mount may get wrong; should several lie there
// all the same (put there by hand, say), the first by name stands for it, the same one for every
// reader and writer.
//
// Every function takes the file as the writer resolved it (links followed), since copies lie
// beside the file a link leads to.
struct SetAsideCopies
{
    // A hidden name beside the file that nothing holds yet, for its old contents.
    static juce::File unusedNameFor (const juce::File& file);

    // The regular files beside the file named as its set-aside copies, in the order of their
    // names' bytes. A link so named is no copy of the plug-in's and is never taken.
    static juce::Array<juce::File> of (const juce::File& file);

    // The copy standing for the file while it is missing; an empty File otherwise.
    static juce::File standingInFor (const juce::File& file);

    // Before a write of the file. While the file is there, every copy beside it is stale and is
    // removed. While it is missing, the copy standing for it moves back into its place and the
    // others are removed. False only when copies lie aside, the file is still missing and none
    // could be moved back (the mount is gone): writing the file then would hide what they hold.
    static bool settleBeforeWrite (const juce::File& file);

    // Removes every copy beside the file: once a write of it has completed, and with a deleted
    // preset, whose old contents must not load under its name.
    static void removeAll (const juce::File& file);
};
