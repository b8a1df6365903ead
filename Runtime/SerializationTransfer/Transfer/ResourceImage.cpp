#include "Runtime/SerializationTransfer/Transfer/ResourceImage.h"

#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

ResourceImage::ResourceImage(std::string_view path, bool streamed)
    : m_Data(nullptr), m_Size(0), m_Path(path), m_OwnsData(false)
{
    if (streamed)
        return;
    const uint64_t length = GetFileLength(path);
    if (length == 0 || length > uint64_t(SIZE_MAX / 2))
        return;
    // A file inside an archive may report more than its data can produce: its last byte must
    // come out before the image gets memory of the reported size.
    uint8_t lastByte;
    if (!ReadFromFile(path, &lastByte, length - 1, 1))
        return;
    // Quietly null when the memory is not there: the image is then simply not loaded.
    uint8_t* data = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED_NULL(kMemResource, size_t(length), 16));
    if (data == nullptr)
        return;
    if (!ReadFromFile(path, data, 0, size_t(length)))
    {
        KAVRI_FREE(kMemResource, data);
        return;
    }
    m_Data = data;
    m_Size = size_t(length);
    m_OwnsData = true;
}

ResourceImage::~ResourceImage()
{
    if (m_OwnsData)
        KAVRI_FREE(kMemResource, m_Data);
}
