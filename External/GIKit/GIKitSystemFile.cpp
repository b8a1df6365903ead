/*
 * Converts a system between its in-memory form and little-endian bytes. Reading checks the header
 * field by field, decodes the records into a local copy, runs CheckSystem on it and hands it to
 * the caller last; writing appends the same fields in the same order. The core-file functions put
 * 16 GUID bytes in front and pass the rest to the system-file functions. The reader's offsets and
 * the writer's order describe one layout, so they have to change together.
 */
#include "External/GIKit/GIKitSystemFile.h"
#include <cstring>
#include "External/GIKit/GIKitChecks.h"

namespace GIKit
{
namespace
{
constexpr char kMagic[4] = {'G', 'I', 'K', 'S'};
constexpr int32_t kVersion = 1;
constexpr int32_t kMaxAtlasSide = 4096;

// Assembles the value by shifts, so neither the host's byte order nor the pointer's alignment
// matters: bytes 00 10 00 00 give 0x10 << 8 = 4096. The caller must have checked that four bytes
// are there.
int32_t ReadInt(const uint8_t* at)
{
    const uint32_t v = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    // Copying the bits keeps the sign: FF FF FF FF becomes -1, which the range checks can then
    // reject.
    int32_t out;
    std::memcpy(&out, &v, 4);
    return out;
}

float ReadFloat(const uint8_t* at)
{
    const int32_t bits = ReadInt(at);
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}

void PutInt(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutInt(out, bits);
}

} // namespace

bool ReadSystemFile(const uint8_t* bytes, size_t size, SystemData& system, std::string& error)
{
    // The null and size tests must come before memcmp. The size test also covers the header reads
    // below and keeps the later size - kSystemFileHeaderSize from wrapping. The comma expression
    // stores the message, then returns false.
    if (bytes == nullptr || size < kSystemFileHeaderSize || std::memcmp(bytes, kMagic, 4) != 0)
        return error = "GI system file: not a system file (too short or no \"GIKS\" mark)", false;
    if (ReadInt(bytes + 4) != kVersion)
        return error = "GI system file: version " + std::to_string(ReadInt(bytes + 4)) + " is not 1", false;
    const int32_t width = ReadInt(bytes + 8), height = ReadInt(bytes + 12), count = ReadInt(bytes + 16);
    if (width < 1 || width > kMaxAtlasSide || height < 1 || height > kMaxAtlasSide)
        return error = "GI system file: atlas size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is outside 1..4096",
               false;
    if (count < 0 || size_t(count) > kMaxPatchesPerSystem)
        return error = "GI system file: patch count " + std::to_string(count) + " is outside 0.." +
                       std::to_string(kMaxPatchesPerSystem),
               false;
    // count is at most 4096, so the record bytes fit any size_t; the length must match exactly.
    const size_t recordBytes = size_t(count) * kSystemFilePatchSize;
    // Two patches need 2 x 48 = 96 record bytes, so only a file of 116 bytes passes.
    if (size - kSystemFileHeaderSize != recordBytes)
        return error = "GI system file: " + std::to_string(size) + " bytes, but " + std::to_string(count) +
                       " patches need " + std::to_string(kSystemFileHeaderSize + recordBytes),
               false;
    SystemData read;
    read.atlasWidth = uint32_t(width);
    read.atlasHeight = uint32_t(height);
    read.patches.resize(size_t(count));
    for (size_t i = 0; i < read.patches.size(); ++i)
    {
        const uint8_t* at = bytes + kSystemFileHeaderSize + i * kSystemFilePatchSize;
        Patch& p = read.patches[i];
        p.position = {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
        p.normal = {ReadFloat(at + 12), ReadFloat(at + 16), ReadFloat(at + 20)};
        p.area = ReadFloat(at + 24);
        p.albedo = {ReadFloat(at + 28), ReadFloat(at + 32), ReadFloat(at + 36)};
        // The cast back to unsigned restores values from 2^31 up, so CheckSystem gets the number
        // the file holds.
        p.texelX = uint32_t(ReadInt(at + 40));
        p.texelY = uint32_t(ReadInt(at + 44));
    }
    std::string fault;
    if (!CheckSystem(read, fault))
        return error = "GI system file: " + fault, false;
    system = std::move(read);
    return true;
}

std::vector<uint8_t> WriteSystemFile(const SystemData& system)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutInt(out, uint32_t(kVersion));
    PutInt(out, system.atlasWidth);
    PutInt(out, system.atlasHeight);
    PutInt(out, uint32_t(system.patches.size()));
    for (const Patch& p : system.patches)
    {
        // These ten floats fill record bytes 0 to 39 in the order the reader expects, which puts
        // the texel at 40 and 44.
        for (float f : {p.position.x, p.position.y, p.position.z, p.normal.x, p.normal.y, p.normal.z, p.area,
                        p.albedo.r, p.albedo.g, p.albedo.b})
            PutFloat(out, f);
        PutInt(out, p.texelX);
        PutInt(out, p.texelY);
    }
    return out;
}

bool ReadSystemCoreFile(const uint8_t* bytes, size_t size, Guid& guid, SystemData& system, std::string& error)
{
    if (bytes == nullptr || size < kSystemCoreGuidSize)
        return error = "GI system core file: " + std::to_string(size) + " bytes, too short for its GUID", false;
    Guid read;
    for (int i = 0; i < 8; ++i)
    {
        // Widening before the shift is needed, as byte 7 moves up by 56 bits.
        read.a |= uint64_t(bytes[i]) << (8 * i);
        read.b |= uint64_t(bytes[8 + i]) << (8 * i);
    }
    if (!ReadSystemFile(bytes + kSystemCoreGuidSize, size - kSystemCoreGuidSize, system, error))
        return false;
    // Set only once the system has been read, so a failure leaves guid unchanged too.
    guid = read;
    return true;
}

std::vector<uint8_t> WriteSystemCoreFile(const Guid& guid, const SystemData& system)
{
    std::vector<uint8_t> out;
    for (const uint64_t half : {guid.a, guid.b})
        for (int i = 0; i < 8; ++i)
            out.push_back(uint8_t(half >> (8 * i)));
    const std::vector<uint8_t> file = WriteSystemFile(system);
    out.insert(out.end(), file.begin(), file.end());
    return out;
}
} // namespace GIKit
