/*
 * Keeps, for each pair of type name and current field name, the set of older names a stored field
 * may have. Adding and clearing both bump the tables generation, which invalidates recorded read
 * plans. Whether the table owns its names decides if old names are copied on entry and freed on
 * clearing.
 */
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"

#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlan.h"

namespace
{
char* CopyName(const char* name)
{
    // The extra byte is the terminator: "abc" takes 4 bytes.
    const size_t length = strlen(name) + 1;
    char* copy = static_cast<char*>(KAVRI_MALLOC(kMemSerialization, length));
    memcpy(copy, name, length);
    return copy;
}
} // namespace

AllowNameConversions::~AllowNameConversions() { Clear(); }

void AllowNameConversions::Add(const char* typeName, const char* oldName, const char* newName)
{
    // Read plans recorded under the old content no longer hold.
    BumpSafeBinaryReadTablesGeneration();
    // Creates an empty set the first time a field is named; later old names join the same set.
    OldNames& names = m_Conversions[Key(typeName, newName)];
    if (!m_OwnsNames)
    {
        names.insert(oldName);
        return;
    }
    char* copy = CopyName(oldName);
    // The set refuses text it already holds, and the unused copy must then be freed here or it
    // would leak.
    if (!names.insert(copy).second)
        KAVRI_FREE(kMemSerialization, copy);
}

const AllowNameConversions::OldNames* AllowNameConversions::Find(const char* typeName, const char* newName) const
{
    Map::const_iterator found = m_Conversions.find(Key(typeName, newName));
    return found != m_Conversions.end() ? &found->second : nullptr;
}

bool AllowNameConversions::IsAllowed(const char* typeName, const char* newName, const char* oldName) const
{
    if (m_Conversions.empty())
        return false;
    const OldNames* names = Find(typeName, newName);
    return names != nullptr && names->count(oldName) != 0;
}

void AllowNameConversions::Clear()
{
    BumpSafeBinaryReadTablesGeneration();
    // Only old names are freed, because the key strings are never copied.
    if (m_OwnsNames)
        for (const auto& entry : m_Conversions)
            for (const char* name : entry.second)
                KAVRI_FREE(kMemSerialization, const_cast<char*>(name));
    m_Conversions.clear();
}

void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName,
                                 const char* newName)
{
    table.Add(typeName, oldName, newName);
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    GetAllowNameConversions().Add(typeName, oldName, newName);
}
