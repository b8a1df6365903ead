// The "KavriRaw" stream writer.
#include "Runtime/AssetBundles/RawStreamFileWriter.h"

#include <algorithm>
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// The largest piece handed to the file writing at once.
const size_t kPieceSize = 262144;
}

RawStreamFileWriter::RawStreamFileWriter(uint32_t total, uint32_t expectedCRC)
    : WebStreamFileWriter(expectedCRC), expectedTotal(total)
{
}

void RawStreamFileWriter::Feed(const uint8_t* bytes, size_t size)
{
    if (aborted)
        return;
    const uint32_t done = processed.load(std::memory_order_relaxed);
    if (done > expectedTotal)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Processing more than expected, %d < %d", int(expectedTotal), int(done));
        ErrorString(text);
        return;
    }
    // The bytes are the data: they are written straight from the chunk, in pieces, and counted
    // in 64 bits so a stream past 4 GiB cannot wrap the count back below the expected total.
    uint64_t position = done;
    while (size > 0)
    {
        const size_t piece = std::min(size, kPieceSize);
        WriteOutput(bytes, piece, uint32_t(std::min<uint64_t>(position, UINT32_MAX)));
        position += piece;
        bytes += piece;
        size -= piece;
    }
    processed.store(uint32_t(std::min<uint64_t>(position, UINT32_MAX)), std::memory_order_release);
}

void RawStreamFileWriter::Finish()
{
    if (FinishChecks())
        Finalize();
}
