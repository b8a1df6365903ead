#pragma once
// The two forms in which serialized files store type trees.
//
// Flat form (file versions 10 and 12 or later): node count (signed 32), string buffer size
// (signed 32), the nodes as 24-byte TypeNode records, then the string buffer.
//
// Nested form (every other version): each node, root first, as type name and field name
// (NUL-terminated), byteSize, [version 2: a skipped 32-bit value], index [not in version 3],
// isArray (32, low byte counts), version (32, low 16 bits count), meta flags [not in
// version 3], child count, then each child the same way.
//
// In a byte-swapped file every multi-byte value is stored in the other byte order.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"

class TypeTree;

enum
{
    kTypeTreeMaxNestingDepth = 50, // deeper nested-form trees are refused
    kTypeTreeMaxChildCount = 5000  // nested-form nodes with more children are refused
};

// Whether a file version stores its trees in the flat form.
inline bool IsFlatTypeTreeFormat(int fileVersion) { return fileVersion == 10 || fileVersion >= 12; }

// Reads one tree stored at `position`, which must not pass `end` (the end of the metadata).
// On success replaces the tree's contents, advances `position` past the tree and returns true.
// Stored data is untrusted: every count, size, depth and name offset is checked against what
// remains before it is used or allocated for, and a malformed tree fails the read with an
// error in the log; the tree is then left as a new tree and `position` is not advanced.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& position, const uint8_t* end, int fileVersion, bool swapEndian);

// Appends the tree in the stored form of the file version (the files the player reads are
// written by tools; tests use this to make them).
void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& output, int fileVersion, bool swapEndian);
