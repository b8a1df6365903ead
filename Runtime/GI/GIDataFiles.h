#pragma once
// The precomputed GI data files of a scene: where the file of a data hash lives below the
// scene's GI data directory ("<first two hex digits>/<32 hex digits>.<extension>"), reading one
// whole, and the two kinds the engine parses itself:
//
//   "rnt" (directionality texture): int32 width, int32 height, then width x height RGBA32 texels,
//         rows of width texels;
//   "ecm": int32 width, int32 height, then width x height 32-bit values (none when either is 0).
//
// All little-endian; nothing follows. Both readers check the sizes for sign, for overflow of the
// texel bytes and against the file's length, so a damaged file is refused, never read past.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"

// The platform suffix of the kit's files that have one ("iws.sse", "rsc.sse", "rpc.sse").
constexpr const char* kGIPrecomputePlatform = "sse";

KavriStr GetGIDataFilePath(const Hash128& hash, const KavriStr& extension);
// The extension with the platform suffix: "rsc" gives "rsc.sse".
KavriStr GetGIPlatformExtension(const char* extension);

// The whole file at directory / relativePath; false (the error "Failed opening GI file: '%s'."
// naming the relative path) when it cannot be opened or read.
bool ReadGIDataFile(const KavriStr& directory, const KavriStr& relativePath, std::vector<uint8_t>& bytes);

struct GIDirectionalityTexture
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> texels;
};
struct GIEcmData
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> values;
};

// False with a message naming the fault; the output is then unchanged.
bool ParseDirectionalityTexture(const uint8_t* bytes, size_t size, GIDirectionalityTexture& out, std::string& error);
bool ParseEcmData(const uint8_t* bytes, size_t size, GIEcmData& out, std::string& error);
// The files' bytes, as the game builder writes them.
std::vector<uint8_t> WriteDirectionalityTexture(const GIDirectionalityTexture& texture);
std::vector<uint8_t> WriteEcmData(const GIEcmData& data);
