#pragma once
// An object of a registered file, as the persistent manager and its remapper name it: the
// global file index (-1 = no file) and the object's identifier inside that file. Ordered by
// file, then by local identifier (signed).
#include <cstdint>

struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = -1;
    int64_t localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int32_t fileIndex, int64_t localIdentifier)
        : serializedFileIndex(fileIndex), localIdentifierInFile(localIdentifier)
    {
    }

    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.localIdentifierInFile < b.localIdentifierInFile;
    }
    friend bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
    }
};
