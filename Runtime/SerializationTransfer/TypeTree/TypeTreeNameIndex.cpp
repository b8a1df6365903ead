/*
 * Finds names in a string buffer through a hash table that fills itself lazily: Find first indexes
 * what was appended since the last call, then probes for the text. Look-up, insertion and growth
 * share SlotFor, which returns either the match or the empty slot to fill. Slots hold positions
 * and not text, so calls between two Clears must pass the same buffer.
 */
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeNameIndex.h"

#include <cstring>
#include "Runtime/SerializationTransfer/CommonString.h"

namespace
{
// Room for the names of most classes without growing.
const size_t kFirstSlotCount = 128;
}

TypeTreeNameIndex::TypeTreeNameIndex(MemLabelId label) : m_Slots(label), m_Count(0), m_IndexedBytes(0) {}

void TypeTreeNameIndex::Clear()
{
    m_Slots.clear();
    m_Count = 0;
    m_IndexedBytes = 0;
}

uint32_t TypeTreeNameIndex::Find(const dynamic_array<char>& buffer, const char* text, size_t length)
{
    CatchUp(buffer);
    if (m_Slots.empty())
        return kNotFound;
    const uint32_t slot = SlotFor(buffer, text, length);
    return slot != 0 ? slot - 1 : uint32_t(kNotFound);
}

void TypeTreeNameIndex::CatchUp(const dynamic_array<char>& buffer)
{
    if (m_IndexedBytes > buffer.size())
        Clear();
    const char* begin = buffer.data();
    const size_t size = buffer.size();
    while (m_IndexedBytes < size)
    {
        const char* name = begin + m_IndexedBytes;
        const char* nul = static_cast<const char*>(memchr(name, '\0', size - m_IndexedBytes));
        if (nul == nullptr)
            return; // an unterminated tail holds no name
        // Growing before the insertion keeps empty slots in the table, and these end the probe
        // loop in SlotFor. With 128 slots and 64 names held, 65 * 2 > 128 doubles it.
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow(buffer);
        uint32_t& slot = SlotFor(buffer, name, size_t(nul - name));
        if (slot == 0)
        {
            // Only a name's first occurrence is kept.
            slot = uint32_t(m_IndexedBytes) + 1;
            ++m_Count;
        }
        m_IndexedBytes = size_t(nul - begin) + 1;
    }
}

uint32_t& TypeTreeNameIndex::SlotFor(const dynamic_array<char>& buffer, const char* text, size_t length)
{
    // The mask acts as a modulo only because the slot count is a power of two; the table must not
    // be empty.
    const size_t mask = m_Slots.size() - 1;
    for (size_t at = CommonString::HashText(text, length) & mask;; at = (at + 1) & mask)
    {
        uint32_t& slot = m_Slots[at];
        if (slot == 0)
            return slot;
        const char* name = buffer.data() + (slot - 1);
        // The stored name may be the shorter one: compared up to its NUL.
        if (strncmp(name, text, length) == 0 && name[length] == '\0')
            return slot;
    }
}

void TypeTreeNameIndex::Grow(const dynamic_array<char>& buffer)
{
    dynamic_array<uint32_t> old(m_Slots.get_memory_label());
    old.swap(m_Slots);
    m_Slots.resize(old.empty() ? size_t(kFirstSlotCount) : old.size() * 2, 0u);
    for (uint32_t entry : old)
    {
        if (entry == 0)
            continue;
        const char* name = buffer.data() + (entry - 1);
        // The entries are distinct names, so each probe ends at an empty slot.
        SlotFor(buffer, name, strlen(name)) = entry;
    }
}
