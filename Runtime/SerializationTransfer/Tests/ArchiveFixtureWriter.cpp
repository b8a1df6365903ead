/*
 * Builds stream and archive files as byte strings, field by field and from front to back. Sizes
 * and offsets that are not yet known are written as zero and patched once the later parts are in
 * place. WriteStream puts a directory and the raw files behind one header, while WriteArchive
 * first cuts the joined entry data into blocks and then writes the nodes, the block tables and the
 * stored bytes. Both note the position of each field as they reach it, and hand these out if the
 * caller passes a layout.
 */
#include "Runtime/SerializationTransfer/Tests/ArchiveFixtureWriter.h"

#include <algorithm>

namespace ArchiveFixture
{
// The highest byte goes first: 0x01020304 is appended as 01 02 03 04. The shift is signed so that
// the loop can end at -8.
void PutU32(std::string& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xff);
}

void PutU64(std::string& bytes, uint64_t value)
{
    PutU32(bytes, static_cast<uint32_t>(value >> 32));
    PutU32(bytes, static_cast<uint32_t>(value));
}

void PutText(std::string& bytes, const std::string& text)
{
    bytes += text;
    bytes += '\0';
}

// Overwrites exactly four bytes, so the length and the positions in a layout stay valid. The field
// must lie inside the string: replace throws if it starts beyond the end, and the string grows if
// the field runs over it.
void PatchU32(std::string& bytes, size_t at, uint32_t value)
{
    std::string field;
    PutU32(field, value);
    bytes.replace(at, field.size(), field);
}

void PatchU64(std::string& bytes, size_t at, uint64_t value)
{
    std::string field;
    PutU64(field, value);
    bytes.replace(at, field.size(), field);
}

namespace
{
// Version texts, then (from version 4) a recognisable hash and CRC.
void PutVersionFields(std::string& bytes, uint32_t formatVersion)
{
    PutText(bytes, "5.x.x");
    PutText(bytes, "fixture");
    if (formatVersion >= 4)
    {
        // The hash bytes run from 0xA0 to 0xAF, so a test can tell from the first and last whether
        // all 16 were read from the right place.
        for (int i = 0; i < 16; ++i)
            bytes += static_cast<char>(0xA0 + i);
        PutU32(bytes, 0xC0FFEE01u);
    }
    PutU32(bytes, 0x01020304u); // the word the download side reads
}
}

std::string WriteStream(const std::vector<StreamFile>& files, const StreamOptions& options, StreamLayout* layout)
{
    StreamLayout at{};
    std::string directory;
    PutU32(directory, static_cast<uint32_t>(files.size()));
    // The directory holds the file offsets, so its size is needed before it is written: the count,
    // then for each file the name, its zero and two 4-byte fields. Files "a" and "b" give 4 + 2 *
    // (1 + 1 + 8) = 24.
    size_t directorySize = directory.size();
    for (const StreamFile& file : files)
        directorySize += file.name.size() + 1 + 8;
    // A chosen offset must not be below the directory size, because the resize further down would
    // then cut the directory short.
    const uint32_t firstOffset =
        options.firstFileOffset != 0 ? options.firstFileOffset : static_cast<uint32_t>(directorySize);
    uint32_t offset = firstOffset;
    for (const StreamFile& file : files)
    {
        PutText(directory, file.name);
        PutU32(directory, offset);
        PutU32(directory, static_cast<uint32_t>(file.data.size()));
        offset += static_cast<uint32_t>(file.data.size());
    }
    // Like the file offsets, this is counted from the header size, so it includes the directory
    // and any gap before the first file.
    const uint32_t storedEnd = offset;

    std::string bytes;
    PutText(bytes, options.signature);
    at.formatVersion = bytes.size();
    PutU32(bytes, options.formatVersion);
    PutVersionFields(bytes, options.formatVersion);
    at.headerSizeField = bytes.size();
    PutU32(bytes, 0); // patched below
    PutU32(bytes, 1); // levels to download
    at.levelCount = bytes.size();
    PutU32(bytes, 1);
    at.lastLevelEnd = bytes.size();
    PutU32(bytes, storedEnd);
    PutU32(bytes, storedEnd);
    at.headerSize = bytes.size();
    PatchU32(bytes, at.headerSizeField, static_cast<uint32_t>(at.headerSize));

    at.fileCount = bytes.size();
    at.firstFileRecord = at.fileCount + 4;
    bytes += directory;
    // Fills the gap up to the first file with zeros; without a chosen offset there is no gap.
    bytes.resize(at.headerSize + firstOffset, '\0');
    at.data = bytes.size();
    for (const StreamFile& file : files)
        bytes += file.data;
    if (layout != nullptr)
        *layout = at;
    return bytes;
}

std::string WriteArchive(const std::vector<ArchiveEntry>& entries, const ArchiveOptions& options, ArchiveLayout* layout)
{
    ArchiveLayout at{};
    std::string decoded;
    for (const ArchiveEntry& entry : entries)
        decoded += entry.data;

    // The blocks: decoded ranges and their stored bytes.
    std::vector<uint64_t> decodedOffsets;
    std::vector<uint64_t> storedOffsets;
    std::string stored;
    if (!options.withoutBlocks)
    {
        // Keeps the block size above zero even when there is no data at all.
        const uint64_t blockSize = options.blockSize != 0 ? options.blockSize : (decoded.empty() ? 1 : decoded.size());
        uint64_t position = 0;
        // The body runs at least once, so empty data still gets one block, of length 0. With 34
        // bytes and blocks of 8, the blocks start at 0, 8, 16, 24 and 32, the last holds 2 bytes,
        // and the closing offset is 34.
        do
        {
            const uint64_t length = std::min<uint64_t>(blockSize, decoded.size() - position);
            const std::string piece = decoded.substr(position, length);
            decodedOffsets.push_back(position);
            storedOffsets.push_back(stored.size());
            stored += options.encode != nullptr ? options.encode(piece) : piece;
            position += length;
        } while (position < decoded.size());
        decodedOffsets.push_back(decoded.size());
        storedOffsets.push_back(stored.size());
    }
    // The tables have one closing offset more than there are blocks. Without tables the count is
    // set to 0 directly, since 0 - 1 would wrap around.
    at.blocks = decodedOffsets.empty() ? 0 : static_cast<uint32_t>(decodedOffsets.size() - 1);

    std::string bytes;
    PutText(bytes, "KavriArchive");
    PutU64(bytes, options.base);
    // The signature with its zero takes 13 bytes and the base field 8, so a base below 21 would
    // cut into them.
    bytes.resize(options.base, '\0');
    at.base = options.base;
    at.formatVersion = bytes.size();
    PutU32(bytes, 5);
    PutVersionFields(bytes, 5);
    at.headerSizeField = bytes.size();
    PutU32(bytes, 0); // patched below
    at.directory = bytes.size();
    // The header size is counted from the base, unlike the data offset patched below, which counts
    // from the start of the file.
    PatchU32(bytes, at.headerSizeField, static_cast<uint32_t>(at.directory - options.base));

    at.dataOffsetField = bytes.size();
    PutU32(bytes, 0); // patched below
    at.nodeCount = bytes.size();
    PutU32(bytes, static_cast<uint32_t>(entries.size()));
    at.firstNode = bytes.size();
    // Node offsets count within the decoded data, across block borders, and say nothing about
    // positions in the file.
    uint64_t offset = 0;
    for (const ArchiveEntry& entry : entries)
    {
        PutU64(bytes, offset);
        PutU64(bytes, entry.data.size());
        PutU32(bytes, entry.flags);
        PutText(bytes, entry.path);
        offset += entry.data.size();
    }
    at.blockCount = bytes.size();
    PutU32(bytes, at.blocks);
    at.firstDecodedOffset = bytes.size();
    for (uint64_t decodedOffset : decodedOffsets)
        PutU64(bytes, decodedOffset);
    at.firstBlockRecord = bytes.size();
    for (size_t i = 0; i < storedOffsets.size(); ++i)
    {
        // The closing record exists to give the end of the last stored block, so it has no type or
        // flags of its own. Each record takes 8 + 4 + 4 = 16 bytes.
        const bool closing = i + 1 == storedOffsets.size();
        PutU64(bytes, storedOffsets[i]);
        PutU32(bytes, closing ? 0 : options.compressionType);
        PutU32(bytes, closing ? 0 : options.blockFlags);
    }
    at.data = bytes.size();
    PatchU32(bytes, at.dataOffsetField, static_cast<uint32_t>(at.data));
    bytes += stored;
    if (layout != nullptr)
        *layout = at;
    return bytes;
}
} // namespace ArchiveFixture
