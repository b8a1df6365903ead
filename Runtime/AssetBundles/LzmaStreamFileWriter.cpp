// The "KavriWeb" stream writer over the LZMA SDK's buffer decoder.
#include "Runtime/AssetBundles/LzmaStreamFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <lzma/LzmaDec.h>
#include <mutex>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

struct LzmaDecoderState
{
    CLzmaDec sdk;
};

namespace
{
// The 8 MiB dictionary is kept for the next stream: one process-wide block that one decoder at
// a time may hold; a second decoder meanwhile gets an ordinary allocation.
const size_t kSharedDictionarySize = 0x800000;
// 64 MiB: the dictionary of xz's and the LZMA SDK's largest presets.
const uint32_t kLargestDictionary = 0x4000000;
// Guards the pointer and the flag below, as decoders may run on several threads.
std::mutex g_SharedDictionaryMutex;
void* g_SharedDictionary = nullptr;
bool g_SharedDictionaryInUse = false;

// Called by the SDK for its probability table as well as the dictionary; only a request of exactly
// 8 MiB can get the shared block. When that block is taken or cannot be made, the ordinary
// allocation is tried, and its null reaches the SDK as out of memory.
void* AllocateForDecoder(void*, size_t size)
{
    if (size == kSharedDictionarySize)
    {
        std::lock_guard<std::mutex> lock(g_SharedDictionaryMutex);
        if (!g_SharedDictionaryInUse)
        {
            if (g_SharedDictionary == nullptr)
                g_SharedDictionary = KAVRI_MALLOC_ALIGNED_NULL(kMemFile, kSharedDictionarySize, 16);
            if (g_SharedDictionary != nullptr)
            {
                g_SharedDictionaryInUse = true;
                return g_SharedDictionary;
            }
        }
    }
    return KAVRI_MALLOC_ALIGNED_NULL(kMemFile, size, 16);
}

void FreeForDecoder(void*, void* address)
{
    // Null would also equal a g_SharedDictionary that has not been made yet.
    if (address == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(g_SharedDictionaryMutex);
        if (address == g_SharedDictionary)
        {
            // The shared block is recognised by its address and only marked free; its memory stays
            // for the next stream.
            g_SharedDictionaryInUse = false;
            return;
        }
    }
    KAVRI_FREE(kMemFile, address);
}

// Allocating and freeing must both go through this table, or the shared block would never be
// marked free again.
ISzAlloc g_DecoderAllocator = {AllocateForDecoder, FreeForDecoder};

void FreeSharedDictionary()
{
    std::lock_guard<std::mutex> lock(g_SharedDictionaryMutex);
    // A block still held by a decoder is left alone, since freeing it would take the dictionary
    // from under that decoder.
    if (g_SharedDictionary != nullptr && !g_SharedDictionaryInUse)
    {
        KAVRI_FREE(kMemFile, g_SharedDictionary);
        g_SharedDictionary = nullptr;
    }
}

RegisterRuntimeInitializeAndCleanup s_SharedDictionaryCallbacks(nullptr, FreeSharedDictionary,
                                                                kRuntimeInitializeOrderStorage);

uint32_t ReadLittleEndianU32(const uint8_t* bytes)
{
    // Put together byte by byte, so neither alignment nor the host's byte order matters: 00 00 80
    // 00 gives 0x800000.
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}
}

LzmaStreamFileWriter::LzmaStreamFileWriter(uint32_t expectedCRC) : WebStreamFileWriter(expectedCRC) {}

LzmaStreamFileWriter::~LzmaStreamFileWriter() { FreeDecoder(); }

// Finish, Abort and the destructor may each call this, so the pointers are reset to null and a
// second call does nothing. The SDK's own blocks go first, because the state being freed holds
// their addresses.
void LzmaStreamFileWriter::FreeDecoder()
{
    if (decoder != nullptr)
    {
        LzmaDec_Free(&decoder->sdk, &g_DecoderAllocator);
        KAVRI_FREE(kMemFile, decoder);
        decoder = nullptr;
    }
    if (outputBuffer != nullptr)
    {
        KAVRI_FREE(kMemFile, outputBuffer);
        outputBuffer = nullptr;
    }
}

// The first call must bring all 13 header bytes at once. ReadLzmaHeader moves `bytes` and `size`
// past them, so the rest of the same chunk goes straight to the decoder. Nothing may be fed after
// a successful Finish, which frees the decoder.
void LzmaStreamFileWriter::Feed(const uint8_t* bytes, size_t size)
{
    if (aborted || HasError())
        return;
    if (!lzmaHeaderRead)
    {
        ReadLzmaHeader(bytes, size);
        if (!lzmaHeaderRead)
            return;
    }
    Decompress(bytes, size);
}

void LzmaStreamFileWriter::ReadLzmaHeader(const uint8_t*& bytes, size_t& size)
{
    char text[160];
    if (size < kLzmaHeaderSize)
    {
        std::snprintf(text, sizeof(text), "Invalid Kavri Web File (LZMA header to short, got %d, needed %d).",
                      int(size), int(kLzmaHeaderSize));
        SetErrorText(text);
        return;
    }
    // Byte 0 and the dictionary size in bytes 1 to 4 come before the size field.
    uncompressedTotal = ReadLittleEndianU32(bytes + 5);
    // The dictionary need not outgrow the data it decodes, and never passes the largest one the
    // common encoders' presets use; a match reaching further back fails as a decoding error.
    uint8_t properties[LZMA_PROPS_SIZE];
    std::copy(bytes, bytes + LZMA_PROPS_SIZE, properties);
    // For 1000000 bytes of data and a requested 64 MiB, this gives 1000000; for 100 bytes of data
    // it gives 4096. A smaller request is kept as it is.
    const uint32_t dictionary =
        std::min({ReadLittleEndianU32(bytes + 1), std::max<uint32_t>(uncompressedTotal, 4096), kLargestDictionary});
    // Written back in little-endian order, leaving byte 0 alone: 1000000 becomes 40 42 0F 00.
    for (int index = 0; index < 4; ++index)
        properties[1 + index] = uint8_t(dictionary >> (8 * index));

    decoder = static_cast<LzmaDecoderState*>(KAVRI_MALLOC_NULL(kMemFile, sizeof(LzmaDecoderState)));
    if (decoder == nullptr)
        return;
    // The state is raw memory, and LzmaDec_Allocate looks at its pointers, so they must be cleared
    // first.
    LzmaDec_Construct(&decoder->sdk);
    const SRes result = LzmaDec_Allocate(&decoder->sdk, properties, LZMA_PROPS_SIZE, &g_DecoderAllocator);
    if (result != SZ_OK)
    {
        // Only the state is freed here, as the SDK releases its own blocks when LzmaDec_Allocate
        // fails.
        KAVRI_FREE(kMemFile, decoder);
        decoder = nullptr;
        std::snprintf(text, sizeof(text),
                      "Invalid Kavri Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                      int(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
        SetErrorText(text);
        return;
    }
    LzmaDec_Init(&decoder->sdk);
    outputBuffer = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED_NULL(kMemFile, kOutputBufferSize, 16));
    if (outputBuffer == nullptr)
        return;
    // Set last, so that Decompress runs only with both a decoder and an output buffer.
    lzmaHeaderRead = true;
    bytes += kLzmaHeaderSize;
    size -= kLzmaHeaderSize;
}

// Decodes until a pass yields no output, which means that the input is used up or the total is
// reached. With all its input at hand, a total of 600000 comes out as 262144, 262144 and 75712
// bytes, then an empty pass ends the loop.
void LzmaStreamFileWriter::Decompress(const uint8_t* bytes, size_t size)
{
    for (;;)
    {
        const uint32_t done = produced.load(std::memory_order_relaxed);
        const uint32_t remaining = uncompressedTotal - done;
        SizeT outputSize = kOutputBufferSize;
        ELzmaFinishMode mode = LZMA_FINISH_ANY;
        // The last part is limited to what is left, and the SDK is told that the stream should end
        // there. With exactly 262144 bytes left, this happens in the next pass, with a limit of 0.
        if (remaining < kOutputBufferSize)
        {
            outputSize = remaining;
            mode = LZMA_FINISH_END;
        }
        // Both sizes go in as the room or input available and come back as the amounts really
        // written and used.
        SizeT consumed = size;
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&decoder->sdk, outputBuffer, &outputSize, bytes, &consumed, mode, &status) != SZ_OK)
        {
            SetErrorText("Invalid Kavri Web File (Decompression Failure).");
            return;
        }
        if (outputSize == 0)
            return;
        WriteOutput(outputBuffer, outputSize, done);
        // Raised only after the bytes are written; the release pairs with the acquire in
        // GetProcessedSize, so a thread that sees the new count also sees the effects of that
        // write.
        produced.store(done + uint32_t(outputSize), std::memory_order_release);
        bytes += consumed;
        size -= consumed;
    }
}

void LzmaStreamFileWriter::Finish()
{
    // Finalize runs only when the checks pass. After a failure of either, the decoder stays until
    // Abort or the destructor frees it.
    if (FinishChecks() && Finalize())
        FreeDecoder();
}

void LzmaStreamFileWriter::Abort()
{
    // Makes later Feed calls return before they reach the freed decoder.
    aborted = true;
    FreeDecoder();
}
