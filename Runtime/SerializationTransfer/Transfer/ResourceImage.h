#pragma once
// ResourceImage: the bytes of a side file of a serialized file ("resG", "res", "resS") that
// large arrays refer to in place instead of copying them. A streamed image keeps only its path
// and has no bytes (its data is read on demand by whoever streams it).
//
// Two forms: an image read from a file (the bytes are owned and freed with the image), and an
// image that wraps bytes already in memory, which stay owned by the caller.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "Runtime/Foundation/Containers/KavriString.h"

class ResourceImage
{
public:
    // Wraps bytes owned by the caller.
    ResourceImage(void* data, size_t size, const char* path = "")
        : m_Data(static_cast<uint8_t*>(data)), m_Size(size), m_Path(path), m_OwnsData(false)
    {
    }
    // The side file at path: streamed, only the path is kept; otherwise the whole file is read
    // into memory (kMemResource, 16-byte aligned). A file that cannot be read leaves the image
    // without data (IsLoaded false).
    ResourceImage(std::string_view path, bool streamed);
    virtual ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    uint8_t* GetData() const { return m_Data; } // null for a streamed image
    size_t GetSize() const { return m_Size; }
    const KavriStr& GetPath() const { return m_Path; }
    bool IsLoaded() const { return m_Data != nullptr; }

protected:
    ResourceImage() : m_Data(nullptr), m_Size(0), m_OwnsData(false) {}

    uint8_t* m_Data;
    size_t m_Size;
    KavriStr m_Path;
    bool m_OwnsData;
};
