#pragma once
// The GI kit's system file: a system's atlas size and patches, little-endian.
//
//   offset 0   char[4] "GIKS"
//          4   int32   version, 1
//          8   int32   atlas width  (1 .. 4096)
//         12   int32   atlas height (1 .. 4096)
//         16   int32   patch count  (0 .. 4096, kMaxPatchesPerSystem)
//         20   patch records, 48 bytes each:
//              float position[3], normal[3], area, albedo[3]; uint32 texelX, texelY
//
// The file is exactly 20 + 48 x count bytes. ReadSystemFile checks every size for sign, for
// overflow of the record bytes and against the file's length, and every record: finite values, a
// unit normal, a positive area, albedo 0..1, its texel inside the atlas (GIKitChecks.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "External/GIKit/GIKitTypes.h"

namespace GIKit
{
constexpr size_t kSystemFileHeaderSize = 20;
constexpr size_t kSystemFilePatchSize = 48;

// False with a message naming the first fault; system is then unchanged.
bool ReadSystemFile(const uint8_t* bytes, size_t size, SystemData& system, std::string& error);
// The file of a system (its values as given: writing checks nothing).
std::vector<uint8_t> WriteSystemFile(const SystemData& system);

// The system core file: the system's GUID (its two halves, a then b, each a little-endian 64-bit
// number: 16 bytes) followed by the system file above. The engine stores it per system and adds
// the system to the runtime under that GUID.
constexpr size_t kSystemCoreGuidSize = 16;
bool ReadSystemCoreFile(const uint8_t* bytes, size_t size, Guid& guid, SystemData& system, std::string& error);
std::vector<uint8_t> WriteSystemCoreFile(const Guid& guid, const SystemData& system);
} // namespace GIKit
