/*
 * Serves paths of the machine's own file system through POSIX and Linux calls. An operation on a
 * path first makes the entry's path absolute, then makes the system call, and ends in Succeed or
 * Fail, which set the entry's lastError and a per-thread copy together. Open takes a lock and
 * stores the descriptor in the entry; reading, writing and seeking work on that descriptor until
 * Close clears it. Operations on whole folders list one level, bind a fresh entry to each child
 * and call themselves on it. Removal and renaming go through a short retry loop, because some of
 * their errors can pass.
 */
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "External/Win32/FileDescriptorIO.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/ApplicationPaths.h"
#include "Runtime/Foundation/Utility/FileTime.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

namespace
{
// Like the system's own last-error value, the local handler's is kept per thread.
thread_local int t_LastError = 0;

// Counts the first try too, so a failing removal makes at most five attempts with four pauses
// between them.
const int kRemovalAttempts = 5;
const double kRemovalRetryDelay = 0.01;
// The largest count handed to one read or write call (the kernel moves at most ~2 GB per call).
const uint64_t kMaxTransferPerCall = 1u << 30;

// Returns false so that a caller can record an error and leave in one statement. The error is
// passed by value, which lets callers save errno before any cleanup.
bool Fail(FileSystemEntry& entry, int error)
{
    t_LastError = error;
    entry.lastError = error;
    return false;
}

// Clears both records, so that lastError describes the latest operation and not an older failure.
bool Succeed(FileSystemEntry& entry)
{
    t_LastError = 0;
    entry.lastError = 0;
    return true;
}

// The entry's `data` word holds the descriptor plus one, so that a null word means closed.
int DescriptorOf(const FileSystemEntry& entry)
{
    return entry.data != nullptr ? static_cast<int>(reinterpret_cast<intptr_t>(entry.data) - 1) : -1;
}

void StoreDescriptor(FileSystemEntry& entry, int descriptor)
{
    // Descriptor 0 is valid and is stored as 1; without the shift it would look like a closed
    // entry. DescriptorOf takes the one off again and answers -1 for a null word.
    entry.data = descriptor >= 0 ? reinterpret_cast<void*>(static_cast<intptr_t>(descriptor) + 1) : nullptr;
}

// close may overwrite errno, so the value from the call that really failed is put back for whoever
// reads it next.
void CloseQuietly(int descriptor)
{
    const int saved = errno;
    close(descriptor);
    errno = saved;
}

// A signal can interrupt open before it has done anything, so EINTR means try again. O_CLOEXEC
// keeps the descriptor, and the lock that goes with it, out of programs started by exec. The mode
// counts only when the flags include O_CREAT, and the process umask is taken off it.
int OpenRetryingInterrupts(const char* path, int flags, mode_t mode)
{
    int descriptor;
    do
        descriptor = open(path, flags | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Errors that may go away after a short wait or a mode change. Others, such as ENOENT or
// ENOTEMPTY, end the retry loop at once, and so does 0.
bool IsRetryableRemovalError(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == ETXTBSY || error == EWOULDBLOCK;
}

// The owner may write the entry again: the counterpart of clearing a read-only attribute.
// Symbolic links are left alone (changing their mode would change their target).
void MakeWritable(const char* path)
{
    // The mask 07777 keeps the permission and set-id bits and drops the file type, so 0444 becomes
    // 0644. A failing chmod is not reported here; the attempt that follows shows its effect.
    struct stat status;
    if (lstat(path, &status) == 0 && !S_ISLNK(status.st_mode) && (status.st_mode & S_IWUSR) == 0)
        chmod(path, (status.st_mode & 07777) | S_IWUSR);
}

uint64_t EngineTimeOf(const struct timespec& time)
{
    return FileTimeToEngineTime(UnixTimeToWindowsFileTime(time.tv_sec, static_cast<uint32_t>(time.tv_nsec)));
}

// The last component of a path, ignoring trailing "/".
std::string_view LastNameOf(const KavriStr& path)
{
    // For "/a/b/" the end moves back to 4, the search from index 3 finds the slash at 2, and the
    // name is "b". For "/" the one slash is kept and found, which leaves an empty name. The result
    // is a view into the path, so the path must outlive it.
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const size_t slash = path.rfind('/', end - (end > 0 ? 1 : 0));
    const size_t start = slash == KavriStr::npos ? 0 : slash + 1;
    return std::string_view(path).substr(start, end - start);
}

// "." and ".." start with a dot but stand for folders, so they do not count as hidden; "..." does.
bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

// mkdir -p: true when the folder exists afterwards.
bool MakeDirectories(const KavriStr& path)
{
    struct stat status;
    if (path.empty())
        return false;
    // stat follows links, so a link to a folder is accepted as the folder. Something else under
    // that name is a failure, and no attempt is made to replace it.
    if (stat(path.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    // Parents are made before the folder itself, because mkdir creates a single level. An empty
    // parent ends the climb.
    KavriStr parent = DeleteLastPathNameComponent(path);
    if (!parent.empty() && !MakeDirectories(parent))
        return false;
    // Another thread or process may create the folder between the stat above and this call; EEXIST
    // is then a success, provided that a folder is what was created.
    return mkdir(path.c_str(), 0777) == 0 ||
           (errno == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

// Binds an entry of this handler to a path without asking the file system (the path is local
// by construction).
bool BindLocal(LocalFileSystemHandler& handler, FileSystemEntry& entry, std::string_view path)
{
    // The entry is reset completely, `data` included, so it must not hold an open file when it is
    // passed in. A path of exactly the maximum length is accepted, with its terminator written at
    // that index.
    entry = FileSystemEntry();
    if (path.size() > kFileSystemMaxPathLength)
        return Fail(entry, ENAMETOOLONG);
    path.copy(entry.path, path.size());
    entry.path[path.size()] = '\0';
    handler.Bind(entry);
    return true;
}

KavriStr JoinListedPath(const char* directory, const char* name)
{
    // Gives exactly one "/" between the parts: "dir//" and "a" give "dir/a", and the root gives
    // "/a" because its single slash is kept. An empty directory adds no slash, so the name stays
    // relative.
    KavriStr path(directory);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// Copies the whole input onto the output inside the kernel (copy_file_range: no round trip
// through user memory, and block sharing where the file system offers it), falling back to
// reads and writes where the kernel cannot (another file system type, an old kernel). Returns
// 0 or the errno of the failure.
int CopyContentsInKernel(int input, int output, uint64_t size)
{
    // Null offsets make the kernel use and advance both descriptors' own positions, so the final
    // CopyDescriptorContents call carries on exactly where this loop stopped. With a size of 0 the
    // loop is skipped and that final call does the whole copy.
    uint64_t copied = 0;
    while (copied < size)
    {
        const ssize_t moved = copy_file_range(input, nullptr, output, nullptr, size - copied, 0);
        if (moved < 0)
        {
            if (errno == EINTR)
                continue;
            // The fallback is taken only before the first byte has moved, where these errors mean
            // that the kernel cannot serve this pair of files. Later the same codes are returned
            // as real failures.
            if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
                return CopyDescriptorContents(input, output);
            return errno;
        }
        if (moved == 0)
            break; // the file shrank meanwhile
        copied += static_cast<uint64_t>(moved);
    }
    // Whatever was appended after the size was read.
    return CopyDescriptorContents(input, output);
}

// Percent-encodes a path for a trash information file.
KavriStr EncodeTrashPath(const KavriStr& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    KavriStr encoded;
    // The bytes must be unsigned: shifting a negative char would index kHex below zero. A space
    // (0x20) becomes "%20", and the two bytes C3 A9 become "%C3%A9". Slashes stay as they are, so
    // the path keeps its structure.
    for (unsigned char c : path)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~')
        {
            encoded += static_cast<char>(c);
        }
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// Moves the path into the per-user trash folder (files/ and info/*.trashinfo), when that
// folder exists. False when it does not or the move cannot be made.
bool MoveIntoTrash(const KavriStr& path, const KavriStr& dataFolder)
{
    if (dataFolder.empty())
        return false;
    const KavriStr trash = AppendPathName(dataFolder, "Trash");
    struct stat status;
    // The trash folder itself is never created here; only its two subfolders are, once it is known
    // to exist.
    if (stat(trash.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    const KavriStr files = AppendPathName(trash, "files");
    const KavriStr info = AppendPathName(trash, "info");
    if (!MakeDirectories(files) || !MakeDirectories(info))
        return false;

    // The root has an empty last name, and "." or ".." would name a folder inside the trash
    // instead of a new item there, so all three are refused.
    const std::string_view baseName = LastNameOf(path);
    if (baseName.empty() || baseName == "." || baseName == "..")
        return false;

    char date[32];
    const time_t now = time(nullptr);
    // Local time without a zone. The text takes 19 characters and a terminator for a four-digit
    // year, which fits the 32 bytes.
    struct tm local;
    localtime_r(&now, &local);
    strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
    const KavriStr contents = KavriStr("[Trash Info]\nPath=") + EncodeTrashPath(path) + "\nDeletionDate=" + date + "\n";

    // The information file claims the name (created exclusively) before the entry moves in.
    for (int suffix = 1; suffix < 10000; ++suffix)
    {
        // The first try uses the plain name and later ones add a number: "a.txt", then "a.txt.2",
        // "a.txt.3" and so on up to 9999.
        KavriStr name(baseName);
        if (suffix > 1)
        {
            name += '.';
            name += std::to_string(suffix).c_str();
        }
        const KavriStr infoPath = AppendPathName(info, name) + ".trashinfo";
        // O_EXCL makes creation fail when the name is taken, so two moves running at once cannot
        // both claim it. EEXIST leads to the next suffix; another error ends the move.
        const int descriptor = OpenRetryingInterrupts(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = WriteAllToDescriptor(descriptor, contents.data(), contents.size());
        const bool closed = close(descriptor) == 0;
        // The entry moves only after its information file is completely written and closed, so an
        // item cannot arrive without a record of where it came from. rename works within one file
        // system; a trash folder on another one makes it fail.
        if (written && closed && rename(path.c_str(), AppendPathName(files, name).c_str()) == 0)
            return true;
        // The claim is withdrawn, so that no information file describes an item that did not
        // arrive.
        unlink(infoPath.c_str());
        return false;
    }
    return false;
}
}

LocalFileSystemHandler::LocalFileSystemHandler() {}
LocalFileSystemHandler::~LocalFileSystemHandler() {}

// `attempt` returns 0 or an errno value, and the last value is the result. `prepareRetry` runs
// before each repeat but not before the first try: EBUSY twice and then 0 means three attempts,
// two preparations and two sleeps.
int LocalFileSystemHandler::RunWithRetries(const std::function<int()>& attempt,
                                           const std::function<void()>& prepareRetry)
{
    int error = attempt();
    for (int attempts = 1; attempts < kRemovalAttempts && IsRetryableRemovalError(error); ++attempts)
    {
        // The preparation may be left empty, and calling an empty std::function would throw.
        if (prepareRetry)
            prepareRetry();
        Thread::Sleep(kRemovalRetryDelay);
        error = attempt();
    }
    return error;
}

// --- Paths ---------------------------------------------------------------------------------

bool LocalFileSystemHandler::ClaimsPath(const char*) const { return true; }

bool LocalFileSystemHandler::IsAbsolute(const char* path) const { return path != nullptr && path[0] == '/'; }

KavriStr LocalFileSystemHandler::ToAbsolute(const char* path) const
{
    if (IsAbsolute(path))
        return KavriStr(path);
    // A null path is treated as an empty relative one and joined to the current directory like any
    // other.
    return AppendPathName(FileSystem::GetCurrentDirectory(), path != nullptr ? path : "");
}

// Works on the text alone, without asking the disk. "/a/b/" gives "/a", "/a" gives "/", and "a\b"
// gives "a". A single name such as "a" has no parent: the result is false and `parent` is cleared.
bool LocalFileSystemHandler::GetParentDirectory(const char* path, KavriStr& parent) const
{
    KavriStr text(path != nullptr ? path : "");
    ConvertBackslashesToSlashes(text.data());
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const size_t slash = text.rfind('/');
    // The root needs its own test: its slash is found at 0, which would make "/" its own parent
    // and a walk upwards endless.
    if (slash == KavriStr::npos || text == "/")
    {
        parent.clear();
        return false;
    }
    parent = slash == 0 ? KavriStr("/") : text.substr(0, slash);
    return true;
}

namespace
{
// The path the system calls take, made absolute against the current directory; false (with
// ENAMETOOLONG) when that is longer than a path may be.
bool SystemPath(const LocalFileSystemHandler& handler, FileSystemEntry& entry, KavriStr& path)
{
    // entry.path keeps the caller's spelling; only the local copy becomes absolute. Enumerate
    // relies on this to list children under the path as it was given.
    path = handler.ToAbsolute(entry.path);
    if (path.size() > kFileSystemMaxPathLength)
        return Fail(entry, ENAMETOOLONG);
    return true;
}
}

// --- Open files ----------------------------------------------------------------------------

bool LocalFileSystemHandler::Open(FileSystemEntry& entry, FilePermission permission, uint32_t)
{
    // An entry that is already open stays as it is, with its first permission, lock and position;
    // the permission asked for now is not compared.
    if (entry.data != nullptr)
        return Succeed(entry);

    int flags;
    // Exclusive unless the switch finds a pure reader. These flock locks are advisory: they hold
    // off others who also call flock, as Open, Copy and IsLocked do here.
    int lock = LOCK_EX;
    switch (permission)
    {
        case kReadPermission:
            flags = O_RDONLY;
            lock = LOCK_SH;
            break;
        // O_TRUNC is left out because open would empty the file before the lock is known to be
        // granted; ftruncate does it below.
        case kWritePermission: flags = O_WRONLY | O_CREAT; break;
        case kReadWritePermission: flags = O_RDWR | O_CREAT; break;
        // O_APPEND is not set, so the end is just where the position starts. A later Seek or
        // ReadAt moves the place where the next Write lands.
        case kAppendPermission: flags = O_RDWR | O_CREAT; break; // writes at the end, reads anywhere
        default: return Fail(entry, EINVAL);                     // nothing would be open to read or write
    }

    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    const int descriptor = OpenRetryingInterrupts(path.c_str(), flags, 0666);
    if (descriptor < 0)
        return Fail(entry, errno);

    // The checks run in order and the first failure skips the rest. The directory test is needed
    // because O_RDONLY opens a folder without complaint. LOCK_NB makes a held lock fail at once
    // instead of waiting for its owner.
    struct stat status;
    int error = 0;
    if (fstat(descriptor, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    // Others may share a reader's file but no writer's; the lock is taken before the file is
    // emptied, so a refused writer destroys nothing.
    else if (flock(descriptor, lock | LOCK_NB) != 0)
        error = errno;
    else if (permission == kWritePermission && ftruncate(descriptor, 0) != 0)
        error = errno;
    else if (permission == kAppendPermission && lseek(descriptor, 0, SEEK_END) < 0)
        error = errno;
    if (error != 0)
    {
        // Closing also gives up the lock if it was already taken. The entry has not been touched
        // yet, so it still counts as closed.
        CloseQuietly(descriptor);
        return Fail(entry, error);
    }

    StoreDescriptor(entry, descriptor);
    entry.handler = this;
    entry.impl = this;
    return Succeed(entry);
}

namespace
{
// Repeats one read or write call (`call(done, wanted)`) until `size` bytes have moved, a call
// moves nothing (the end of a file) or fails; returns the bytes moved, with error set on failure.
template<class Call> uint64_t TransferFully(uint64_t size, int& error, Call call)
{
    // Each call continues after the bytes already moved: if 100 of 300 arrive, the next one starts
    // at offset 100 and wants 200. A transfer of 3 GiB takes at least three calls because of the
    // limit per call. For a size of 0 no call is made and the error stays 0.
    uint64_t total = 0;
    error = 0;
    while (total < size)
    {
        const uint64_t wanted = size - total < kMaxTransferPerCall ? size - total : kMaxTransferPerCall;
        const ssize_t moved = call(total, wanted);
        if (moved < 0)
        {
            if (errno == EINTR)
                continue;
            // Bytes moved before the failure stay in the total, so both a count and an error can
            // come back.
            error = errno;
            break;
        }
        if (moved == 0)
            break;
        total += static_cast<uint64_t>(moved);
    }
    return total;
}

// The entry's descriptor, first moved to *position when one is given; -1 when the entry is not
// open or cannot be moved there (the failure is recorded and nothing counts as moved).
int PositionedDescriptor(FileSystemEntry& entry, const uint64_t* position, uint64_t* moved)
{
    // Set first, so that the early failures below leave a count of 0 and not the caller's old
    // value.
    if (moved != nullptr)
        *moved = 0;
    const int descriptor = DescriptorOf(entry);
    int error = 0;
    // Positions are unsigned but off_t is signed, so values above INT64_MAX are refused before the
    // cast could turn them negative. Without a position the descriptor stays where it is.
    if (descriptor < 0)
        error = EBADF;
    else if (position != nullptr && *position > static_cast<uint64_t>(INT64_MAX))
        error = EINVAL;
    else if (position != nullptr && lseek(descriptor, static_cast<off_t>(*position), SEEK_SET) < 0)
        error = errno;
    if (error == 0)
        return descriptor;
    Fail(entry, error);
    return -1;
}

// True means that at least one byte arrived, not that the buffer is full, so callers compare the
// count with the size. With 40 bytes left, a read of 100 gives true and 40. An error after some
// bytes still gives true but is recorded in lastError, and a size of 0 gives false without an
// error.
bool ReadFully(FileSystemEntry& entry, const uint64_t* position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const int descriptor = PositionedDescriptor(entry, position, bytesRead);
    if (descriptor < 0)
        return false;
    int error;
    const uint64_t total = TransferFully(size, error, [&](uint64_t done, uint64_t wanted) {
        return read(descriptor, static_cast<char*>(buffer) + done, wanted);
    });
    if (bytesRead != nullptr)
        *bytesRead = total;
    if (error != 0)
        Fail(entry, error);
    else
        Succeed(entry);
    // Reaching the end of the file without a byte is no error, but no success either.
    return total > 0;
}

// Stricter than reading: the result is true only when all the bytes were stored, and a size of 0
// succeeds. On failure the count may still be above zero, because a first part can already be in
// the file.
bool WriteFully(FileSystemEntry& entry, const uint64_t* position, uint64_t size, const void* buffer,
                uint64_t* bytesWritten)
{
    const int descriptor = PositionedDescriptor(entry, position, bytesWritten);
    if (descriptor < 0)
        return false;
    int error;
    const uint64_t total = TransferFully(size, error, [&](uint64_t done, uint64_t wanted) {
        return write(descriptor, static_cast<const char*>(buffer) + done, wanted);
    });
    if (bytesWritten != nullptr)
        *bytesWritten = total;
    // A write that stores nothing without an error would otherwise pass for a complete one.
    if (error == 0 && total < size)
        error = EIO;
    return error != 0 ? Fail(entry, error) : Succeed(entry);
}
}

bool LocalFileSystemHandler::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadFully(entry, nullptr, size, buffer, bytesRead);
}

// The entry's own position moves and is not put back: after 10 bytes read at 100, Position answers
// 110 and the next Read goes on from there. WriteAt behaves in the same way.
bool LocalFileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                    uint64_t* bytesRead)
{
    return ReadFully(entry, &position, size, buffer, bytesRead);
}

bool LocalFileSystemHandler::Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return WriteFully(entry, nullptr, size, buffer, bytesWritten);
}

bool LocalFileSystemHandler::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                                     uint64_t* bytesWritten)
{
    return WriteFully(entry, &position, size, buffer, bytesWritten);
}

bool LocalFileSystemHandler::Close(FileSystemEntry& entry)
{
    const int descriptor = DescriptorOf(entry);
    if (descriptor < 0)
        return Succeed(entry);
    // Cleared before the call, so a second Close finds nothing to close even when this one fails.
    // Otherwise it could hit a descriptor number that has since been given to another file.
    // Closing also releases the lock taken by Open.
    entry.data = nullptr;
    // The descriptor is gone even when close reports an error; it must not be closed again.
    if (close(descriptor) != 0 && errno != EINTR)
        return Fail(entry, errno);
    return Succeed(entry);
}

bool LocalFileSystemHandler::Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin)
{
    const int descriptor = DescriptorOf(entry);
    if (descriptor < 0)
        return Fail(entry, EBADF);
    // An origin other than kCurrent or kEnd counts from the start. An offset of -10 from the end
    // of a 100-byte file lands on 90, while a target before the start is refused by lseek and
    // leaves the position alone.
    const int whence = origin == kCurrent ? SEEK_CUR : (origin == kEnd ? SEEK_END : SEEK_SET);
    if (lseek(descriptor, static_cast<off_t>(offset), whence) < 0)
        return Fail(entry, errno);
    return Succeed(entry);
}

uint64_t LocalFileSystemHandler::Position(FileSystemEntry& entry)
{
    const int descriptor = DescriptorOf(entry);
    // A closed entry answers 0 without touching lastError, while a failing lseek answers 0 and
    // records the error.
    if (descriptor < 0)
        return 0;
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0)
    {
        Fail(entry, errno);
        return 0;
    }
    Succeed(entry);
    return static_cast<uint64_t>(position);
}

bool LocalFileSystemHandler::SetLength(FileSystemEntry& entry, uint64_t length)
{
    if (length > static_cast<uint64_t>(INT64_MAX))
        return Fail(entry, EINVAL);
    // A closed entry is opened just for this call, which creates a missing file and needs the
    // exclusive lock. An entry that was already open stays open.
    const bool openedHere = entry.data == nullptr;
    // Opened for reading and writing, so the contents below the new length survive.
    if (openedHere && !Open(entry, kReadWritePermission, 0))
        return false;
    const int descriptor = DescriptorOf(entry);
    int error = 0;
    // Growing fills the new part with zeros. The position goes back to the start in both cases, so
    // an open entry must seek again before it continues.
    if (ftruncate(descriptor, static_cast<off_t>(length)) != 0 || lseek(descriptor, 0, SEEK_SET) < 0)
        error = errno;
    if (openedHere)
    {
        // A successful Close would wipe lastError, so the outcome is held in `error` and recorded
        // at the end. The first failure wins over one from closing.
        const int closeError = Close(entry) ? 0 : entry.lastError;
        if (error == 0)
            error = closeError;
    }
    return error != 0 ? Fail(entry, error) : Succeed(entry);
}

uint64_t LocalFileSystemHandler::Size(FileSystemEntry& entry)
{
    struct stat status;
    // An open file is asked through its descriptor, which stays right even if the path has been
    // renamed or replaced since.
    const int descriptor = DescriptorOf(entry);
    if (descriptor >= 0)
    {
        if (fstat(descriptor, &status) != 0)
        {
            Fail(entry, errno);
            return 0;
        }
    }
    else
    {
        KavriStr path;
        if (!SystemPath(*this, entry, path))
            return 0;
        // stat follows a symbolic link to the file it names.
        if (stat(path.c_str(), &status) != 0)
        {
            Fail(entry, errno);
            return 0;
        }
    }
    Succeed(entry);
    // A folder reports 0 as a success, so lastError is what tells it from a failure that also
    // returns 0.
    return S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
}

// --- Attributes ----------------------------------------------------------------------------

namespace
{
// followLinks chooses between the file a link names and the link itself. With it, a link whose
// target is gone fails with ENOENT; without it, the same link is found.
bool StatPath(const LocalFileSystemHandler& handler, FileSystemEntry& entry, struct stat& status, bool followLinks)
{
    KavriStr path;
    if (!SystemPath(handler, entry, path))
        return false;
    if ((followLinks ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0)
        return Fail(entry, errno);
    return Succeed(entry);
}
}

bool LocalFileSystemHandler::IsDirectory(FileSystemEntry& entry)
{
    struct stat status;
    // Links are followed, so a link to a folder counts as one. False means either another kind of
    // file, with lastError 0, or a failed lookup, with lastError set.
    return StatPath(*this, entry, status, true) && S_ISDIR(status.st_mode);
}

bool LocalFileSystemHandler::IsHidden(FileSystemEntry& entry)
{
    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    Succeed(entry);
    // Decided by the name alone; a path that does not exist can still be hidden.
    return IsHiddenName(LastNameOf(path));
}

bool LocalFileSystemHandler::IsSymbolicLink(FileSystemEntry& entry)
{
    struct stat status;
    return StatPath(*this, entry, status, false) && S_ISLNK(status.st_mode);
}

bool LocalFileSystemHandler::Exists(FileSystemEntry& entry)
{
    struct stat status;
    // The link itself is looked at, so a link whose target is missing still exists.
    return StatPath(*this, entry, status, false);
}

bool LocalFileSystemHandler::ExistsUnlessFlagged(FileSystemEntry& entry, int flag)
{
    // A non-zero flag answers false at once, without a lookup and with lastError unchanged.
    return flag == 0 && Exists(entry);
}

uint64_t LocalFileSystemHandler::LastModified(FileSystemEntry& entry)
{
    struct stat status;
    if (!StatPath(*this, entry, status, true))
        return 0;
    return EngineTimeOf(status.st_mtim);
}

bool LocalFileSystemHandler::IsLocked(FileSystemEntry& entry)
{
    struct stat status;
    if (!StatPath(*this, entry, status, true))
        return false;
    // A folder counts as locked as soon as something below it is. The listing covers one level,
    // because the nested IsLocked calls go deeper themselves.
    if (S_ISDIR(status.st_mode))
    {
        FileEntryInfoList listing;
        if (!Enumerate(entry, listing, false, nullptr, 0))
            return false;
        for (const FileEntryInfo& info : listing)
        {
            FileSystemEntry inside;
            if (BindLocal(*this, inside, info.path) && IsLocked(inside))
                return true;
        }
        return false;
    }

    KavriStr path;
    SystemPath(*this, entry, path);
    // Opening for writing is part of the test: a file this process may not write is reported as
    // locked, with the reason in lastError.
    const int descriptor = OpenRetryingInterrupts(path.c_str(), O_RDWR, 0);
    if (descriptor < 0)
    {
        Fail(entry, errno);
        return true;
    }
    // flock locks belong to one opening of the file, so a file held open through an entry of this
    // same process also answers as locked. A reader's shared lock is enough to refuse the
    // exclusive one.
    const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (locked)
        Fail(entry, errno);
    else
        Succeed(entry);
    // Closing drops the test lock, so the answer describes only the moment of the call.
    close(descriptor);
    return locked;
}

// Apart from the hidden bit, bits in the mask are accepted and change nothing, as long as the
// entry exists. Asking for hidden on ".a" succeeds and asking for it on "a" gives ENOTSUP; without
// the bit in the mask the name is not looked at.
bool LocalFileSystemHandler::SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags)
{
    struct stat status;
    if (!StatPath(*this, entry, status, false))
        return false;
    // Hidden is part of a name here: it can be confirmed but not changed.
    if ((mask & kFileFlagHidden) != 0)
    {
        KavriStr path;
        SystemPath(*this, entry, path);
        if (IsHiddenName(LastNameOf(path)) != ((flags & kFileFlagHidden) != 0))
            return Fail(entry, ENOTSUP);
    }
    return Succeed(entry);
}

// --- Creating, deleting, copying and moving ------------------------------------------------

bool LocalFileSystemHandler::CreateAsFile(FileSystemEntry& entry)
{
    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    // O_EXCL turns an existing path into EEXIST instead of opening it, so existing contents are
    // never touched. The parent folder must already exist.
    const int descriptor = OpenRetryingInterrupts(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0)
        return Fail(entry, errno);
    close(descriptor);
    return Succeed(entry);
}

bool LocalFileSystemHandler::CreateDirectory(FileSystemEntry& entry)
{
    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    struct stat status;
    // An existing folder is a success, which makes repeated calls harmless. A file in the way
    // makes mkdir fail with EEXIST, and a missing parent gives ENOENT, because one level is made
    // here.
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return Succeed(entry);
    if (mkdir(path.c_str(), 0777) != 0)
        return Fail(entry, errno);
    return Succeed(entry);
}

// The children go first, because rmdir accepts only an empty folder; without `recursive` a filled
// one fails with ENOTEMPTY. The first child that cannot be removed stops the work, and siblings
// deleted before it stay deleted.
bool LocalFileSystemHandler::Delete(FileSystemEntry& entry, bool recursive)
{
    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return Fail(entry, errno);

    const bool isDirectory = S_ISDIR(status.st_mode); // a link to a directory is removed as a link
    if (isDirectory && recursive)
    {
        FileEntryInfoList listing;
        if (!Enumerate(entry, listing, false, nullptr, 0))
            return false;
        for (const FileEntryInfo& info : listing)
        {
            FileSystemEntry inside;
            // The child's error is copied up, so the caller finds the cause in the entry it passed
            // and not just a bare failure.
            if (!BindLocal(*this, inside, info.path) || !Delete(inside, true))
                return Fail(entry, inside.lastError);
        }
    }

    const char* target = path.c_str();
    const int error = RunWithRetries([&]() { return (isDirectory ? rmdir(target) : unlink(target)) == 0 ? 0 : errno; },
                                     [&]() { MakeWritable(target); });
    return error != 0 ? Fail(entry, error) : Succeed(entry);
}

bool LocalFileSystemHandler::MoveToTrash(FileSystemEntry& entry)
{
    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return Fail(entry, errno);
    // Deleting instead would destroy what the caller meant to keep recoverable.
    errno = 0;
    // errno was zeroed because several of MoveIntoTrash's refusals, an empty data folder for one,
    // set no error of their own; ENOENT then stands in.
    if (!MoveIntoTrash(path, LocalDataFolder()))
        return Fail(entry, errno != 0 ? errno : ENOENT);
    return Succeed(entry);
}

bool LocalFileSystemHandler::Canonicalize(FileSystemEntry& entry, FileSystemEntry& canonical)
{
    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    KavriStr resolved;
    // realpath resolves links and dots but needs the whole path to exist. With a null buffer it
    // allocates the result with malloc, hence the free below.
    if (char* real = realpath(path.c_str(), nullptr))
    {
        resolved = real;
        std::free(real);
    }
    else
    {
        // A path that does not exist yet: its folder's canonical form and its name, so that
        // two spellings of one destination still compare equal.
        const int error = errno;
        const std::string_view name = LastNameOf(path);
        KavriStr parent;
        // Only a missing path is worth rebuilding. Names such as "." are refused because joining
        // them back on would not give a canonical path.
        if (error != ENOENT || name.empty() || name == "." || name == ".." || !GetParentDirectory(path.c_str(), parent))
            return Fail(entry, error);
        FileSystemEntry parentEntry, parentCanonical;
        // The call climbs until an ancestor exists, then the names are added on the way back. If
        // only "/a" exists, "/a/x/y" asks for "/a/x", that asks for "/a", and the answers grow to
        // "/a/x" and "/a/x/y".
        if (!BindLocal(*this, parentEntry, parent) || !Canonicalize(parentEntry, parentCanonical))
            return Fail(entry, error);
        // The name is a view into `path` with no terminator of its own, so it is copied to get a C
        // string that ends where the name does.
        resolved = JoinListedPath(parentCanonical.path, KavriStr(name).c_str());
    }
    if (!BindLocal(*this, canonical, resolved))
        return Fail(entry, ENAMETOOLONG);
    return Succeed(entry);
}

bool LocalFileSystemHandler::Reopen(FileSystemEntry& entry, int mode)
{
    const bool closed = Close(entry);
    // Mode 8 just closes and reports how that went. With another mode the entry is opened for
    // writing, which empties the file, and the result is that of Open.
    if (mode == 8)
        return closed;
    return Open(entry, kWritePermission, 0);
}

// The destination must not exist yet. Trouble with the source is recorded in the source entry, and
// trouble from creating the destination onwards in the destination entry, so a caller can tell
// which side failed.
bool LocalFileSystemHandler::Copy(FileSystemEntry& source, FileSystemEntry& destination)
{
    KavriStr from, to;
    if (!SystemPath(*this, source, from) || !SystemPath(*this, destination, to))
        return false;

    const int input = OpenRetryingInterrupts(from.c_str(), O_RDONLY, 0);
    if (input < 0)
        return Fail(source, errno);
    struct stat status;
    int error = 0;
    // Only regular files are copied. The shared lock refuses a source that a writer holds, and it
    // lasts until the input is closed.
    if (fstat(input, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    else if (flock(input, LOCK_SH | LOCK_NB) != 0)
        error = errno;
    if (error != 0)
    {
        CloseQuietly(input);
        return Fail(source, error);
    }

    // The copy gets the source's permission bits, less the umask. A source of mode 0444 works too,
    // since the mode does not limit the descriptor that creates the file.
    const int output = OpenRetryingInterrupts(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, status.st_mode & 07777);
    if (output < 0)
    {
        error = errno;
        CloseQuietly(input);
        return Fail(destination, error);
    }

    error = CopyContentsInKernel(input, output, static_cast<uint64_t>(status.st_size));
    // Keep the source's modification time, as a copy of a file does.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    // Set after the contents, because writing would change the modification time again.
    if (error == 0 && futimens(output, times) != 0)
        error = errno;
    // Closing can report a write that failed late, so its result counts, but it does not replace
    // an earlier error.
    if (close(output) != 0 && error == 0)
        error = errno;
    CloseQuietly(input);
    if (error != 0)
    {
        // The half-made copy can be removed because O_EXCL proved that this call created the file.
        unlink(to.c_str());
        return Fail(destination, error);
    }
    Succeed(source);
    return Succeed(destination);
}

bool LocalFileSystemHandler::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    KavriStr from, to;
    if (!SystemPath(*this, source, from) || !SystemPath(*this, destination, to))
        return false;
    const char* target = from.c_str();
    // rename replaces an existing file at the destination. It cannot cross file systems: EXDEV is
    // not in the retry list, so that failure comes back after one attempt.
    const int error =
        RunWithRetries([&]() { return rename(target, to.c_str()) == 0 ? 0 : errno; }, [&]() { MakeWritable(target); });
    if (error != 0)
    {
        Fail(source, error);
        return Fail(destination, error);
    }
    Succeed(source);
    return Succeed(destination);
}

// Entries are appended as they are found, a folder before its contents. A failure part way leaves
// in `listing` what was already added, so a false result does not mean an empty list.
bool LocalFileSystemHandler::Enumerate(FileSystemEntry& entry, FileEntryInfoList& listing, bool recursive,
                                       void* context, uint32_t listingFlags)
{
    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr)
        return Fail(entry, errno);

    const int folder = dirfd(directory);
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // has to be zero beforehand.
    errno = 0;
    while (struct dirent* record = readdir(directory))
    {
        const char* name = record->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat status;
        if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was listed
        const bool isLink = S_ISLNK(status.st_mode);
        bool isDirectory = S_ISDIR(status.st_mode);
        struct stat target;
        // A link to a folder is listed as a directory as well as a link. When the target is
        // missing, the link stays a non-directory.
        if (isLink && fstatat(folder, name, &target, 0) == 0)
            isDirectory = S_ISDIR(target.st_mode);

        const KavriStr childPath = JoinListedPath(entry.path, name);
        // Needed only to decide on descending; AppendFileEntryInfo gets the listing flags itself.
        const bool kept = FileEntryPassesListingFlags(name, isDirectory, IsHiddenName(name), listingFlags);
        // For a link this is the link's own time, while LastModified answers with that of its
        // target.
        AppendFileEntryInfo(listing, childPath, isDirectory, isLink, IsHiddenName(name), EngineTimeOf(status.st_mtim),
                            listingFlags);
        // Never through a link (it may lead back up the tree), nor into a dropped directory.
        if (recursive && kept && isDirectory && !isLink)
        {
            FileSystemEntry child;
            if (!BindLocal(*this, child, childPath) || !Enumerate(child, listing, true, context, listingFlags))
            {
                // This return leaves the loop early, so the directory stream is closed here;
                // otherwise each failed level would leak a descriptor.
                closedir(directory);
                return Fail(entry, child.lastError);
            }
        }
        errno = 0;
    }
    const int error = errno;
    closedir(directory);
    return error != 0 ? Fail(entry, error) : Succeed(entry);
}

bool LocalFileSystemHandler::Touch(FileSystemEntry& entry)
{
    KavriStr path;
    if (!SystemPath(*this, entry, path))
        return false;
    // Without O_CREAT a missing file is an error and is not created. A folder fails as well,
    // because it cannot be opened for writing.
    const int descriptor = OpenRetryingInterrupts(path.c_str(), O_WRONLY, 0);
    if (descriptor < 0)
        return Fail(entry, errno);
    // Null times set both the access and the write time to now. errno is read before close can
    // change it.
    const int error = futimens(descriptor, nullptr) == 0 ? 0 : errno;
    close(descriptor);
    return error != 0 ? Fail(entry, error) : Succeed(entry);
}

// --- Folders and errors --------------------------------------------------------------------

KavriStr LocalFileSystemHandler::ApplicationPath() { return ::GetApplicationPath(); }

KavriStr LocalFileSystemHandler::ApplicationFolder() { return DeleteLastPathNameComponent(ApplicationPath()); }

// This folder and the managed one are only names built from the application's location; unlike
// UserFolder, nothing is created or checked.
KavriStr LocalFileSystemHandler::DataFolder() { return AppendPathName(ApplicationFolder(), "Data"); }

KavriStr LocalFileSystemHandler::ManagedFolder() { return AppendPathName(DataFolder(), "Managed"); }

// The folder is created on demand. An empty result means that there is no base folder or that
// creation failed, and LastError is not updated in either case.
KavriStr LocalFileSystemHandler::UserFolder()
{
    const KavriStr base = LocalDataFolder();
    if (base.empty())
        return KavriStr();
    const KavriStr folder = AppendPathName(base, "Kavri");
    return MakeDirectories(folder) ? folder : KavriStr();
}

KavriStr LocalFileSystemHandler::CachesFolder()
{
    // Asking for the caches folder also creates the user folder above it.
    const KavriStr user = UserFolder();
    if (user.empty())
        return KavriStr();
    const KavriStr folder = AppendPathName(user, "Caches");
    return MakeDirectories(folder) ? folder : KavriStr();
}

KavriStr LocalFileSystemHandler::EmptyPath() { return KavriStr(); }

KavriStr LocalFileSystemHandler::LastErrorText()
{
    char buffer[256];
    // This strerror_r returns the text to use, which may be a constant string and not the buffer,
    // so the returned pointer is taken and not `buffer`.
    return KavriStr(strerror_r(t_LastError, buffer, sizeof(buffer)));
}

// The errno value last recorded on the calling thread by any entry of this handler, or 0 after a
// success. Failures on other threads do not show here.
int LocalFileSystemHandler::LastError() { return t_LastError; }

KavriStr LocalFileSystemHandler::NormalizeSlashes(const char* path)
{
    // Null gives an empty string, and the conversion works on this copy, so the caller's text is
    // unchanged.
    KavriStr text(path != nullptr ? path : "");
    ConvertBackslashesToSlashes(text.data());
    return text;
}

KavriStr LocalFileSystemHandler::LocalDataFolder() { return GetPlatformServices().GetUserDataFolder(); }

KavriStr LocalFileSystemHandler::TempFolder() { return GetPlatformServices().GetTemporaryFolder(); }
