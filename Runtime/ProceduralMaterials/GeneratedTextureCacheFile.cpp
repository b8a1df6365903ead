/*
 * Builds the names of cached textures and writes and reads their files. PackHeader and
 * UnpackHeader mirror each other at fixed offsets and must change together. The data size is
 * handled apart from the other fields, because the reader checks it against the file length before
 * it uses the rest. On a successful full read the pixel buffer passes to the caller through the
 * result.
 */
#include "Runtime/ProceduralMaterials/GeneratedTextureCacheFile.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"

namespace
{
// The part of the 16-byte header that describes the texture; the data size follows at this offset.
constexpr size_t kHeaderBytes = 12;

void PackHeader(const SubstanceTextureResult& result, uint32_t dataSize, uint8_t out[16])
{
    std::memset(out, 0, 16);
    std::memcpy(out + 4, &result.width, 2);
    std::memcpy(out + 6, &result.height, 2);
    out[8] = result.pixelFormat;
    out[9] = result.channelOrder;
    out[10] = result.mipCount;
    std::memcpy(out + 12, &dataSize, 4);
}

void UnpackHeader(const uint8_t in[kHeaderBytes], SubstanceTextureResult& result)
{
    std::memcpy(&result.width, in + 4, 2);
    std::memcpy(&result.height, in + 6, 2);
    result.pixelFormat = in[8];
    result.channelOrder = in[9];
    result.mipCount = in[10];
    result.padding = 0;
}
} // namespace

KavriStr CacheFolderName(const uint8_t hash[16])
{
    KavriStr name;
    // Room for "255" and the terminator.
    char digits[4];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%d", int(hash[i]));
        name += digits;
    }
    return name;
}

KavriStr CacheFileName(const KavriStr& folder, uint32_t authoredUid)
{
    char name[24];
    std::snprintf(name, sizeof(name), "%u.cache", authoredUid);
    // With an empty folder the slash stays, giving "/7.cache" for UID 7; FileNameOf in the cache
    // code cuts that first character.
    return folder + "/" + name;
}

bool WriteCacheFileAt(const KavriStr& path, const SubstanceTextureResult& result, uint32_t dataSize)
{
    File file;
    if (!file.Open(path, kWritePermission))
        return false;
    uint8_t header[16];
    PackHeader(result, dataSize, header);
    bool written = file.Write(header, sizeof(header)) && (dataSize == 0 || file.Write(result.data, dataSize));
    // Close comes first in the test so that it runs even after a failed write.
    return file.Close() && written;
}

bool ReadCacheFileAt(const KavriStr& path, SubstanceTextureResult& result, bool checkOnly)
{
    result.data = nullptr;
    File file;
    if (!file.Open(path, kReadPermission))
        return false;
    uint64_t length = file.GetFileLength();
    uint8_t header[16];
    if (file.ReadAt(0, header, sizeof(header)) != sizeof(header))
        return false;
    uint32_t dataSize = 0;
    std::memcpy(&dataSize, header + kHeaderBytes, 4);
    // The sum is made in 64 bits, so a stored size near 4 GB cannot wrap round to match a short
    // file.
    if (length != uint64_t(dataSize) + 16)
        return false;
    if (checkOnly)
        return true;
    UnpackHeader(header, result);
    // Empty data still takes one byte, so null means only a failed allocation.
    void* data = KAVRI_MALLOC_ALIGNED_NULL(kMemSubstance, dataSize == 0 ? 1 : dataSize, 16);
    if (data == nullptr)
        return false;
    if (file.Read(data, dataSize) != dataSize)
    {
        KAVRI_FREE(kMemSubstance, data);
        return false;
    }
    result.data = data;
    return true;
}
