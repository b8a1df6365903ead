#pragma once
// The writer of a "KavriWeb" stream: its payload is an LZMA stream in the classic layout (5
// property bytes, an 8-byte little-endian uncompressed size of which the low 32 bits count, the
// compressed data), decoded in steps of at most 256 KiB into one reused output buffer.
//
// The decoder's dictionary is never larger than the data it decodes (at least 4 KiB) nor than
// 64 MiB (the largest presets' dictionary), whatever the property bytes ask for: a match cannot
// reach before the data's first byte, and one reaching past 64 MiB fails as a decoding error, so
// a hostile size field allocates a bounded dictionary.
#include "Runtime/AssetBundles/WebStreamFileWriter.h"

// The SDK's decoder state, kept out of this header.
struct LzmaDecoderState;

class LzmaStreamFileWriter : public WebStreamFileWriter
{
public:
    explicit LzmaStreamFileWriter(uint32_t expectedCRC);
    ~LzmaStreamFileWriter() override;

    void Feed(const uint8_t* bytes, size_t size) override;
    void Finish() override;
    void Abort() override;
    uint32_t GetTotalSize() const override { return uncompressedTotal; }
    uint32_t GetProcessedSize() const override { return produced.load(std::memory_order_acquire); }

    static const size_t kOutputBufferSize = 262144;
    static const size_t kLzmaHeaderSize = 13;

private:
    void ReadLzmaHeader(const uint8_t*& bytes, size_t& size);
    void Decompress(const uint8_t* bytes, size_t size);
    void FreeDecoder();

    LzmaDecoderState* decoder = nullptr;
    bool lzmaHeaderRead = false;
    uint32_t uncompressedTotal = 0;
    std::atomic<uint32_t> produced{0};
    uint8_t* outputBuffer = nullptr;
};

// A "KavriWeb" stream whose files become memory files under "mem:/".
class LzmaMemoryFileWriter final : public LzmaStreamFileWriter
{
public:
    using LzmaStreamFileWriter::LzmaStreamFileWriter;
    WebStreamWriterKind GetKind() const override { return kLzmaToMemory; }

protected:
    bool Prepare() override { return PrepareMemoryFolder(); }
    bool Finalize() override { return true; }
};
