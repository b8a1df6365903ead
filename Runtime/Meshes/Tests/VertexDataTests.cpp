// Vertex data: stream layouts, resizing, channel copies and format conversions, the loaded
// (legacy) channel descriptions, default values and the endian swap.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Meshes/VertexData.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A channel mask has one bit per channel, at the position of the channel's number.
const uint32_t kPositionBit = 1u << kShaderChannelVertex;
const uint32_t kNormalBit = 1u << kShaderChannelNormal;
const uint32_t kColorBit = 1u << kShaderChannelColor;
const uint32_t kTangentBit = 1u << kShaderChannelTangent;

// One layout request with its expected result. Streams that hold no channel are expected to have
// stride and offset 0.
struct StreamLayoutCase
{
    const char* name;
    uint32_t channels;
    VertexStreamsLayout streams;
    uint32_t vertexCount;
    uint8_t strides[4];
    uint32_t offsets[4];
    uint32_t dataSize;
};
} // namespace

TEST(VertexDataLayout, StreamsHoldTheirChannelsAtSixteenByteAlignedStarts)
{
    // Strides add up the channel sizes: position 12, normal 12 and tangent 16 make 40, and five
    // vertices make 200 bytes. Starts are rounded up to 16, but the total is not: the split case
    // ends at 128 + 108 = 236, and the colour case at 16 + 4 = 20.
    const StreamLayoutCase cases[] = {
        {"position, normal, tangent",
         kPositionBit | kNormalBit | kTangentBit,
         VertexStreamsLayout::SingleStream(),
         5,
         {40, 0, 0, 0},
         {0, 0, 0, 0},
         200},
        // Stream 1 starts at 40 x 3 = 120, rounded up to 128.
        {"all channels, skinned split",
         0xFF,
         VertexStreamsLayout::SkinnedSplit(),
         3,
         {40, 36, 0, 0},
         {0, 128, 0, 0},
         128 + 36 * 3},
        {"colour alone in stream 1",
         kPositionBit | kColorBit,
         {{kPositionBit, kColorBit, 0, 0}},
         1,
         {12, 4, 0, 0},
         {0, 16, 0, 0},
         20},
        {"no vertices", kPositionBit, VertexStreamsLayout::SingleStream(), 0, {12, 0, 0, 0}, {0, 0, 0, 0}, 0},
    };
    for (const StreamLayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        // Layout returns the size in bytes, and the stream and channel queries below depend on
        // this call having been made first.
        EXPECT_EQ(c.dataSize, data.Layout(c.vertexCount, c.channels, 0, c.streams, GetDefaultChannelFormats()));
        EXPECT_EQ(c.channels, data.GetChannelMask());
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            EXPECT_EQ(c.strides[s], data.GetStream(s).stride) << "stream " << s;
            EXPECT_EQ(c.offsets[s], data.GetStream(s).offset) << "stream " << s;
        }
    }
}

// Growing the stride moves every vertex after the first: vertex 1 starts at byte 24 before the
// tangent is added and at byte 40 afterwards. The values therefore have to be carried over channel
// by channel.
TEST(VertexDataLayout, AddingTheTangentKeepsTheOtherChannelsAndTheirValues)
{
    VertexData data;
    data.Resize(2, kPositionBit | kNormalBit, 0, VertexStreamsLayout::SingleStream(), GetDefaultChannelFormats());
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    for (uint32_t v = 0; v < 2; ++v)
        memcpy(data.GetChannelPointer(kShaderChannelVertex, v), positions + v * 3, 12);
    // Only the tangent is asked for, yet position and normal stay, so this mask adds to the
    // channels already present.
    data.Resize(2, kTangentBit, 0, VertexStreamsLayout::SingleStream(), GetDefaultChannelFormats());
    EXPECT_EQ(40u, data.GetStream(0).stride);
    EXPECT_EQ(80u, data.GetDataSize());
    // The new channel lies behind position and normal, 12 + 12 bytes into the vertex.
    EXPECT_EQ(24u, data.GetChannel(kShaderChannelTangent).offset);
    float second[3];
    memcpy(second, data.GetChannelPointer(kShaderChannelVertex, 1), 12);
    EXPECT_EQ(4.0f, second[0]);
    EXPECT_EQ(6.0f, second[2]);

    // With no vertices the storage is given up altogether, so the data pointer is null.
    data.Resize(0, 0, 0, VertexStreamsLayout::SingleStream(), GetDefaultChannelFormats());
    EXPECT_EQ(nullptr, data.GetDataPtr());
    EXPECT_EQ(0u, data.GetDataSize());
}

// Converts a single component per case and compares the first value written. The last part asks
// for a pair of formats without a rule, which must return false and log a message.
TEST(VertexDataConversion, EachFormatPairConvertsByItsRule)
{
    struct Case
    {
        const char* name;
        uint8_t sourceFormat;
        uint8_t sourceBytes[4];
        uint8_t destinationFormat;
        float expectedFloat; // for float destinations
        // Colour results go through the same signed field: 255 is held as -1 on both sides of the
        // comparison.
        int8_t expectedByte; // for byte and colour destinations
    };
    // The two negative values fix the rounding. Both match floor(x * 127 + 0.5): -0.5 gives
    // floor(-63.0) = -63, and -0.502 gives floor(-63.254) = -64, where cutting off the fraction
    // would give -63.
    const float overOne = 1.2f, minusHalf = -0.5f, minusAlmostHalf = -0.502f;
    uint8_t overOneBytes[4], minusHalfBytes[4], minusAlmostHalfBytes[4];
    memcpy(overOneBytes, &overOne, 4);
    memcpy(minusHalfBytes, &minusHalf, 4);
    memcpy(minusAlmostHalfBytes, &minusAlmostHalf, 4);
    // Halves are listed low byte first. 0x3C00 is 1, 0xC000 is -2, and 0x0001 is the smallest
    // denormal, 2 to the power of -24. A byte of 0x81 is -127 when signed, which divided by 127
    // gives -1.
    const Case cases[] = {
        {"float 1.2 to colour clamps to 255",
         kChannelFormatFloat,
         {overOneBytes[0], overOneBytes[1], overOneBytes[2], overOneBytes[3]},
         kChannelFormatColor,
         0,
         int8_t(255)},
        {"float -0.5 to byte is -63",
         kChannelFormatFloat,
         {minusHalfBytes[0], minusHalfBytes[1], minusHalfBytes[2], minusHalfBytes[3]},
         kChannelFormatByte,
         0,
         -63},
        {"float -0.502 to byte rounds down to -64",
         kChannelFormatFloat,
         {minusAlmostHalfBytes[0], minusAlmostHalfBytes[1], minusAlmostHalfBytes[2], minusAlmostHalfBytes[3]},
         kChannelFormatByte,
         0,
         -64},
        {"colour 255 to float is 1", kChannelFormatColor, {255, 0, 0, 0}, kChannelFormatFloat, 1.0f, 0},
        {"byte -127 to float is -1", kChannelFormatByte, {0x81, 0, 0, 0}, kChannelFormatFloat, -1.0f, 0},
        {"half 1.0 to float", kChannelFormatFloat16, {0x00, 0x3C, 0, 0}, kChannelFormatFloat, 1.0f, 0},
        {"half -2.0 to float", kChannelFormatFloat16, {0x00, 0xC0, 0, 0}, kChannelFormatFloat, -2.0f, 0},
        {"smallest half denormal", kChannelFormatFloat16, {0x01, 0x00, 0, 0}, kChannelFormatFloat, 5.9604645e-08f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The filler makes an element that was never written differ from the expected results.
        uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        ASSERT_TRUE(ConvertVertexElement(c.sourceBytes, c.sourceFormat, 1, out, c.destinationFormat, 1));
        if (c.destinationFormat == kChannelFormatFloat)
        {
            float value;
            memcpy(&value, out, 4);
            EXPECT_FLOAT_EQ(c.expectedFloat, value);
        }
        else
            EXPECT_EQ(c.expectedByte, int8_t(out[0]));
    }
    KavriTestSupport::LogCapture log;
    uint8_t in[2] = {1, 2}, out[2] = {0, 0};
    EXPECT_FALSE(ConvertVertexElement(in, kChannelFormatColor, 2, out, kChannelFormatByte, 2));
    EXPECT_TRUE(log.Contains("Unsupported conversion of vertex formats"));
}

// Source and destination hold the same channel with two and three floats, so the copy has to
// supply a component that the source lacks.
TEST(VertexDataConversion, CopyingIntoAWiderChannelZeroesTheExtraComponents)
{
    VertexChannelFormats narrow = GetDefaultChannelFormats();
    VertexChannelFormats wide = GetDefaultChannelFormats();
    wide.channels[kShaderChannelTexCoord0] = {kChannelFormatFloat, 3};
    const uint32_t uvBit = 1u << kShaderChannelTexCoord0;
    VertexData source, destination;
    source.Resize(1, uvBit, 0, VertexStreamsLayout::SingleStream(), narrow);
    destination.Resize(1, uvBit, 0, VertexStreamsLayout::SingleStream(), wide);
    const float uv[2] = {0.25f, 0.75f};
    memcpy(source.GetChannelPointer(kShaderChannelTexCoord0), uv, 8);
    // Filled with non-zero bytes first, so the zero expected in the third component must come from
    // the copy itself.
    memset(destination.GetChannelPointer(kShaderChannelTexCoord0), 0x7F, 12);
    CopyChannels(1, uvBit, source, destination);
    float out[3];
    memcpy(out, destination.GetChannelPointer(kShaderChannelTexCoord0), 12);
    EXPECT_EQ(0.25f, out[0]);
    EXPECT_EQ(0.75f, out[1]);
    EXPECT_EQ(0.0f, out[2]);
}

// Checks how a stored mask and its descriptors are turned into the current channels. Both older
// forms are accepted, while a count that fits neither is refused with a message and leaves no
// channels behind.
TEST(VertexDataLoading, LegacyAndUnknownDescriptorCountsGiveTheirLayouts)
{
    // The entries not set below stay zero, and a dimension of 0 means that the channel is absent.
    ChannelInfo six[6] = {};
    six[0] = {0, 0, kChannelFormatFloat, 3};
    six[2] = {0, 12, kChannelFormatColor, 1}; // stored with dimension 1
    six[5] = {0, 16, kChannelFormatFloat, 4}; // the tangent, sixth in the old order
    struct Case
    {
        const char* name;
        uint32_t storedMask;
        const ChannelInfo* stored;
        size_t storedCount;
        bool known;
        uint32_t expectedMask;
        // Expected colour dimension: 0 where the colour is absent, and 4 where it was stored as 1,
        // since the loader replaces the old count.
        uint8_t colorDimension;
    };
    const Case cases[] = {
        // Six channels without descriptors: bit 5 (the tangent then) moves to bit 7.
        {"no descriptors", kPositionBit | (1u << 5), nullptr, 0, true, kPositionBit | kTangentBit, 0},
        {"six descriptors", kPositionBit | kColorBit | (1u << 5), six, 6, true, kPositionBit | kColorBit | kTangentBit,
         4},
        {"five descriptors", kPositionBit, six, 5, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KavriTestSupport::LogCapture log;
        VertexData data;
        // The descriptors' place decides their meaning. The sixth entry has to land in the current
        // tangent channel with its four components, just as bit 5 of the mask does.
        EXPECT_EQ(c.known, data.SetLoadedChannels(c.storedMask, 2, c.stored, c.storedCount));
        EXPECT_EQ(c.expectedMask, data.GetChannelMask());
        EXPECT_EQ(c.colorDimension, data.GetChannel(kShaderChannelColor).dimension);
        EXPECT_EQ(!c.known, log.Contains("Unknown shader channel count"));
        if (c.expectedMask & kTangentBit)
            EXPECT_EQ(4, data.GetChannel(kShaderChannelTangent).dimension);
    }
}

TEST(VertexDataDefaults, ColoursBecomeWhiteAndEveryOtherChannelZero)
{
    VertexData data;
    data.Resize(3, kPositionBit | kColorBit, 0, VertexStreamsLayout::SingleStream(), GetDefaultChannelFormats());
    memset(data.GetDataPtr(), 0x11, data.GetDataSize());
    // The range covers vertices 1 and 2. Vertex 0 must keep the filler, which shows that the start
    // of the range is respected.
    data.InitDefaults(1, 2, kPositionBit | kColorBit);
    const uint8_t* first = data.GetChannelPointer(kShaderChannelColor, 0);
    const uint8_t* second = data.GetChannelPointer(kShaderChannelColor, 1);
    EXPECT_EQ(0x11, first[0]) << "vertices before the range stay";
    EXPECT_EQ(0xFF, second[0]);
    EXPECT_EQ(0xFF, second[3]);
    // Byte 11 is the last byte of the last vertex's position, so it shows that the clearing
    // reaches the end of both the channel and the range.
    EXPECT_EQ(0, data.GetChannelPointer(kShaderChannelVertex, 2)[11]);
}

TEST(VertexDataEndianness, FloatsAndHalvesAreReversedAndBytesLeftAlone)
{
    VertexChannelFormats formats = GetDefaultChannelFormats();
    // Two halves take four bytes, so the vertex is 12 + 4 + 4 = 20 bytes and contains elements of
    // four, two and one byte.
    formats.channels[kShaderChannelNormal] = {kChannelFormatFloat16, 2};
    VertexData data;
    data.Resize(1, kPositionBit | kNormalBit | kColorBit, 0, VertexStreamsLayout::SingleStream(), formats);
    uint8_t* vertex = data.GetDataPtr();
    for (uint32_t i = 0; i < data.GetStream(0).stride; ++i)
        vertex[i] = uint8_t(i);
    data.SwapEndianness();
    // The bytes were numbered by position, so the result shows where each one went: the three
    // floats turn round in fours, the two halves in pairs, and the colour at 16 to 19 stays.
    const uint8_t expected[] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 13, 12, 15, 14, 16, 17, 18, 19};
    // Must stop the test on a mismatch, because the loop below reads as many bytes as the expected
    // table has.
    ASSERT_EQ(sizeof(expected), data.GetStream(0).stride);
    for (size_t i = 0; i < sizeof(expected); ++i)
        EXPECT_EQ(expected[i], vertex[i]) << "byte " << i;
}
