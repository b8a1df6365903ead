#pragma once
// Moving files and folders (FileMoveHooks in MoveFileOrDirectory.h) goes through the virtual
// file system while it exists: CreateFileSystem installs the move and DestroyFileSystem
// withdraws it.

void InstallMoveThroughFileSystem();
// Restores the hook this layer replaced, unless someone has changed it since.
void RemoveMoveThroughFileSystem();
