#pragma once

#include "processor/store/ScopedFileDescriptor.h"

#include <juce_core/juce_core.h>

// Holds, while it lives, an advisory lock that every instance of the plug-in takes before it
// changes a file they share (it reads the favourites or the mappings under it, and a preset's
// save or delete runs under it) and gives up once the change is done, so that two instances in
// separate processes (hosts that sandbox each plug-in, two hosts open at once) never change the
// file at once: each change goes on top of the other's, and the renames of one replace never
// fall between those of another.
//
// The lock is a flock on an empty hidden file beside the shared one (beside the file its links
// lead to): "Favorites.txt" is locked through ".Favorites.txt.lock", "Hall.orp" through
// ".Hall.orp.lock". The favourites' and the mappings' lock files stay; a preset's is removed by
// its holder once the save or delete is done. The system drops the lock when the process that
// holds it ends, however it ends.
// The wait for it is bounded: a holder that keeps it longer than maximumWaitMilliseconds (one
// stuck on a network mount) no longer holds the others back, and they go ahead unlocked, as a
// lone writer would; a lock that fails with an error is waited for as a busy one. Where no lock
// can be taken at all (a read-only folder, a file system without locks) the caller goes ahead
// unlocked at once. So it does where anything but a regular file stands in the lock file's place
// (a link, a folder, a named pipe, a device): the lock file is never reached through a link, and
// nothing else is opened in its stead.
class SharedFileLock
{
public:
    explicit SharedFileLock (const juce::File& sharedFile);

    // False when the caller goes ahead without the lock.
    bool isHeld() const noexcept   { return held; }

    // While the lock is held, removes its lock file, so that none stays beside a preset, nor
    // beside one that is deleted. An instance that waits on it meanwhile finds it gone once it
    // has it and takes the lock anew, under a new lock file; the lock itself is given up, as
    // ever, when this object ends.
    void removeLockFile();

    // The lock file for a shared file, or an empty File where none can be named.
    static juce::File lockFileFor (const juce::File& sharedFile);

    static constexpr int maximumWaitMilliseconds = 3000;

private:
    ScopedFileDescriptor descriptor;
    bool held = false;
    juce::File lockFileHeld;

    JUCE_DECLARE_NON_COPYABLE (SharedFileLock)
};
