#pragma once
// Moving a file or a folder.

// Moves (renames) "from" to "to". Fails, leaving both untouched, when the destination's folder
// (the text before its last "/" or "\"; a path with neither has none) does not exist, or when
// the destination already exists, unless it names the source itself (the same file, under a
// name that differs from the source's at most in ASCII letter case). Within one file system this is a rename;
// across file systems a regular file is copied and the source then deleted.
bool MoveFileOrDirectory(const char* from, const char* to);
