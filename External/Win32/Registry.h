#pragma once
// The per-user registry: a typed key/value store in place of the Windows registry's current-user
// hive. Each key is a folder under $XDG_CONFIG_HOME/kavri/ (default ~/.config/kavri/) and keeps
// its values in one file inside it, which is always replaced whole (written to a temporary
// file and renamed into place), so a crash leaves either the old or the new values.
//
// Key paths use "\" between components, as in "Software\\Kavri\\KavriStandalone". Components
// and value names match without regard to ASCII letter case, as the Windows registry's do.
// Any component is a key's name, never a place in the file system: an empty component, "." or
// "..", or one holding "/" is a key like any other, kept in a folder of an escaped name inside
// its parent's, so no key path reaches outside the store. Only an empty key path is refused.
//
// Value types keep the Windows numbers so stored data reads the same everywhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum RegistryValueType : uint32_t
{
    kRegistryNone = 0,
    kRegistryString = 1,       // REG_SZ: text with its terminating zero byte
    kRegistryExpandString = 2, // REG_EXPAND_SZ
    kRegistryBinary = 3,       // REG_BINARY
    kRegistryDword = 4         // REG_DWORD: 4 bytes, little-endian
};

struct RegistryValue
{
    uint32_t type = kRegistryNone; // any 32-bit type number is stored as given
    std::vector<uint8_t> data;
};

struct RegistryNamedValue
{
    std::string name;
    RegistryValue value;
};

// One change of RegistryApplyChanges: the value is stored, or (remove) deleted.
struct RegistryChange
{
    std::string name;
    bool remove = false;
    RegistryValue value;
};

// The folder that holds the store: $XDG_CONFIG_HOME/kavri when that variable holds an absolute
// path, else $HOME/.config/kavri. Read from the environment on every call.
std::string RegistryRootFolder();

// Whether the key path is acceptable (see above).
bool IsValidRegistryKeyPath(const char* keyPath);

// Creates the key and any missing parents; true when it exists afterwards.
bool RegistryCreateKey(const char* keyPath);
bool RegistryKeyExists(const char* keyPath);
// Deletes the key with its values and every key below it; false when it does not exist or
// cannot be removed.
bool RegistryDeleteKey(const char* keyPath);

// Stores a value, creating the key as needed; replaces a value of the same name.
bool RegistrySetValue(const char* keyPath, const char* valueName, uint32_t type, const void* data, size_t size);
// False when the key or the value does not exist (or the key's file cannot be read).
bool RegistryGetValue(const char* keyPath, const char* valueName, RegistryValue& value);
// True when the value existed and is gone.
bool RegistryDeleteValue(const char* keyPath, const char* valueName);
// The names of the key's values, in stored order; empty when the key does not exist.
std::vector<std::string> RegistryGetValueNames(const char* keyPath);

// Text values: stored as kRegistryString with a terminating zero byte. Reading accepts
// kRegistryString and kRegistryExpandString and gives the bytes before the first zero.
bool RegistrySetString(const char* keyPath, const char* valueName, const std::string& text);
bool RegistryGetString(const char* keyPath, const char* valueName, std::string& text);

// Every value of the key, in stored order. A damaged values file gives the values that could be
// recovered and sets `damaged` (which may be null); false when the key does not exist or its
// file cannot be read.
bool RegistryReadKey(const char* keyPath, std::vector<RegistryNamedValue>& values, bool* damaged);
// What reading a values file cost: the positions tried as a value's start and the bytes run
// through the checksum. Both stay linear in the file's size, however it is damaged.
struct RegistryParseStats
{
    uint64_t candidates = 0;
    uint64_t bytesChecksummed = 0;
};
// The values held in the bytes of a values file, as RegistryReadKey reads them.
void RegistryParseValuesFile(const std::string& contents, std::vector<RegistryNamedValue>& values, bool& damaged,
                             RegistryParseStats* stats = nullptr);

// Applies the changes in order in one rewrite of the key's file (created with the key as
// needed), under the key's lock: many changes cost one write, flush and rename.
bool RegistryApplyChanges(const char* keyPath, const std::vector<RegistryChange>& changes);
