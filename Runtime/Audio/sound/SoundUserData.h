#pragma once
// What the engine keeps as the kit's user data on sounds and channels, and the reference-counted
// block behind sound and channel handles.
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Memory/MemoryLabels.h"

// {type tag, object, type name}: kit callbacks accept it only when the tag, the CRC-32 of the
// expected type's name, matches.
struct SoundUserDataGeneric
{
    uint32_t m_TypeTag;
    void* m_Object;
    const char* m_TypeName;

    static uint32_t TagOf(const char* typeName);
    static SoundUserDataGeneric Make(const char* typeName, void* object)
    {
        return SoundUserDataGeneric{TagOf(typeName), object, typeName};
    }
    // The object when the user data has the expected type's tag, else null.
    static void* Get(void* userData, const char* expectedTypeName);
};

// The control block of a handle: the referenced object clears `object` when it dies; the block is
// freed when the last reference goes.
struct SharedReference
{
    std::atomic<int> count;
    MemLabelId label;
    void* object;

    static SharedReference* Create(void* object, MemLabelId label);
    void AddReference() { count.fetch_add(1); }
    // Drops one reference; frees the block at zero.
    void Release();
};
