#pragma once
// Player preferences: small named values (integers, floats, texts) a game keeps between runs,
// in the per-user registry store under "Software\<company>\<product>", with the company and
// product names of the player settings.
//
// Each preference K is the value named K + "_h" + the decimal unsigned 32-bit hash below; reads
// fall back to a value named K itself (the older naming), writes use the hashed name only.
// Encodings: an integer is REG_DWORD with 4 bytes (little-endian); a float is REG_DWORD with 8
// bytes, the value widened to a double; a text is REG_BINARY, its UTF-8 bytes and one zero.
// A value of any other type or size reads as the caller's default.
//
// Changes are gathered in the process and reach the store together on PlayerPrefsSave (and at
// shutdown): one rewrite of the key's file, written beside it, flushed and renamed into place,
// so a crash never loses the previous file. The values are read from the store once, on the
// first get after a start, a save or a reload; a damaged file gives the values that survive,
// with a warning.
//
// Company and product names come from the game's data and become parts of a path: an empty
// name, ".", "..", or a name holding "/" or "\" is refused and every call fails (gets answer
// their default).
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

// h = 5381; per byte c (as a signed 8-bit number, sign-extended): h = (h * 33) ^ c, modulo 2^32.
uint32_t PlayerPrefsHashKey(const char* key, size_t length);
// key + "_h" + the decimal hash.
KavriStr PlayerPrefsValueName(const KavriStr& key);
// "Software\company\product"; empty when either name is refused.
KavriStr PlayerPrefsKeyPath(const KavriStr& companyName, const KavriStr& productName);

// False when the names are refused or there are no player settings.
bool PlayerPrefsSetIntRegistry(const KavriStr& key, int value);
bool PlayerPrefsSetFloatRegistry(const KavriStr& key, float value);
bool PlayerPrefsSetStringRegistry(const KavriStr& key, const KavriStr& value);
int PlayerPrefsGetIntRegistry(const KavriStr& key, int defaultValue);
float PlayerPrefsGetFloatRegistry(const KavriStr& key, float defaultValue);
KavriStr PlayerPrefsGetStringRegistry(const KavriStr& key, const KavriStr& defaultValue);
// A value of any type under the hashed or the plain name.
bool PlayerPrefsHasKeyRegistry(const KavriStr& key);
// Deletes the values under the hashed and the plain name; missing values are no error.
bool PlayerPrefsDeleteKeyRegistry(const KavriStr& key);
// Deletes the product's key with everything in it, and drops unsaved changes. Does nothing
// (false) when a name is refused, so other games' preferences are never touched.
bool PlayerPrefsDeleteAllRegistry();
// Writes the gathered changes; false (the changes kept for the next try) when that fails.
bool PlayerPrefsSaveRegistry();
// Forgets the values read from the store, so the next get reads it again. Unsaved changes stay.
void PlayerPrefsReloadRegistry();
