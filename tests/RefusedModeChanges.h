#pragma once

// While one lives, every chmod and fchmod made by the plug-in's code fails with "Operation not permitted",
// as on file systems that refuse any change of mode (cloud buckets mounted with FUSE, some SFTP
// servers). The test program links both to wrappers of its own (tests/CMakeLists.txt).
struct RefusedModeChanges
{
    RefusedModeChanges();
    ~RefusedModeChanges();

    // How many changes were refused while this one lived.
    static int refusals();

    RefusedModeChanges (const RefusedModeChanges&) = delete;
    RefusedModeChanges& operator= (const RefusedModeChanges&) = delete;
};
