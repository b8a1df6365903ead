// The payloads of listed device operations as their entries lay them out: the bytes each command
// takes after its identifier (records packed to 4 bytes, 8-byte addresses, a bool one byte in a
// record and a word on its own, data blocks in their forms), the bytes a record holds, and the
// arguments the worker reads back.
#include <gtest/gtest.h>
#include <cstring>
#include <iterator>
#include <tuple>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatchSources.h"
#include "Runtime/GfxDevice/threaded/GfxOperationPayload.h"

namespace
{
// One row of the table below. The writer is a plain function pointer, so its lambda cannot
// capture: everything it passes is a constant, a file-level object or a local of the lambda
// itself.
struct PayloadCase
{
    const char* name;
    // Compared for equality with the stream's write position, so an extra padding word fails a
    // case just as a missing field does.
    size_t bytes; // after the identifier
    void (*write)(ThreadedStreamBuffer& stream);
};

// Lends its address to the CreateGpuProgram case as a reference to a creation object. It is really
// an int, so nothing may read through that reference.
int s_Caller = 0;
// The bytes all differ, so a block copied from a shifted address would not compare equal when it
// is read back.
const uint8_t kSixteenBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Sizes are spelled as sums where a payload has several parts. Parts given with sizeof follow
// their type when it grows, while plain numbers have to be changed by hand.
const PayloadCase kPayloadCases[] = {
    {"Clear: one record of a word, a colour, a float and a word", 28,
     [](ThreadedStreamBuffer& s) {
         // 4 + 16 + 4 + 4 = 28: the colour is four floats inside the record, not an address.
         WriteGfxArguments<kGfxCmd_Clear>(s, false, uint32_t(7), ColorRGBAf(1, 2, 3, 4), 0.5f, 3);
     }},
    {"SetBlendState: a proxy address and a float", 12,
     [](ThreadedStreamBuffer& s) {
         // 8 + 4 = 12. Packing to 4 bytes keeps the end free of padding; natural alignment of the
         // address would round the record up to 16.
         WriteGfxArguments<kGfxCmd_SetBlendState>(s, false, static_cast<const DeviceBlendState*>(nullptr), 0.5f);
     }},
    {"SetFFLighting: two bytes padded to a word, then a word", 8,
     [](ThreadedStreamBuffer& s) { WriteGfxArguments<kGfxCmd_SetFFLighting>(s, false, true, false, 3); }},
    {"SetTextureParams: seven words, the bool one byte of them", 28,
     [](ThreadedStreamBuffer& s) {
         // Five words, the bool filled up to a word because an int follows it, and that last int:
         // 7 * 4 = 28.
         WriteGfxArguments<kGfxCmd_SetTextureParams>(s, false, TextureID(5), kTexDim2D, 1, 2, 3, true, 1);
     }},
    {"SetBackfaceMode: a byte word", 4,
     [](ThreadedStreamBuffer& s) { WriteGfxArguments<kGfxCmd_SetBackfaceMode>(s, false, true); }},
    {"SetLight: a word and the light, two items", 4 + sizeof(GfxVertexLight),
     [](ThreadedStreamBuffer& s) { WriteGfxArguments<kGfxCmd_SetLight>(s, false, 2, GfxVertexLight()); }},
    {"SetColor: four floats in place", 16,
     [](ThreadedStreamBuffer& s) {
         const float color[4] = {1, 2, 3, 4};
         // Sixteen bytes and not eight: the floats themselves travel, so the local array may go
         // out of scope once the call returns.
         WriteGfxArguments<kGfxCmd_SetColor>(s, false, static_cast<const float*>(color));
     }},
    {"CreateGpuProgram: two addresses and the answer's", 24,
     [](ThreadedStreamBuffer& s) {
         GpuProgram* answer = nullptr;
         // 3 * 8 = 24. The source text goes as an address too, so its length does not change the
         // size, and the text has to outlive the command.
         WriteGfxArguments<kGfxCmd_CreateGpuProgram>(s, false, "source",
                                                     *reinterpret_cast<GpuProgramCreation*>(&s_Caller), &answer);
     }},
    {"CreateSparseTexture: six words and the answer's address", 32,
     [](ThreadedStreamBuffer& s) {
         SparseTextureTileSize answer;
         // 6 * 4 + 8 = 32. The address follows directly on the sixth word, and it is where the
         // answer is to be put, so it must stay valid until the command has run.
         WriteGfxArguments<kGfxCmd_CreateSparseTexture>(s, false, TextureID(1), 2, 3, 4, 5, 6, &answer);
     }},
    {"BeginDynamicBatching: channels, two words, a proxy, three words", 64,
     [](ThreadedStreamBuffer& s) {
         // The two words, the proxy and the three words take 8 + 8 + 12 = 28, which leaves 36 of
         // the 64 for the channels. The total is a literal, so it must be updated if
         // ChannelAssigns changes size.
         WriteGfxArguments<kGfxCmd_BeginDynamicBatching>(
             s, false, ChannelAssigns(), 1u, 2u, static_cast<VertexDeclaration*>(nullptr), 3, 4, kPrimitiveTriangles);
     }},
    {"DynamicBatchMesh: the matrix, then the vertex data and five more in one record", 64 + 44,
     [](ThreadedStreamBuffer& s) {
         // The five arguments after the vertex data are four words and an address, 24 bytes, which
         // leaves 20 of the 44 for VertexBufferData.
         WriteGfxArguments<kGfxCmd_DynamicBatchMesh>(s, false, Matrix4x4f(), VertexBufferData(), 0, 3,
                                                     static_cast<const uint16_t*>(nullptr), 0, 0);
     }},
    {"AddSpriteToDynamicBatch: the matrix, then two addresses and three words", 64 + 28,
     [](ThreadedStreamBuffer& s) {
         // 8 + 4 + 8 + 4 + 4 = 28. Vertices and indices are passed as addresses; the counts 4 and
         // 6 add no data to the stream.
         WriteGfxArguments<kGfxCmd_AddSpriteToDynamicBatch>(s, false, Matrix4x4f(), static_cast<const void*>(nullptr),
                                                            4, static_cast<const uint16_t*>(nullptr), 6, 0xffu);
     }},
    {"ImmediateTexCoord: a word, then three floats in one item", 16,
     [](ThreadedStreamBuffer& s) { WriteGfxArguments<kGfxCmd_ImmediateTexCoord>(s, false, 1, 0.5f, 0.25f, 0.0f); }},
    {"ImmediateBegin without channels: the type and a presence byte", 8,
     [](ThreadedStreamBuffer& s) {
         // The presence byte is filled up to a word, giving 4 + 4. It is written for null too,
         // because the reader needs it to know whether channels follow.
         WriteGfxArguments<kGfxCmd_ImmediateBegin>(s, false, kPrimitiveQuads,
                                                   static_cast<const ChannelAssigns*>(nullptr));
     }},
    {"ImmediateBegin with channels: the channels follow", 8 + sizeof(ChannelAssigns),
     [](ThreadedStreamBuffer& s) {
         const ChannelAssigns channels;
         WriteGfxArguments<kGfxCmd_ImmediateBegin>(s, false, kPrimitiveQuads, &channels);
     }},
    {"UploadTexture2D: the record without the data, then the block inline", 40 + 16,
     [](ThreadedStreamBuffer& s) {
         // Ten of the eleven arguments are words, 40 bytes; the data pointer is left out of the
         // record and its 16 bytes follow it.
         WriteGfxArguments<kGfxCmd_UploadTexture2D>(s, false, TextureID(1), kTexDim2D, kSixteenBytes, 16, 2, 2, 4, 1,
                                                    0u, 0, 0);
     }},
    {"UploadTexture2D in pointer form: the block is the caller's address", 40 + 8,
     [](ThreadedStreamBuffer& s) {
         // Differs from the case before in the ninth argument alone, 1u for 0u. That switches the
         // block from a copy to an 8-byte address, so the caller must keep the data alive.
         WriteGfxArguments<kGfxCmd_UploadTexture2D>(s, false, TextureID(1), kTexDim2D, kSixteenBytes, 16, 2, 2, 4, 1,
                                                    1u, 0, 0);
     }},
    {"UploadSparseTextureTile without data: the record alone", 24,
     [](ThreadedStreamBuffer& s) {
         // Six words without the pointer make 24. A null block adds nothing behind the record,
         // although the arguments after it are not zero.
         WriteGfxArguments<kGfxCmd_UploadSparseTextureTile>(s, false, TextureID(1), 0, 0, 0,
                                                            static_cast<const uint8_t*>(nullptr), 64, 8);
     }},
    {"UpdateGpuSkinningPose: a proxy, a word, then two matrices inline", 8 + 4 + 128,
     [](ThreadedStreamBuffer& s) {
         const Matrix4x4f bones[2];
         // Each matrix is 16 floats, 64 bytes, and the count of 2 decides how many are copied. As
         // they are copied, the local array need not outlive the call.
         WriteGfxArguments<kGfxCmd_UpdateGpuSkinningPose>(s, false, static_cast<GpuSkinningBuffer*>(nullptr),
                                                          static_cast<const Matrix4x4f*>(bones), 2);
     }},
    {"SetTextureName: the texture, the name's length, the name rounded to words", 4 + 4 + 4,
     [](ThreadedStreamBuffer& s) { WriteGfxArguments<kGfxCmd_SetTextureName>(s, false, TextureID(3), "ab"); }},
    {"UpdateComputeResources: each count, then its arrays element by element", 4 * 4 + (2 * 2 + 1 + 3) * 4,
     [](ThreadedStreamBuffer& s) {
         const TextureID textures[2] = {1, 2};
         const int binds[2] = {3, 4};
         const uint32_t samplers[1] = {5};
         const ComputeBufferID outputs[1] = {6};
         const TextureID outputTextures[1] = {7};
         const uint32_t outputBinds[1] = {8};
         // Four counts take 16 bytes. The elements are 2 * 2 words for the textures, 1 for the
         // sampler, none for the empty third group and 3 for the output, so 8 * 4 = 32 more. The
         // null arrays are allowed because their count is 0.
         WriteGfxArguments<kGfxCmd_UpdateComputeResources>(
             s, false, 2u, textures, binds, 1u, samplers, 0u, static_cast<const ComputeBufferID*>(nullptr),
             static_cast<const int*>(nullptr), 1u, outputs, outputTextures, outputBinds);
     }},
    {"DrawBuffers: the record, then a proxy and a stride per stream, then the ranges as one item",
     24 + sizeof(ChannelAssigns) + 2 * 12 + sizeof(DrawBuffersRange),
     [](ThreadedStreamBuffer& s) {
         const VertexStreamSource streams[2] = {{nullptr, 12}, {nullptr, 16}};
         const DrawBuffersRange range;
         // The record holds two proxies and two counts, 24 bytes, and the channels. Each stream
         // then takes 8 + 4 = 12; an array of VertexStreamSource copied as it stands in memory
         // could carry padding after the stride.
         WriteGfxArguments<kGfxCmd_DrawBuffers>(s, false, static_cast<IndexBuffer*>(nullptr), streams, 2, &range, 1,
                                                static_cast<VertexDeclaration*>(nullptr), ChannelAssigns());
     }},
    {"SkinOnGpu: four proxies and four words in one record", 48,
     [](ThreadedStreamBuffer& s) {
         // 4 * 8 + 4 * 4 = 48. Three words stand between the second and third proxy, so natural
         // alignment would pad there and at the end and give 56.
         WriteGfxArguments<kGfxCmd_SkinOnGpu>(
             s, false, static_cast<VertexBuffer*>(nullptr), static_cast<VertexBuffer*>(nullptr), 1, 2u, 3,
             static_cast<VertexBuffer*>(nullptr), static_cast<GpuSkinningBuffer*>(nullptr), 4u);
     }},
};

TEST(GfxOperationPayload, EachListedPayloadTakesTheBytesOfItsLayout)
{
    for (const PayloadCase& c : kPayloadCases)
    {
        // A fresh stream for each case, so the write position is the size of this payload alone.
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
        c.write(stream);
        EXPECT_EQ(stream.GetWritePos(), c.bytes) << c.name;
    }
}

// Copies what has been written so far, from the start of the buffer up to the write position.
// Unused capacity behind it is left out, so vectors can be compared whole.
std::vector<uint8_t> WrittenBytes(const ThreadedStreamBuffer& stream)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(stream.GetBuffer());
    return std::vector<uint8_t>(bytes, bytes + stream.GetWritePos());
}

TEST(GfxOperationPayload, RecordsHoldTheirFieldsAtPackedOffsetsWithZeroPadding)
{
    ThreadedStreamBuffer lighting(ThreadedStreamBuffer::kModeGrowable, 0);
    WriteGfxArguments<kGfxCmd_SetFFLighting>(lighting, false, true, true, 0x01020304);
    // Bytes 2 and 3 are the padding before the int and must be zero, not leftovers from memory.
    // The int appears low byte first, 4 3 2 1, so the expectation holds for little-endian targets.
    EXPECT_EQ(WrittenBytes(lighting), (std::vector<uint8_t>{1, 1, 0, 0, 4, 3, 2, 1}));

    ThreadedStreamBuffer params(ThreadedStreamBuffer::kModeGrowable, 0);
    WriteGfxArguments<kGfxCmd_SetTextureParams>(params, false, TextureID(9), kTexDim3D, 1, 2, 3, true, 5);
    const std::vector<uint8_t> bytes = WrittenBytes(params);
    ASSERT_EQ(bytes.size(), 28u);
    uint32_t words[7];
    // Copied into words rather than read through a cast pointer, which would break the aliasing
    // and alignment rules.
    memcpy(words, bytes.data(), sizeof(words));
    EXPECT_EQ(words[0], 9u);
    EXPECT_EQ(words[1], uint32_t(kTexDim3D));
    EXPECT_EQ(words[5], 1u) << "the bool is the low byte of its word, the rest zero";
    EXPECT_EQ(words[6], 5u);

    ThreadedStreamBuffer resources(ThreadedStreamBuffer::kModeGrowable, 0);
    const TextureID textures[2] = {10, 11};
    const int binds[2] = {20, 21};
    const ComputeBufferID outputs[1] = {30};
    const uint32_t outputBinds[1] = {31};
    const TextureID outputTextures[1] = {32};
    // The third group has arrays but a count of 0, so it must write its count and nothing else.
    WriteGfxArguments<kGfxCmd_UpdateComputeResources>(resources, false, 2u, textures, binds, 0u,
                                                      static_cast<const uint32_t*>(nullptr), 0u, outputs, binds, 1u,
                                                      outputs, outputTextures, outputBinds);
    const std::vector<uint8_t> arrays = WrittenBytes(resources);
    std::vector<uint32_t> arrayWords(arrays.size() / 4);
    memcpy(arrayWords.data(), arrays.data(), arrays.size());
    // Read as groups: 2 with the pairs 10 20 and 11 21, then 0, then 0, then 1 with 30 32 31.
    // Writing one whole array after the other would give 10 11 20 21 instead.
    EXPECT_EQ(arrayWords, (std::vector<uint32_t>{2, 10, 20, 11, 21, 0, 0, 1, 30, 32, 31}))
        << "the elements of a count's arrays interleaved, element by element";
}

// The payloads lie back to back with no identifiers between them, so the reads below must follow
// the order of the writes. A read that takes too much or too little spoils the ones after it.
TEST(GfxOperationPayload, TheReaderGetsBackWhatTheWriterWrote)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
    WriteGfxArguments<kGfxCmd_Clear>(stream, false, uint32_t(7), ColorRGBAf(1, 2, 3, 4), 0.5f, -3);
    WriteGfxArguments<kGfxCmd_UploadTexture2D>(stream, false, TextureID(11), kTexDim2D, kSixteenBytes, 16, 2, 2, 4, 1,
                                               0u, 0, 1);
    const ChannelAssigns channels;
    WriteGfxArguments<kGfxCmd_ImmediateBegin>(stream, false, kPrimitiveLines, &channels);
    WriteGfxArguments<kGfxCmd_SetTextureName>(stream, false, TextureID(3), "name");
    // Twenty elements exceed the 16 that a group can carry. The values follow the index, so
    // element 15 must come back as texture 115 with bind 15.
    TextureID manyTextures[20];
    int manyBinds[20];
    for (int i = 0; i < 20; ++i)
    {
        manyTextures[i] = TextureID(100 + i);
        manyBinds[i] = i;
    }
    WriteGfxArguments<kGfxCmd_UpdateComputeResources>(
        stream, false, 20u, manyTextures, manyBinds, 0u, static_cast<const uint32_t*>(nullptr), 0u,
        static_cast<const ComputeBufferID*>(nullptr), static_cast<const int*>(nullptr), 0u,
        static_cast<const ComputeBufferID*>(nullptr), static_cast<const TextureID*>(nullptr),
        static_cast<const uint32_t*>(nullptr));

    GeometryJobInstruction jobs[2];
    // Set on the second job, so the check also shows that the reader steps by the right element
    // size.
    jobs[1].vertexCount = 42;
    const float transform[3] = {1.0f, 2.0f, 3.0f};
    WriteGfxArguments<kGfxCmd_DynamicBatchGeometryJobs>(stream, false, static_cast<const GeometryJobInstruction*>(jobs),
                                                        2, transform, 3);

    ThreadedStreamBuffer read;
    // The size given is the allocated one, which may exceed what was written. The end of the data
    // is therefore checked by the position at the bottom.
    read.CreateReadOnly(stream.GetBuffer(), stream.GetAllocatedSize());
    // Shared by all the reads. Each result is checked before the next read, so no check depends on
    // an earlier result surviving the reuse.
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    const auto clear = ReadGfxArguments<kGfxCmd_Clear>(read, false, temporary);
    EXPECT_EQ(std::get<0>(clear), 7u);
    EXPECT_EQ(std::get<1>(clear).b, 3.0f);
    EXPECT_EQ(std::get<3>(clear), -3);
    auto upload = ReadGfxArguments<kGfxCmd_UploadTexture2D>(read, false, temporary);
    EXPECT_EQ(std::get<0>(upload), 11u);
    EXPECT_EQ(memcmp(std::get<2>(upload), kSixteenBytes, 16), 0) << "the block, read in place";
    EXPECT_EQ(std::get<10>(upload), 1);
    auto begin = ReadGfxArguments<kGfxCmd_ImmediateBegin>(read, false, temporary);
    EXPECT_EQ(std::get<0>(begin), kPrimitiveLines);
    // The optional channels come back as a value with a presence flag, where the writer took a
    // pointer that may be null.
    EXPECT_TRUE(std::get<1>(begin).present);
    auto name = ReadGfxArguments<kGfxCmd_SetTextureName>(read, false, temporary);
    EXPECT_STREQ(std::get<1>(name), "name");
    auto resources = ReadGfxArguments<kGfxCmd_UpdateComputeResources>(read, false, temporary);
    EXPECT_EQ(std::get<0>(resources), 16u) << "at most 16 elements travel";
    EXPECT_EQ(std::get<1>(resources).values[15], TextureID(115));
    EXPECT_EQ(std::get<2>(resources).values[15], 15);
    // Also shows that the elements were cut along with the count: had all 20 pairs been written,
    // this word would be texture 116.
    EXPECT_EQ(std::get<3>(resources), 0u);
    auto batch = ReadGfxArguments<kGfxCmd_DynamicBatchGeometryJobs>(read, false, temporary);
    // Asserted, not expected, since the next line indexes the second job.
    ASSERT_EQ(std::get<1>(batch), 2);
    EXPECT_EQ(std::get<0>(batch)[1].vertexCount, 42) << "the jobs follow their count as one item";
    ASSERT_EQ(std::get<3>(batch), 3);
    EXPECT_EQ(std::get<2>(batch)[2], 3.0f);
    // The reader has used up exactly the bytes the writer produced, over all six payloads.
    EXPECT_EQ(read.GetReadPos(), stream.GetWritePos());
}
} // namespace
