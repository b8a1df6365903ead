#pragma once
// Path-level file functions: each binds a temporary entry to the path, so the same call works
// for local, memory and archive paths. They hold no lock of their own.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include "Runtime/Foundation/Containers/KavriString.h"

typedef std::set<KavriStr, std::less<KavriStr>, stl_allocator<KavriStr, kMemStringId>> FolderContents;

bool IsAbsoluteFilePath(std::string_view path);
KavriStr PathToAbsolute(std::string_view path);

// The absolute form of the path exists and is not a directory.
bool IsFileCreated(std::string_view path);
// The absolute form of the path is an existing directory.
bool IsDirectoryCreated(std::string_view path);
// 0 when the handler cannot tell.
uint64_t GetFileLength(std::string_view path);
bool IsFileLocked(std::string_view path);
bool SetFileFlags(std::string_view path, uint32_t mask, uint32_t flags);
// Recursive.
bool DeleteFileOrDirectory(std::string_view path);

// False for an existing file, true for an existing directory; otherwise creates the directory
// (its parent must exist) and on failure prints "CreateDirectory '<path>' failed: <reason>" to
// the console.
bool CreateDirectoryAtPath(std::string_view path);
// Creates the directory and its missing parents, top down. False when a file stands in the way
// or a level cannot be made.
bool CreateDirectoryAndParents(std::string_view path);

// MoveFileOrDirectory's rules (MoveFileOrDirectory.h) through the file system's handlers:
// memory and archive paths move, a move within one handler is its rename, and anything else
// (another handler, a folder crossing devices) is copied and then deleted. When the source
// cannot be deleted after a complete copy, a copied file is removed again; a copied folder is
// kept, since part of the source may be gone.
bool MoveFileOrDirectoryThroughFileSystem(const char* from, const char* to);

// Inserts the path of every entry of the directory (not recursive) into the set. False, with
// the set as it was, when the directory cannot be listed.
bool GetFolderContents(std::string_view path, FolderContents& contents);

// The whole file. False, with the string untouched, when the file cannot be opened; false and
// an empty string when fewer bytes than the file's size could be read.
bool ReadStringFromFile(KavriStr& output, std::string_view path);
// Reads exactly `size` bytes at `position`. False when the file cannot be opened or fewer
// bytes are there.
bool ReadFromFile(std::string_view path, void* buffer, uint64_t position, size_t size);
// Creates or empties the file and writes the bytes; true when all were written.
bool WriteBytesToFile(const void* data, size_t size, std::string_view path);

// The file system's current directory (FileSystem::SetCurrentDirectory).
void SetCurrentDirectoryPath(std::string_view path);
void ClearCurrentDirectory();
