#pragma once
// The writer of a "KavriRaw" stream: the payload is the uncompressed data itself, expected to be
// the complete file size minus the header size long. Bytes past that are refused with an error
// in the log, and the stream then fails its length check.
#include "Runtime/AssetBundles/WebStreamFileWriter.h"

class RawStreamFileWriter : public WebStreamFileWriter
{
public:
    RawStreamFileWriter(uint32_t expectedTotal, uint32_t expectedCRC);

    void Feed(const uint8_t* bytes, size_t size) override;
    void Finish() override;
    void Abort() override { aborted = true; }
    uint32_t GetTotalSize() const override { return expectedTotal; }
    uint32_t GetProcessedSize() const override { return processed.load(std::memory_order_acquire); }

private:
    uint32_t expectedTotal;
    std::atomic<uint32_t> processed{0};
};

// A "KavriRaw" stream whose files become memory files under "mem:/".
class RawMemoryFileWriter final : public RawStreamFileWriter
{
public:
    using RawStreamFileWriter::RawStreamFileWriter;
    WebStreamWriterKind GetKind() const override { return kRawToMemory; }

protected:
    bool Prepare() override { return PrepareMemoryFolder(); }
    bool Finalize() override { return true; }
};
