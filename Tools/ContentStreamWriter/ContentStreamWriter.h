#pragma once
// Writes content streams, as the game builder writes asset bundles and as the tests and the fuzz
// seeds make them: the uncompressed data (the directory, then the files), a payload compressed by
// xz's liblzma in the classic ".lzma" layout (an encoder independent of the player's decoder),
// and the signature header ("KavriWeb" or "KavriRaw") with its level table. The player never
// writes streams; this library is not linked into it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ContentStreamWriter
{
using Bytes = std::vector<uint8_t>;

struct StreamFile
{
    std::string name;
    std::string contents;
};

struct HeaderFields
{
    std::string signature = "KavriRaw";
    uint32_t version = 3;
    uint32_t levelsNeeded = 1;
    std::vector<std::pair<uint32_t, uint32_t>> levels; // (compressed end, uncompressed end)
    uint32_t padding = 0;                              // bytes skipped before the payload
};

// The uncompressed data: the directory, then each file's bytes in order.
Bytes MakeUncompressedData(const std::vector<StreamFile>& files);
// The classic ".lzma" layout, its size field holding the real size; empty when encoding fails.
Bytes CompressLzma(const Bytes& data);
// The header for a payload of `payloadSize` bytes.
Bytes MakeHeader(const HeaderFields& fields, uint32_t payloadSize);
// A whole stream; without levels in `fields`, one level covers the payload.
Bytes MakeStream(const std::vector<StreamFile>& files, bool compressed, HeaderFields fields = {});
// An uncompressed stream of two levels, the first ending with the first file: a reader holding its
// first file's bytes has a ready stream while the rest has yet to come.
Bytes MakeStreamReadyAfterFirstFile(const std::vector<StreamFile>& files);
} // namespace ContentStreamWriter
