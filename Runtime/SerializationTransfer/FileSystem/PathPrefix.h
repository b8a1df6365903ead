#pragma once
// Prefix tests of the mounted file systems: whether a path lies under a mount's prefix.
#include <cstring>
#include "Runtime/Foundation/Containers/KavriString.h"

// Whether the path starts with the prefix's characters (null: no).
inline bool PathBeginsWith(const char* path, const KavriStr& prefix)
{
    return path != nullptr && std::strncmp(path, prefix.c_str(), prefix.size()) == 0;
}

inline bool HasPrefix(const KavriStr& text, const KavriStr& start)
{
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}
