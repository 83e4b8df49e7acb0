#pragma once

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
        syncs = 4
    };

    explicit InjectedFileFailures (int kinds);
    ~InjectedFileFailures();

    // How many calls failed while this one lived.
    static int refusals();

    InjectedFileFailures (const InjectedFileFailures&) = delete;
    InjectedFileFailures& operator= (const InjectedFileFailures&) = delete;
};
