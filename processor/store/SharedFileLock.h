#pragma once

#include "processor/store/ScopedFileDescriptor.h"

#include <juce_core/juce_core.h>

// Holds, while it lives, an advisory lock that every instance of the plug-in takes before it
// reads a file they share and gives up once its replace is done, so that two instances in
// separate processes (hosts that sandbox each plug-in, two hosts open at once) never change the
// file at once and each applies its change on top of the other's.
//
// The lock is a flock on an empty hidden file beside the shared one (beside the file its links
// lead to): "Favorites.txt" is locked through ".Favorites.txt.lock". The system drops it when the
// process that holds it ends, however it ends. The wait for it is bounded: after a few seconds,
// or where no lock can be taken (a read-only folder, a file system without locks), the caller
// goes ahead unlocked, as a lone writer would. So it does where anything but a regular file
// stands in the lock file's place (a link, a folder, a named pipe, a device): the lock file is
// never reached through a link, and nothing else is opened in its stead.
class SharedFileLock
{
public:
    explicit SharedFileLock (const juce::File& sharedFile);

    // False when the caller goes ahead without the lock.
    bool isHeld() const noexcept   { return held; }

    // The lock file for a shared file, or an empty File where none can be named.
    static juce::File lockFileFor (const juce::File& sharedFile);

    static constexpr int maximumWaitMilliseconds = 3000;

private:
    ScopedFileDescriptor descriptor;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (SharedFileLock)
};
