#pragma once
// Path names: engine strings with "/" as the separator. These functions take paths apart and
// put them together without touching the disk; they keep no state and take no locks. Where a
// function looks for the last "/" or ".", it is the last occurrence in the whole text.
#include <cstddef>
#include <string_view>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

typedef std::vector<KavriStr, stl_allocator<KavriStr, kMemStringId>> PathComponents;

// a and b joined by exactly one "/"; b when a is empty, a when b is empty.
KavriStr AppendPathName(std::string_view a, std::string_view b);
// The same with "\" as the separator.
KavriStr AppendPathNameWithBackslash(std::string_view a, std::string_view b);
// path + "." + extension; the path alone when the extension is empty.
KavriStr AppendPathNameExtension(std::string_view path, std::string_view extension);

// The text after the last "." when no "/" follows it; else empty.
KavriStr GetPathNameExtension(std::string_view path);
// The path up to the last "."; the whole path when there is no "." or a "/" follows it.
KavriStr DeletePathNameExtension(std::string_view path);

// The text after the last "/"; the whole path when there is none.
KavriStr GetLastPathNameComponent(std::string_view path);
// Pointer into `text` after the last "/" among its first `length` characters, or `text`.
const char* GetLastPathNameComponent(const char* text, size_t length);
// The text before the last "/" (a trailing "/" is dropped); empty when there is no "/".
KavriStr DeleteLastPathNameComponent(std::string_view path);

// Drops a single leading "/" (not a "//" prefix, not a lone "/").
KavriStr StripLeadingSlash(std::string_view path);

// In place: every "/" becomes "\".
void ConvertSlashesToBackslashes(KavriStr& path);
// In place on a zero-terminated text: every "\" becomes "/". A null pointer is ignored.
void ConvertBackslashesToSlashes(char* text);

// The non-empty parts of text[0, length) between separators, in order.
PathComponents SplitString(const char* text, size_t length, char separator);

// A pointer into `path`: when anchored, after the prefix if the path begins with it; when not
// anchored, after the prefix's first occurrence anywhere; otherwise the path's start. Every "/"
// and "\" that follows is skipped in every case.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored);

// True when the path lies in the folder or is the folder itself: the path begins with the
// folder (ASCII letters compared without case) and the match ends at a component boundary.
// An empty folder contains every path.
bool IsPathUnderFolder(std::string_view path, std::string_view folder);

// Folder names from free text (company and product names). Letters, digits and white space
// stay; every other character (every byte from 0x80 up too) is "bad".
// Each bad character becomes "_".
KavriStr MakeFolderNameSafe(std::string_view name);
// The rule of earlier versions, kept so that folders they created are still found: each bad
// character other than the last character makes the character after it "_"; the bad character
// itself stays.
KavriStr MakeFolderNameSafeLegacy(std::string_view name);
