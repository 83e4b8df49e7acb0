#pragma once

#include <functional>
#include <string>

// While one lives, the chosen file-system calls made by the plug-in's code fail as some file
// systems make them fail. The test program links each call to a wrapper of its own
// (tests/CMakeLists.txt); the wrappers pass every call through while none lives.
struct InjectedFileFailures
{
    enum Kind
    {
        // chmod and fchmod: "Operation not permitted", as on cloud buckets mounted with FUSE and
        // on some SFTP servers.
        modeChanges = 1,

        // A rename onto a name that is there: "Operation not permitted", as SFTP servers without
        // the POSIX rename extension answer through sshfs.
        renamesOntoExistingNames = 2,

        // fsync: "Input/output error".
        syncs = 4,

        // A network mount that goes away just after a replace moved the old file aside: renames
        // onto existing names are refused as above, and once a rename has moved a file to a
        // hidden ".old" name, every later rename fails with "Transport endpoint is not
        // connected".
        connectionLostAfterASetAside = 8,

        // The process is killed (SIGKILL) at its first rename, as a host that crashes or is
        // killed mid-save: only for a forked child.
        killedAtRename = 16
    };

    explicit InjectedFileFailures (int kinds);

    // The file calls a test can step through one by one: every listing (opendir), removal
    // (unlink), rename and lock (flock) that the code under test makes, and the end of a
    // listing (closedir, which never fails).
    enum class Call { listing, removal, rename, lock, endOfListing };

    // While set, runs just before each such call made on the thread that set it, with the call,
    // its path and a rename's new name (else null). It returns 0 to let the call go ahead, or
    // the errno the call then fails with, doing nothing; it may also stop the process there. An
    // empty function removes it.
    using CallObserver = std::function<int (Call, const char* path, const char* to)>;
    static void observeCalls (CallObserver observer);

    ~InjectedFileFailures();

    // How many calls failed while this one lived.
    static int refusals();

    InjectedFileFailures (const InjectedFileFailures&) = delete;
    InjectedFileFailures& operator= (const InjectedFileFailures&) = delete;
};
