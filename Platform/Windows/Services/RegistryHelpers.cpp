/*
 * Typed reads and a string write over the registry store, with fallbacks for callers. The Get
 * functions try the current user first, then the other roots, and answer the caller's default when
 * no read succeeds. Each read goes through ReadValue, which finds values under the current-user
 * root alone, so the later roots currently add nothing. Type and size are checked before the raw
 * bytes are decoded.
 */
#include "Platform/Windows/Services/RegistryHelpers.h"

#include <algorithm>
#include <cstdlib>
#include "External/Win32/Registry.h"

namespace
{
const uint32_t kRegistryMultiString = 7; // REG_MULTI_SZ
const size_t kStringBufferSize = 2048;

bool ReadValue(RegistryRoot root, const char* subKey, const char* valueName, RegistryValue& value)
{
    // Any other root reads as a missing value, without asking the store.
    return root == kRegistryRootCurrentUser && RegistryGetValue(subKey, valueName, value);
}

// "%NAME%" references replaced by the environment's values; false when one is not set or the
// result would not fit the buffer.
bool ExpandEnvironment(const KavriStr& text, KavriStr& out)
{
    out.clear();
    for (size_t at = 0; at < text.size();)
    {
        const size_t start = text.find('%', at);
        if (start == KavriStr::npos)
        {
            out.append(text, at, KavriStr::npos);
            break;
        }
        const size_t end = text.find('%', start + 1);
        if (end == KavriStr::npos)
        {
            // A "%" without a partner is ordinary text, so the rest is copied as it stands.
            out.append(text, at, KavriStr::npos);
            break;
        }
        out.append(text, at, start - at);
        const KavriStr name = text.substr(start + 1, end - start - 1);
        // "%%" gives an empty name and fails the whole expansion, just as an unset variable does.
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value == nullptr)
            return false;
        out += value;
        at = end + 1;
    }
    // At most 2047 bytes pass, leaving room for a terminating zero.
    return out.size() < kStringBufferSize;
}
}

bool ReadRegistryDword(RegistryRoot root, const char* subKey, const char* valueName, uint32_t& out)
{
    RegistryValue value;
    if (!ReadValue(root, subKey, valueName, value) || value.data.size() != 4 ||
        (value.type != kRegistryBinary && value.type != kRegistryDword))
        return false;
    // Lowest byte first, whatever the machine's byte order: 01 02 00 00 gives 513. On failure out
    // keeps its old value.
    out = static_cast<uint32_t>(value.data[0]) | (static_cast<uint32_t>(value.data[1]) << 8) |
          (static_cast<uint32_t>(value.data[2]) << 16) | (static_cast<uint32_t>(value.data[3]) << 24);
    return true;
}

uint32_t GetRegistryDwordValue(const char* subKey, const char* valueName, uint32_t defaultValue)
{
    uint32_t value = 0;
    if (ReadRegistryDword(kRegistryRootCurrentUser, subKey, valueName, value) ||
        ReadRegistryDword(kRegistryRootLocalMachine, subKey, valueName, value))
        return value;
    return defaultValue;
}

bool ReadRegistryString(RegistryRoot root, const char* subKey, const char* valueName, KavriStr& out)
{
    RegistryValue value;
    if (!ReadValue(root, subKey, valueName, value) || value.data.empty())
        return false;
    if (value.type != kRegistryString && value.type != kRegistryExpandString && value.type != kRegistryMultiString)
        return false;
    const char* bytes = reinterpret_cast<const char*>(value.data.data());
    // The search for the zero is bounded, so data stored without one is still read correctly;
    // longer data is cut to 2047 bytes.
    const size_t size = std::min(value.data.size(), kStringBufferSize - 1);
    // A multi-string's first text ends at its first zero, as every text does.
    const KavriStr text(bytes, std::find(bytes, bytes + size, '\0'));
    if (value.type != kRegistryExpandString)
    {
        out = text;
        return true;
    }
    KavriStr expanded;
    // All or nothing: when one reference fails, the text is returned with all its "%NAME%" parts
    // unexpanded, and the read still succeeds.
    out = ExpandEnvironment(text, expanded) ? expanded : text;
    return true;
}

KavriStr GetRegistryStringValue(const char* subKey, const char* valueName, const KavriStr& defaultValue)
{
    KavriStr value;
    if (ReadRegistryString(kRegistryRootCurrentUser, subKey, valueName, value) ||
        ReadRegistryString(kRegistryRootLocalMachine, subKey, valueName, value) ||
        ReadRegistryString(kRegistryRootClassesRoot, subKey, valueName, value))
        return value;
    return defaultValue;
}

bool SetRegistryStringValue(const char* subKey, const char* valueName, const KavriStr& value)
{
    // The length is passed along, so a zero byte inside the value does not shorten it here, though
    // ReadRegistryString stops at the first one.
    return RegistrySetString(subKey, valueName, std::string(value.data(), value.size()));
}
