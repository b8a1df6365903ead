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
// Every set and deletion reaches the store as it is made (outside a PlayerPrefsBatch): one
// rewrite of the key's file, written beside it, flushed and renamed into place, so a crash, a
// kill or a fatal error loses no value that was set and never the previous file. A write that
// fails stays gathered in the process and goes with the next one (or PlayerPrefsSave). The
// values are read from the store once, on the first get after a start or a reload; a damaged
// file gives the values that survive, with a warning.
//
// Company and product names are used byte for byte, whatever they are (empty ones included,
// the player settings' default); the store keeps any key name inside itself. Only DeleteAll,
// which would take a whole key, refuses names that do not make a key of the game's own (an
// empty name, or one holding "\"), with a warning.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

// h = 5381; per byte c (as a signed 8-bit number, sign-extended): h = (h * 33) ^ c, modulo 2^32.
uint32_t PlayerPrefsHashKey(const char* key, size_t length);
// key + "_h" + the decimal hash.
KavriStr PlayerPrefsValueName(const KavriStr& key);
// "Software\company\product", byte for byte.
KavriStr PlayerPrefsKeyPath(const KavriStr& companyName, const KavriStr& productName);

// False when there are no player settings; a text's setter also when its write failed.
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
// (false, with a warning) when a name is empty or holds "\", so other games' preferences are
// never touched.
bool PlayerPrefsDeleteAllRegistry();
// Writes the gathered changes; false (the changes kept for the next try) when that fails.
bool PlayerPrefsSaveRegistry();
// While one lives, sets and deletions are gathered and written together when the last one ends
// (for callers that store many values at once).
class PlayerPrefsBatch
{
public:
    PlayerPrefsBatch();
    ~PlayerPrefsBatch();
    PlayerPrefsBatch(const PlayerPrefsBatch&) = delete;
    PlayerPrefsBatch& operator=(const PlayerPrefsBatch&) = delete;
};
// Forgets the values read from the store, so the next get reads it again. Unsaved changes stay.
void PlayerPrefsReloadRegistry();
