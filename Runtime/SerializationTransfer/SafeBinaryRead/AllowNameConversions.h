#pragma once
// Allowed field-name changes: for a (type name, current field name) pair, the older field names
// under which SafeBinaryRead also finds the field in a stored tree. Keys compare as strings.
//
// The global table is created at start-up and holds the changes the classes register; a reader
// may add a table of its own (SafeBinaryRead::SetAllowNameConversions). A table that owns its
// names copies every old name it stores (label kMemSerialization); one that does not keeps the
// pointers, which must then outlive it. Type and new names are always kept as pointers.
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include "Runtime/Foundation/Containers/stl_allocator.h"

class AllowNameConversions
{
public:
    struct TextLess
    {
        bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
    };
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            const int type = strcmp(a.first, b.first);
            return type != 0 ? type < 0 : strcmp(a.second, b.second) < 0;
        }
    };
    typedef std::set<const char*, TextLess, stl_allocator<const char*, kMemSerializationId>> OldNames;
    typedef std::pair<const char*, const char*> Key; // (type name, current field name)
    typedef std::map<Key, OldNames, KeyLess, stl_allocator<std::pair<const Key, OldNames>, kMemSerializationId>> Map;

    explicit AllowNameConversions(bool ownsNames) : m_OwnsNames(ownsNames) {}
    ~AllowNameConversions();
    AllowNameConversions(const AllowNameConversions&) = delete;
    AllowNameConversions& operator=(const AllowNameConversions&) = delete;

    // Accepts oldName for the field newName of typeName.
    void Add(const char* typeName, const char* oldName, const char* newName);
    // The accepted old names of a field, or null.
    const OldNames* Find(const char* typeName, const char* newName) const;
    // Whether oldName is accepted for the field newName of typeName.
    bool IsAllowed(const char* typeName, const char* newName, const char* oldName) const;
    void Clear();
    bool OwnsNames() const { return m_OwnsNames; }

private:
    Map m_Conversions;
    bool m_OwnsNames;
};

// Registration into a given table, and into the global one.
void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName,
                                 const char* newName);
void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);

// The global table (created on first use when nothing ran the start-up registry).
AllowNameConversions& GetAllowNameConversions();
