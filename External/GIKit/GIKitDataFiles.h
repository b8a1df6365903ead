#pragma once
// The GI kit's further precomputed files besides the system core (GIKitSystemFile.h). All are
// little-endian, begin with a 4-character mark and the version 1, and are exactly as long as
// their counts say; every reader checks each count for sign, against its limit and against the
// file's length before it allocates anything, and names the first fault.
//
// Input workspace ("GIKI", the "iws" file): which patches of a system belong to which instance
// (one renderer's surface), so light can be set per instance:
//   8  int32 patch count of the system (0 .. kMaxPatchesPerSystem)
//   12 int32 instance count (0 .. the patch count)
//   16 instances, 24 bytes each: the instance hash (two little-endian 64-bit halves), uint32 first
//      patch, uint32 patch count; each range inside the system's patches.
//
// Visibility ("GIKV", the "vis" file): how much of each patch each other patch sees:
//   8  int32 patch count n (0 .. kMaxPatchesPerSystem)
//   12 n x n bytes, row i the receiving patch: 255 wholly visible .. 0 hidden.
//
// Albedo material data ("GIKA", the "taw" file): where each patch reads its albedo and emission
// in the system's material images (RGBA bytes, one 32-bit texel a texel, rows from y = 0):
//   8  int32 image width, 12 int32 image height (1 .. 4096 each)
//   16 int32 patch count (0 .. kMaxPatchesPerSystem)
//   20 per patch uint32 x, uint32 y, inside the image.
//
// Probe set core ("GIKP", the "rpc" file): a probe set's GUID and its probes' positions:
//   8  the GUID (two little-endian 64-bit halves)
//   24 int32 probe count (0 .. kMaxProbesPerSet)
//   28 per probe float x, y, z, finite.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "External/GIKit/GIKitTypes.h"

namespace GIKit
{
constexpr size_t kMaxProbesPerSet = 65536;

struct InputInstance
{
    Guid hash;
    uint32_t firstPatch = 0, patchCount = 0;
};
struct InputWorkspace
{
    uint32_t systemPatchCount = 0;
    std::vector<InputInstance> instances;
};

struct Visibility
{
    uint32_t patchCount = 0;
    std::vector<uint8_t> visible; // patchCount x patchCount
};

struct AlbedoMaterialData
{
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> texelX, texelY; // one a patch
};

struct ProbeSetCore
{
    Guid guid;
    std::vector<Vec3> positions;
};

// Each reader: false with a message naming the first fault; the output is then unchanged.
bool ReadInputWorkspaceFile(const uint8_t* bytes, size_t size, InputWorkspace& out, std::string& error);
bool ReadVisibilityFile(const uint8_t* bytes, size_t size, Visibility& out, std::string& error);
bool ReadAlbedoMaterialFile(const uint8_t* bytes, size_t size, AlbedoMaterialData& out, std::string& error);
bool ReadProbeSetCoreFile(const uint8_t* bytes, size_t size, ProbeSetCore& out, std::string& error);

// The files of the values as given (writing checks nothing).
std::vector<uint8_t> WriteInputWorkspaceFile(const InputWorkspace& workspace);
std::vector<uint8_t> WriteVisibilityFile(const Visibility& visibility);
std::vector<uint8_t> WriteAlbedoMaterialFile(const AlbedoMaterialData& data);
std::vector<uint8_t> WriteProbeSetCoreFile(const ProbeSetCore& core);

// What the precompute makes of a system: full visibility between every pair of its patches, and
// each patch's own texel as its material texel.
Visibility MakeFullVisibility(const SystemData& system);
AlbedoMaterialData MakeAlbedoMaterialData(const SystemData& system);
} // namespace GIKit
