#pragma once
// ResourceImage: the bytes of a side file of a serialized file ("resG", "res", "resS") that
// large arrays refer to in place instead of copying them. A streamed image keeps only its path
// and has no bytes. Images that come from files are built by the serialized-file layer; this
// form wraps bytes that are already in memory and stay owned by the caller.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

class ResourceImage
{
public:
    ResourceImage(void* data, size_t size, const char* path = "") : m_Data(static_cast<uint8_t*>(data)), m_Size(size), m_Path(path) {}
    virtual ~ResourceImage() {}

    uint8_t* GetData() const { return m_Data; }  // null for a streamed image
    size_t GetSize() const { return m_Size; }
    const KavriStr& GetPath() const { return m_Path; }

protected:
    ResourceImage() : m_Data(nullptr), m_Size(0) {}

    uint8_t* m_Data;
    size_t m_Size;
    KavriStr m_Path;
};
