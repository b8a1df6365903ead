#pragma once
// The signature header of a content stream: "KavriWeb" (an LZMA payload) or "KavriRaw" (a plain
// payload), its version texts, the header's size, and the level table whose cumulative ends say
// how much of the payload makes each level complete. Every integer is a big-endian u32 and every
// text ends with a zero byte; the payload starts `headerSize` bytes after the stream's first byte.
//
// The parser reads only from the bytes it is given: a count from the header (the level table's)
// is checked against the bytes left before anything is allocated for it.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

struct WebStreamLevel
{
    uint32_t compressedEnd;   // payload bytes, cumulative over the levels
    uint32_t uncompressedEnd; // uncompressed bytes, cumulative over the levels
};

struct WebStreamHeader
{
    uint32_t streamVersion = 0;
    KavriStr firstVersionText;
    KavriStr secondVersionText;
    uint32_t reservedValue = 0;
    uint32_t headerSize = 0;
    uint32_t completeFileSize = 0; // 0 for version 1 streams
    uint32_t levelsNeeded = 0;
    std::vector<WebStreamLevel> levels;
    bool parsed = false;
    bool compressed = false; // "KavriWeb"
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderComplete = 0,
    kWebStreamHeaderNeedsMoreBytes = 1,
    kWebStreamHeaderInvalid = 2 // not a content stream, or levels needed past the level count
};

// Parses the header from [first, end). Versions 2 and later carry the complete file size, 3 and
// later one more value, read and discarded.
WebStreamHeaderResult ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* first, const uint8_t* end);
