#pragma once
// Moving a file or a folder.

// Moves (renames) "from" to "to". Fails, leaving both untouched, when the destination's folder
// (the text before its last "/" or "\"; a path with neither has none) does not exist, or when
// the destination already exists, unless it names the source itself (the same file, under a
// name that differs from the source's at most in ASCII letter case). Within one file system this
// is a rename; otherwise the source is copied and then deleted.
//
// Once the virtual file system exists it answers through FileMoveHooks, so memory and archive
// paths move too and folders cross devices; before that (and after it is gone) only the
// operating system's files move, and a folder cannot cross file systems.
bool MoveFileOrDirectory(const char* from, const char* to);

// The move among the operating system's files alone. kNeedsCopy: a folder (or anything but a
// regular file) would have to cross file systems; nothing was touched.
enum class LocalMoveResult
{
    kMoved,
    kFailed,
    kNeedsCopy
};
LocalMoveResult MoveLocalFileOrDirectory(const char* from, const char* to);

// Filled by the file system when it is created and cleared when it is destroyed.
struct FileMoveHooks
{
    bool (*moveFileOrDirectory)(const char* from, const char* to) = nullptr;
};
void SetFileMoveHooks(const FileMoveHooks& hooks);
const FileMoveHooks& GetFileMoveHooks();
