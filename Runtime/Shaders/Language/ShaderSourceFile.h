#pragma once
// Reading a shader file from disk. A line whose first text is `#include "name"` (or, inside a
// program's quoted text, `#include \"name\"`) is replaced by the named file's text (read the same way), so that the
// variants of a program can share one body: each variant defines its keywords' macros and includes the body. Names are
// relative to the including file's folder; absolute names and ".." parts are refused, as are includes deeper than eight
// files (a file that includes itself). The game builder stores the expanded text, so the player
// never sees an include.
#include <string>

// The file's text with its includes expanded; false with a message naming the file (and the
// including file and line for a fault in an include).
bool ReadShaderSourceFile(const std::string& path, std::string& text, std::string& error);
