#include "Runtime/Foundation/Utility/MoveFileOrDirectory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "External/Win32/FileDescriptorIO.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"

namespace
{
FileMoveHooks s_Hooks;

bool DestinationFolderExists(const char* to)
{
    const char* lastSeparator = nullptr;
    for (const char* p = to; *p != '\0'; ++p)
    {
        if (*p == '/' || *p == '\\')
            lastSeparator = p;
    }
    if (lastSeparator == nullptr)
        return true;
    // A separator in the first place names the root folder.
    const std::string folder =
        lastSeparator == to ? std::string(1, '/') : std::string(to, static_cast<size_t>(lastSeparator - to));
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies a regular file to a destination that must not exist yet; a partial copy is removed.
bool CopyRegularFile(const char* from, const char* to, mode_t mode)
{
    int source = open(from, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    int destination = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (destination < 0)
    {
        close(source);
        return false;
    }
    bool ok = CopyDescriptorContents(source, destination) == 0;
    ok = fsync(destination) == 0 && ok;
    ok = close(destination) == 0 && ok;
    close(source);
    if (!ok)
        unlink(to);
    return ok;
}
}

LocalMoveResult MoveLocalFileOrDirectory(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || *from == '\0' || *to == '\0')
        return LocalMoveResult::kFailed;
    if (!DestinationFolderExists(to))
        return LocalMoveResult::kFailed;

    struct stat source;
    if (lstat(from, &source) != 0)
        return LocalMoveResult::kFailed;

    struct stat destination;
    if (lstat(to, &destination) == 0)
    {
        // Only a name of the source itself may stand at the destination (a change of letter
        // case on a case-insensitive file system). Any other existing file or folder is left
        // alone instead of being replaced.
        if (CompareCaseInsensitiveASCII(from, to) != 0 || source.st_dev != destination.st_dev ||
            source.st_ino != destination.st_ino)
            return LocalMoveResult::kFailed;
        return std::rename(from, to) == 0 ? LocalMoveResult::kMoved : LocalMoveResult::kFailed;
    }

    // RENAME_NOREPLACE closes the gap between the check above and the rename.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return LocalMoveResult::kMoved;
    if (errno == EINVAL || errno == ENOSYS)
    {
        // File systems without the no-replace flag: check again and rename plainly.
        if (lstat(to, &destination) == 0)
            return LocalMoveResult::kFailed;
        if (std::rename(from, to) == 0)
            return LocalMoveResult::kMoved;
    }
    if (errno != EXDEV)
        return LocalMoveResult::kFailed;

    // Across file systems: regular files are copied here; anything else is the caller's.
    if (!S_ISREG(source.st_mode))
        return LocalMoveResult::kNeedsCopy;
    if (!CopyRegularFile(from, to, source.st_mode))
        return LocalMoveResult::kFailed;
    if (unlink(from) != 0)
    {
        // The source cannot go: undo the copy so that both paths stay as they were.
        unlink(to);
        return LocalMoveResult::kFailed;
    }
    return LocalMoveResult::kMoved;
}

void SetFileMoveHooks(const FileMoveHooks& hooks) { s_Hooks = hooks; }

const FileMoveHooks& GetFileMoveHooks() { return s_Hooks; }

bool MoveFileOrDirectory(const char* from, const char* to)
{
    if (s_Hooks.moveFileOrDirectory != nullptr)
        return s_Hooks.moveFileOrDirectory(from, to);
    return MoveLocalFileOrDirectory(from, to) == LocalMoveResult::kMoved;
}
