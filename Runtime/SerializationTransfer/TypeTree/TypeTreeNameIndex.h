#pragma once
// The index behind a type tree's name interning: the names of the tree's own string buffer by
// hash, each standing for the offset of its first occurrence, so that interning a name is one
// look-up instead of a walk over every name stored before it.
//
// The index covers the buffer's names up to IndexedBytes; names appended after that (by the
// tree, or written into the buffer wholesale) are taken in on the next Find. A buffer shorter
// than what was indexed is indexed anew; one replaced by another of at least the same length
// must be followed by Clear. Slots hold offset + 1 (0 is an empty slot), open addressing with
// linear probing, never more than half full.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"

class TypeTreeNameIndex
{
public:
    enum : uint32_t
    {
        kNotFound = 0xFFFFFFFFu
    };

    explicit TypeTreeNameIndex(MemLabelId label);

    // Forgets every name.
    void Clear();

    // The offset of the first NUL-terminated name in the buffer equal to the length bytes of
    // the text, or kNotFound.
    uint32_t Find(const dynamic_array<char>& buffer, const char* text, size_t length);

    size_t IndexedBytes() const { return m_IndexedBytes; }

private:
    // Takes in the names between IndexedBytes and the buffer's last NUL.
    void CatchUp(const dynamic_array<char>& buffer);
    // The slot holding an equal name, else the empty slot where it would go.
    uint32_t& SlotFor(const dynamic_array<char>& buffer, const char* text, size_t length);
    void Grow(const dynamic_array<char>& buffer);

    dynamic_array<uint32_t> m_Slots;
    size_t m_Count;
    size_t m_IndexedBytes;
};
