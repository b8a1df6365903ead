/*
 * Puts the file system's functions into the foundation's folder and file-moving hooks, and takes
 * them out again. Installing first copies the two folder names into static buffers, then saves
 * each hook table and overrides some of its entries. Removal compares entry by entry and restores
 * only those that still hold the function set here. s_Installed pairs the two calls, so repeating
 * either one does nothing.
 */
#include "Runtime/Serialization/FileSystem/UserFolderAnswers.h"

#include <cstring>
#include "Runtime/Foundation/Utility/MoveFileOrDirectory.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Serialization/FileSystem/FileOperations.h"
#include "Runtime/Serialization/FileSystem/FileSystem.h"
#include "Runtime/Serialization/FileSystem/LocalFileSystemHandler.h"

namespace
{
// Plain buffers rather than engine strings: they outlive the memory manager at exit.
char s_LocalDataFolder[kFileSystemPathBufferSize];
char s_TempFolder[kFileSystemPathBufferSize];
UserFolderHooks s_Replaced;
FileMoveHooks s_ReplacedMove;
bool s_Installed = false;

void Remember(char (&buffer)[kFileSystemPathBufferSize], const KavriStr& folder)
{
    // A folder too long for a path is as good as none.
    const size_t length = folder.size() <= kFileSystemMaxPathLength ? folder.size() : 0;
    std::memcpy(buffer, folder.data(), length);
    buffer[length] = '\0';
}

KavriStr AnswerLocalDataFolder()
{
    return KavriStr(s_LocalDataFolder);
}

KavriStr AnswerTempFolder()
{
    return KavriStr(s_TempFolder);
}

bool AnswerIsDirectoryCreated(const KavriStr& path)
{
    return IsDirectoryCreated(path);
}

bool AnswerCreateDirectoryAndParents(const KavriStr& path)
{
    return CreateDirectoryAndParents(path);
}

// A template because the hooks differ in signature; all three arguments must have the same
// function pointer type.
template<class Hook>
void Restore(Hook& current, Hook ours, Hook replaced)
{
    if (current == ours)
        current = replaced;
}
}

void InstallUserFolderAnswers()
{
    // Without a file system nothing is marked as installed, so a later call can still succeed.
    if (s_Installed || !IsFileSystemCreated())
        return;
    LocalFileSystemHandler& local = GetFileSystem().GetLocal();
    Remember(s_LocalDataFolder, local.LocalDataFolder());
    Remember(s_TempFolder, local.TempFolder());

    UserFolderHooks hooks = GetUserFolderHooks();
    // Saved before the overrides below; a later copy would hold these answers themselves, and
    // removal would restore nothing.
    s_Replaced = hooks;
    hooks.getUserLocalLowFolder = AnswerLocalDataFolder;
    hooks.getUserTempFolder = AnswerTempFolder;
    hooks.isDirectoryCreated = AnswerIsDirectoryCreated;
    hooks.createDirectoryAndParents = AnswerCreateDirectoryAndParents;
    SetUserFolderHooks(hooks);

    FileMoveHooks moveHooks = GetFileMoveHooks();
    s_ReplacedMove = moveHooks;
    moveHooks.moveFileOrDirectory = MoveFileOrDirectoryThroughFileSystem;
    SetFileMoveHooks(moveHooks);
    s_Installed = true;
}

void RemoveUserFolderAnswers()
{
    if (!s_Installed)
        return;
    // Starts from the current table rather than from s_Replaced, so that entries others have
    // changed since the installation are kept.
    UserFolderHooks hooks = GetUserFolderHooks();
    Restore(hooks.getUserLocalLowFolder, &AnswerLocalDataFolder, s_Replaced.getUserLocalLowFolder);
    Restore(hooks.getUserTempFolder, &AnswerTempFolder, s_Replaced.getUserTempFolder);
    Restore(hooks.isDirectoryCreated, &AnswerIsDirectoryCreated, s_Replaced.isDirectoryCreated);
    Restore(hooks.createDirectoryAndParents, &AnswerCreateDirectoryAndParents, s_Replaced.createDirectoryAndParents);
    SetUserFolderHooks(hooks);

    FileMoveHooks moveHooks = GetFileMoveHooks();
    Restore(moveHooks.moveFileOrDirectory, &MoveFileOrDirectoryThroughFileSystem, s_ReplacedMove.moveFileOrDirectory);
    SetFileMoveHooks(moveHooks);
    s_Installed = false;
}
