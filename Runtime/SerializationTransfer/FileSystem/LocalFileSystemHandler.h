#pragma once
// The operating system's files (POSIX). It claims every path; a path is absolute when it
// begins with "/", and any other path resolves against the file system's current directory.
//
// Error codes are errno values: after every system call the code (0 on success) is kept for the
// calling thread (LastError, LastErrorText) and in the entry's lastError.
//
// Sharing follows the permissions with advisory locks (flock): a read open takes a shared lock,
// every writing open an exclusive one, and an open that cannot have its lock fails with
// EWOULDBLOCK. IsLocked asks for an exclusive lock.
//
// Hidden means the name begins with ".". The temporary and not-indexed file flags have no
// counterpart here and are accepted without effect; the hidden flag can only be confirmed,
// since it is part of the name.
#include <cstdint>
#include <functional>
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    LocalFileSystemHandler();
    ~LocalFileSystemHandler() override;

    bool Open(FileSystemEntry& entry, FilePermission permission, uint32_t flags) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    // True also when nothing was open.
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileSystemEntry& entry) override;
    // Keeps the file's contents up to the new length. An entry that is not open is opened for
    // reading and writing (created when missing) for the change and closed again. The position
    // of an open entry moves to 0.
    bool SetLength(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

    bool ClaimsPath(const char* path) const override;
    KavriStr ToAbsolute(const char* path) const override;
    bool IsAbsolute(const char* path) const override;
    const char* Name() const override { return "Local"; }
    // Normalises "\" to "/", drops trailing separators; the text before the last "/" ("/" for
    // a path directly under the root). False when there is no "/".
    bool GetParentDirectory(const char* path, KavriStr& parent) const override;

    bool IsDirectory(FileSystemEntry& entry) override;
    bool IsHidden(FileSystemEntry& entry) override;
    bool IsSymbolicLink(FileSystemEntry& entry) override;
    uint64_t LastModified(FileSystemEntry& entry) override;
    // A file that cannot be opened for reading and writing with an exclusive lock; a directory
    // with any such entry inside. False for a missing path.
    bool IsLocked(FileSystemEntry& entry) override;
    bool SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileSystemEntry& entry) override;
    // True at once when the directory exists.
    bool CreateDirectory(FileSystemEntry& entry) override;
    // A directory is emptied first when recursive; symbolic links are removed, never followed.
    // A removal that fails with an error that may clear (access, busy, lock) is retried after
    // making the entry writable and sleeping 0.01 s, five attempts in all.
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    // Moves the entry into the per-user trash ($XDG_DATA_HOME/Trash, with files/ and info/).
    // False, with the entry left in place, when it does not exist or nothing could be moved to
    // the trash (no trash folder, another volume): nothing is ever deleted for good here.
    bool MoveToTrash(FileSystemEntry& entry) override;
    // The real path (every link resolved); fails for a missing path.
    bool Canonicalize(FileSystemEntry& entry, FileSystemEntry& canonical) override;
    // Closes the entry and, unless the mode is 8, opens it again with kWritePermission.
    bool Reopen(FileSystemEntry& entry, int mode) override;
    // Copies one regular file (contents, permissions, modification time); fails when the
    // destination exists. A partial copy is removed.
    bool Copy(FileSystemEntry& source, FileSystemEntry& destination) override;
    // A rename that replaces an existing destination, retried as Delete retries. Fails across
    // mounted volumes (the caller then copies).
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool ExistsUnlessFlagged(FileSystemEntry& entry, int flag) override;
    // Lists in the system's order, skipping "." and ".."; descends into directories when
    // recursive, but never through a symbolic link nor into a directory the listing flags drop.
    // Each directory's entries are followed directly by those of its sub-directories.
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& listing, bool recursive, void* context,
                   uint32_t listingFlags) override;
    bool Touch(FileSystemEntry& entry) override;
    // A dangling symbolic link exists too.
    bool Exists(FileSystemEntry& entry) override;

    // The running executable, every link resolved.
    virtual KavriStr ApplicationPath();
    virtual KavriStr ApplicationFolder();
    virtual KavriStr ManagedFolder();
    virtual KavriStr DataFolder();
    // UserFolder + "Caches", created; empty when it cannot be.
    virtual KavriStr CachesFolder();
    // The per-user data folder ($XDG_DATA_HOME, else $HOME/.local/share) + "Kavri", created;
    // empty when it cannot be.
    virtual KavriStr UserFolder();
    virtual KavriStr EmptyPath();
    // The system's text for LastError.
    virtual KavriStr LastErrorText();
    // The calling thread's last error code (errno value, 0 after success).
    virtual int LastError();
    virtual KavriStr NormalizeSlashes(const char* path);

    // The per-user data folder and the temporary folder, as the platform table answers them
    // (PlatformServices::GetUserDataFolder, GetTemporaryFolder).
    static KavriStr LocalDataFolder();
    static KavriStr TempFolder();

    // Runs a removal (or rename) up to five times while it fails with an error that may clear:
    // access denied (EACCES, EPERM), busy (EBUSY, ETXTBSY) or locked (EWOULDBLOCK). Before each
    // retry `prepareRetry` runs (it makes the entry writable) and the thread sleeps 0.01 s.
    // `attempt` returns 0 on success, else the errno value; the result is the last of those.
    static int RunWithRetries(const std::function<int()>& attempt, const std::function<void()>& prepareRetry);
};
