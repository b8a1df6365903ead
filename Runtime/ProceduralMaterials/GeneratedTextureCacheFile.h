#pragma once
// The files of the generated-texture cache: one folder per material, named from the 16 bytes of
// its hash (each byte in decimal, no padding, no separator), and one file per generated texture,
// "<authored output UID>.cache", holding
//   offset 0   4 bytes of no meaning (written as zero)
//          4   level-0 width, uint16       6  level-0 height, uint16
//          8   pixel format, uint8         9  channel order, uint8
//         10   mip count, uint8 (0 = full chain)   11  padding
//         12   data size in bytes, uint32
//         16   the pixels of all mip levels
// little-endian. A file is valid when its length is exactly data size + 16.
#include <cstdint>
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "Runtime/Foundation/Containers/KavriString.h"

// The kit's record of one generated output; its data holds every mip level.
using SubstanceTextureResult = ProceduralKit::OutputResult;

KavriStr CacheFolderName(const uint8_t hash[16]);
KavriStr CacheFileName(const KavriStr& folder, uint32_t authoredUid);

// Writes the header, the size and `dataSize` bytes of the result's data. False when any write
// fails (the caller deletes the file).
bool WriteCacheFileAt(const KavriStr& path, const SubstanceTextureResult& result, uint32_t dataSize);

// Check-only: whether the file's length is its stored data size + 16. Otherwise reads the header
// into `result` and the data into a new kMemSubstance buffer (16-byte aligned); on any failure
// nothing stays allocated, `result.data` is null and the result is false. A stored size beyond
// the file's length is refused before anything is allocated.
bool ReadCacheFileAt(const KavriStr& path, SubstanceTextureResult& result, bool checkOnly);
