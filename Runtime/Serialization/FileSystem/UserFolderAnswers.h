#pragma once
// The file system's answers to the foundation's per-user folder questions (UserFolderHooks in
// PathNameUtility.h): the per-user data folder and the temporary folder (read once, when the
// answers are installed), and directory tests and creation through the virtual file system.
// The player's own answers (data folder, company and product names) are left as they are.
// Moving files and folders (FileMoveHooks in MoveFileOrDirectory.h) goes through the virtual
// file system too.
//
// CreateFileSystem installs them and DestroyFileSystem withdraws them.

void InstallUserFolderAnswers();
// Restores the hooks this layer replaced, unless someone has changed them since.
void RemoveUserFolderAnswers();
