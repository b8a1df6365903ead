#pragma once
// Where the download cache lives and how its folders are named. The cache root is per user
// ($XDG_CACHE_HOME, else $HOME/.cache, joined with "Kavri/<edition>/Cache"); each game has a
// folder under it named after its company and product, and each cached download an entry folder
// under that, named by the SHA-1 of the URL's last component and its version hash.
//
// Invariants:
// - A game folder name and an entry name are one plain path component: sanitizing leaves only
//   letters, digits, blanks and "_", and an entry name is 40 hexadecimal digits, so neither a
//   URL nor a company or product name can choose a path outside the cache root.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"

// The per-user folder the cache root lives in: $XDG_CACHE_HOME, else $HOME/.cache (only absolute
// values count); empty when neither is set. Looked up at every call, so a changed environment
// counts at once.
KavriStr GetCacheBaseFolder();
// The base folder joined with "Kavri", the edition folder and "Cache": the edition folder is
// "GamePlayer" when that exists, else "Game Player" when that exists, else "GamePlayer". Empty
// without a base folder.
KavriStr GetCacheRoot();
// The cache root joined with a relative path (the root itself for an empty one). With `create`
// the folder and its parents are made, and the result is empty when that fails. Empty without a
// cache root.
KavriStr GetCachePath(const KavriStr& relative, bool create);

// The game's cache folder name from its company and product names, each sanitized and joined by
// "_". The standard form replaces every character but ASCII letters, digits and white space by
// "_"; the legacy form (`legacy`) replaces the character after each such one instead.
KavriStr MakeCacheFolderName(const KavriStr& company, const KavriStr& product, bool legacy);
// The current game's folder name (from its player settings): the legacy form when a folder of
// that name exists under the cache root, else the standard form.
KavriStr GetCacheFolderName();
// True when the text is a name the cache may join to one of its folders: not empty, not "." or
// "..", "Temp", "__lock" or "__info", and without "/", "\" or NUL.
bool IsPlainCacheFolderName(const KavriStr& name);

// Deletes the named game folder under the cache root (the root itself for an empty name). The name
// must be one plain path component naming an existing folder; a folder with something locked in
// it is kept. True when it was deleted.
bool DeleteCacheFolder(const KavriStr& name);

// The entry name of a URL and version: the SHA-1 (GenerateHash) of the URL's last path
// component, cut at its first "?", followed by the hash's 32 digits when the hash is not zero.
KavriStr GetCacheEntryName(const KavriStr& url, const Hash128& hash);
// The SHA-1 of the bytes as 40 lower-case hexadecimal digits.
KavriStr GenerateHash(const uint8_t* bytes, size_t length);
