// The content stream's signature header.
#include "Runtime/AssetBundles/WebStreamHeader.h"

#include <cstring>

namespace
{
// Reads from a byte range; every read says whether it fitted.
struct BigEndianReader
{
    const uint8_t* position;
    const uint8_t* end;

    // A failed read leaves both the position and the value as they were.
    bool ReadU32(uint32_t& value)
    {
        if (end - position < 4)
            return false;
        value = (uint32_t(position[0]) << 24) | (uint32_t(position[1]) << 16) | (uint32_t(position[2]) << 8) |
                uint32_t(position[3]);
        position += 4;
        return true;
    }

    // The zero byte is consumed but is not part of the text; a zero byte right at the position
    // gives an empty text.
    bool ReadText(KavriStr& text)
    {
        const void* zero = std::memchr(position, 0, size_t(end - position));
        if (zero == nullptr)
            return false;
        const uint8_t* terminator = static_cast<const uint8_t*>(zero);
        text.assign(reinterpret_cast<const char*>(position), size_t(terminator - position));
        position = terminator + 1;
        return true;
    }

    size_t Remaining() const { return size_t(end - position); }
};
}

// No position is kept between calls: parsing starts at `first` each time, so the caller must pass
// the header from its beginning. An attempt that needs more bytes may leave some fields filled,
// which is why `parsed` is set last.
WebStreamHeaderResult ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* first, const uint8_t* end)
{
    if (first == nullptr || end < first)
        return kWebStreamHeaderNeedsMoreBytes;
    BigEndianReader reader{first, end};
    KavriStr signature;
    if (!reader.ReadText(signature))
        return kWebStreamHeaderNeedsMoreBytes;
    // The signature is judged only once its zero byte is there; until then even a wrong one asks
    // for more bytes.
    if (signature != "KavriWeb" && signature != "KavriRaw")
        return kWebStreamHeaderInvalid;
    header.compressed = signature == "KavriWeb";

    if (!reader.ReadU32(header.streamVersion) || !reader.ReadText(header.firstVersionText) ||
        !reader.ReadText(header.secondVersionText) || !reader.ReadU32(header.reservedValue) ||
        !reader.ReadU32(header.headerSize))
        return kWebStreamHeaderNeedsMoreBytes;
    // The size counts from `first`, so a size of 60 with 50 bytes present asks for more. It does
    // not limit the reads below, which stop at `end`.
    if (header.headerSize > size_t(end - first))
        return kWebStreamHeaderNeedsMoreBytes;

    uint32_t levelCount = 0;
    if (!reader.ReadU32(header.levelsNeeded) || !reader.ReadU32(levelCount))
        return kWebStreamHeaderNeedsMoreBytes;
    if (header.levelsNeeded > levelCount)
        return kWebStreamHeaderInvalid;
    // The table is only sized once its bytes are here, so a huge count allocates nothing.
    if (uint64_t(levelCount) * 8u > reader.Remaining())
        return kWebStreamHeaderNeedsMoreBytes;
    header.levels.resize(levelCount);
    for (WebStreamLevel& level : header.levels)
    {
        // The results can be ignored, as the check above found the whole table: 3 levels take 24
        // bytes.
        reader.ReadU32(level.compressedEnd);
        reader.ReadU32(level.uncompressedEnd);
    }

    // Cleared first, so that a version 1 header, which has no such field, gives 0 rather than an
    // old value.
    header.completeFileSize = 0;
    if (header.streamVersion >= 2 && !reader.ReadU32(header.completeFileSize))
        return kWebStreamHeaderNeedsMoreBytes;
    uint32_t trailing = 0;
    // From version 3 on, 4 more bytes must be present; their value is not kept.
    if (header.streamVersion >= 3 && !reader.ReadU32(trailing))
        return kWebStreamHeaderNeedsMoreBytes;
    header.parsed = true;
    return kWebStreamHeaderComplete;
}
