#pragma once
// Registry readers and writer that several subsystems use, over the per-user registry store.
// Only the current user's root is backed by a store here; the machine-wide and classes roots
// hold no keys, so reads from them fail and the "else" steps of the lookups fall through.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

enum RegistryRoot
{
    kRegistryRootCurrentUser,
    kRegistryRootLocalMachine,
    kRegistryRootClassesRoot
};

// True only when exactly 4 bytes of type REG_BINARY or REG_DWORD were read.
bool ReadRegistryDword(RegistryRoot root, const char* subKey, const char* valueName, uint32_t& out);
// Current user, else local machine, else the default.
uint32_t GetRegistryDwordValue(const char* subKey, const char* valueName, uint32_t defaultValue);
// A text (REG_SZ), the first text of a REG_MULTI_SZ, or a REG_EXPAND_SZ with its "%NAME%"
// references replaced from the environment (unexpanded when a name is not set). At most 2047
// bytes are read. Other types, an empty value or a failed read give false.
bool ReadRegistryString(RegistryRoot root, const char* subKey, const char* valueName, KavriStr& out);
// Current user, else local machine, else classes root, else the default.
KavriStr GetRegistryStringValue(const char* subKey, const char* valueName, const KavriStr& defaultValue);
// Stores REG_SZ with its terminating zero under the current user. False when the key cannot be
// created or the value not written.
bool SetRegistryStringValue(const char* subKey, const char* valueName, const KavriStr& value);
