#pragma once

// Owns a POSIX file descriptor and closes it once, when asked or at the end of its scope.
class ScopedFileDescriptor
{
public:
    explicit ScopedFileDescriptor (int descriptorToOwn) noexcept;
    ~ScopedFileDescriptor();

    int get() const noexcept       { return descriptor; }
    bool isOpen() const noexcept   { return descriptor >= 0; }

    // Closes it now. False when it was not open or the close failed: a file system that stores
    // on close (NFS, FUSE) reports a failed store there.
    bool close() noexcept;

    // Closes the one it owns, if any, and owns this one instead.
    void reset (int descriptorToOwn) noexcept;

    ScopedFileDescriptor (const ScopedFileDescriptor&) = delete;
    ScopedFileDescriptor& operator= (const ScopedFileDescriptor&) = delete;

private:
    int descriptor;
};
