#pragma once

#include <juce_core/juce_core.h>

// Old files that a replace moved aside. Where a file system refuses to rename onto an existing
// name, the writer first moves the old file aside under a hidden name beside it,
// ".<name>.<hex digits>.old", then moves the new one into place and removes the old one. When
// the second step never happens (the host died in between, or the network mount went away and
// every later rename failed), the file is missing and its last contents lie aside: readers take
// the newest such copy for the file, and the next write puts it back first, so nothing of the
// user's stays hidden there.
//
// Every function takes the file as the writer resolved it (links followed), since copies lie
// beside the file a link leads to.
struct SetAsideCopies
{
    // A hidden name beside the file that nothing holds yet, for its old contents.
    static juce::File unusedNameFor (const juce::File& file);

    // The regular files beside the file named as its set-aside copies, newest first: by the time
    // their contents last changed, which a rename keeps, then by name. A link so named is no
    // copy of the plug-in's and is never taken.
    static juce::Array<juce::File> of (const juce::File& file);

    // The newest copy while the file itself is missing; an empty File otherwise.
    static juce::File standingInFor (const juce::File& file);

    // While the file is missing: moves the newest copy back into its place and removes the older
    // ones. False only when copies lie aside, the file is still missing and none could be moved
    // back (the mount is gone): writing the file then would hide what they hold.
    static bool putBack (const juce::File& file);
};
