/*
 * Swaps the current file-move hook for one that goes through the virtual file system, and puts the
 * earlier one back on removal. A flag turns a repeated install or removal into a no-op.
 */
#include "Runtime/SerializationTransfer/FileSystem/MoveThroughFileSystem.h"

#include "Runtime/Foundation/Utility/MoveFileOrDirectory.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

namespace
{
FileMoveHooks s_ReplacedMove;
bool s_Installed = false;
} // namespace

void InstallMoveThroughFileSystem()
{
    if (s_Installed)
        return;
    FileMoveHooks moveHooks = GetFileMoveHooks();
    // Kept before the field changes, since removal needs the function that was there first.
    s_ReplacedMove = moveHooks;
    moveHooks.moveFileOrDirectory = MoveFileOrDirectoryThroughFileSystem;
    SetFileMoveHooks(moveHooks);
    s_Installed = true;
}

void RemoveMoveThroughFileSystem()
{
    if (!s_Installed)
        return;
    FileMoveHooks moveHooks = GetFileMoveHooks();
    // Someone else's hook installed since stays.
    if (moveHooks.moveFileOrDirectory == &MoveFileOrDirectoryThroughFileSystem)
        moveHooks.moveFileOrDirectory = s_ReplacedMove.moveFileOrDirectory;
    SetFileMoveHooks(moveHooks);
    s_Installed = false;
}
