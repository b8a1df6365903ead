#pragma once
// Writes small container files for the tests: content streams ("KavriRaw"/"KavriWeb", format
// versions 3 and 4) and archives ("KavriArchive", format version 5), and reports where each
// header field landed so that tests can damage exactly one of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ArchiveFixture
{
// Big-endian fields, appended or overwritten in place.
void PutU32(std::string& bytes, uint32_t value);
void PutU64(std::string& bytes, uint64_t value);
void PutText(std::string& bytes, const std::string& text); // with its terminating zero
void PatchU32(std::string& bytes, size_t at, uint32_t value);
void PatchU64(std::string& bytes, size_t at, uint64_t value);

// --- Content streams (format versions below 5) ---

struct StreamFile
{
    std::string name;
    std::string data;
};

struct StreamOptions
{
    std::string signature = "KavriRaw";
    uint32_t formatVersion = 3;   // 3, or 4 (adds the hash and the CRC)
    uint32_t firstFileOffset = 0; // counted from the header size; 0: right after the directory
};

// Positions in the written file.
struct StreamLayout
{
    size_t formatVersion;
    size_t headerSizeField;
    size_t levelCount;
    size_t lastLevelEnd; // the storedEnd of the (only) level
    size_t headerSize;   // the directory's position
    size_t fileCount;
    size_t firstFileRecord; // the first file's name
    size_t data;            // the first file's bytes
};

// The files are stored back to back in order.
std::string WriteStream(const std::vector<StreamFile>& files, const StreamOptions& options = StreamOptions(),
                        StreamLayout* layout = nullptr);

// --- Archives (format version 5) ---

struct ArchiveEntry
{
    std::string path;
    std::string data;
    uint32_t flags = 0; // bit 0: a directory
};

// Turns one block's decoded bytes into its stored bytes.
typedef std::string (*BlockEncoder)(const std::string& decoded);

struct ArchiveOptions
{
    uint64_t base = 64;            // where the header continues; at least 21
    uint64_t blockSize = 0;        // decoded bytes per block; 0: one block for everything
    uint32_t compressionType = 0;  // of every block
    uint32_t blockFlags = 0;       // of every block; bit 0: streamed
    BlockEncoder encode = nullptr; // null: stored as is
    bool withoutBlocks = false;    // a block count of 0 and no block tables
};

// Positions in the written file.
struct ArchiveLayout
{
    size_t base;
    size_t formatVersion;
    size_t headerSizeField;
    size_t directory; // base + header size
    size_t dataOffsetField;
    size_t nodeCount;
    size_t firstNode; // the first node's offset field
    size_t blockCount;
    size_t firstDecodedOffset;
    size_t firstBlockRecord;
    size_t data; // the first stored byte
    uint32_t blocks;
};

// The entries' data is laid out back to back in order, then cut into blocks.
std::string WriteArchive(const std::vector<ArchiveEntry>& entries, const ArchiveOptions& options = ArchiveOptions(),
                         ArchiveLayout* layout = nullptr);
} // namespace ArchiveFixture
