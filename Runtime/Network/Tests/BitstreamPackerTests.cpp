/*
 * Checks the packer against real bit streams, comparing exact bytes and bit counts so that a
 * change of wire format shows up. The first test packs without a delta; the next ones give the
 * packer a previous image and look at both the stream and the new image it builds. The rest cover
 * long strings and streams that end too early. In delta mode the image is what both ends must
 * agree on, so several tests compare it byte for byte.
 */
#include "External/NetKit/NetKitBitStream.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkViewID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Copies whole bytes, so a last byte in partial use is included: 25 bits give 4 bytes.
std::vector<uint8_t> Bytes(const NetKit::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// One row of the wire format table: a packing step, the bytes it must leave and their length in
// bits.
struct ValueCase
{
    const char* what;
    std::function<void(BitstreamPacker&)> pack;
    std::vector<uint8_t> bytes;
    // Checked apart from the bytes, which cannot tell one bit from eight: a lone true bit and a
    // full byte both occupy one byte.
    uint32_t bits;
};
} // namespace

TEST(BitstreamPacker, WritesValuesWithoutDeltaAsTheirWireBytes)
{
    const ValueCase cases[] = {
        {"bool is one bit",
         [](BitstreamPacker& p) {
             // Bits fill a byte from the top, so a single true gives 0x80.
             bool v = true;
             p.Serialize(v);
         },
         {0x80},
         1},
        {"char",
         [](BitstreamPacker& p) {
             char v = 'A';
             p.Serialize(v);
         },
         {0x41},
         8},
        {"short",
         [](BitstreamPacker& p) {
             // In two's complement -2 is 0xFFFE, sent high byte first.
             short v = -2;
             p.Serialize(v);
         },
         {0xFF, 0xFE},
         16},
        {"int",
         [](BitstreamPacker& p) {
             // 258 is 1 * 256 + 2, which shows the high byte first order in the last two bytes.
             int v = 258;
             p.Serialize(v);
         },
         {0, 0, 1, 2},
         32},
        {"float",
         [](BitstreamPacker& p) {
             // The 0.5 is the allowed change; without a delta there is nothing to compare with,
             // and the value is sent in full.
             float v = 2.0f;
             p.Serialize(v, 0.5f);
         },
         {0x40, 0, 0, 0},
         32},
        {"vector as three floats",
         [](BitstreamPacker& p) {
             Vector3f v(1, 0, -2);
             p.Serialize(v, 0);
         },
         {0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0},
         96},
        {"view ID packed",
         [](BitstreamPacker& p) {
             // The bits are 0 1 for a short allocated ID, then 00000001 000000 for the number, low
             // byte first: 0x40 0x40.
             NetworkViewID v = NetworkViewID::Allocated(1);
             p.Serialize(v);
         },
         {0x40, 0x40},
         16},
        {"byte run after a bit",
         [](BitstreamPacker& p) {
             // The run is not aligned to a byte: after the one false bit, 1, 2 and 3 sit one bit
             // to the right, which gives 00 81 01 80.
             bool b = false;
             uint8_t run[3] = {1, 2, 3};
             p.Serialize(b);
             p.Serialize(run, 3);
         },
         {0x00, 0x81, 0x01, 0x80},
         25},
    };
    for (const ValueCase& c : cases)
    {
        NetKit::BitStream stream;
        BitstreamPacker packer(stream, false);
        c.pack(packer);
        EXPECT_TRUE(packer.HasWritten()) << c.what;
        EXPECT_EQ(Bytes(stream), c.bytes) << c.what;
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.what;
    }
}

TEST(BitstreamPacker, DeltaFromAnEmptyImageSendsOnlyNonZeroValues)
{
    NetKit::BitStream stream;
    std::vector<uint8_t> image;
    // No previous image is given, so values are compared with zero.
    BitstreamPacker packer(stream, &image, nullptr, 0, false);
    int zero = 0, seven = 7;
    bool flag = true;
    packer.Serialize(zero);
    packer.Serialize(seven);
    packer.Serialize(flag);
    // 0 (unchanged), 1 then 7 in 32 bits, the bool's own bit.
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0x40, 0x00, 0x00, 0x01, 0xE0}));
    // 1 bit for the unchanged int, 1 + 32 for the changed one and 1 for the bool make 35.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 35u);
    // The image holds unchanged values as well: 4 + 4 + 1 bytes.
    EXPECT_EQ(image.size(), 9u);
    EXPECT_TRUE(packer.HasWritten());

    NetKit::BitStream read(stream.GetData(), stream.GetNumberOfBytesUsed());
    std::vector<uint8_t> received;
    BitstreamPacker reader(read, &received, nullptr, 0, true);
    // Started at 99 so that the 0 expected below must come from the reader, although the stream
    // carries no value for it.
    int a = 99, b = 99;
    bool c = false;
    reader.Serialize(a);
    reader.Serialize(b);
    reader.Serialize(c);
    EXPECT_TRUE(reader.NoError());
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 7);
    EXPECT_TRUE(c);
    EXPECT_EQ(received, image);
}

TEST(BitstreamPacker, FloatsWithinTheirDeltaStayUnchanged)
{
    struct Case
    {
        float previous, value;
        bool sent;
    };
    // The limit is inclusive: a change of exactly 0.5 is held back in either direction, and 0.5001
    // is sent.
    const Case cases[] = {{1.0f, 1.5f, false}, {1.0f, 1.5001f, true}, {1.0f, 0.5f, false}, {0, 0, false}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> previous(4);
        std::memcpy(previous.data(), &c.previous, 4);
        NetKit::BitStream stream;
        std::vector<uint8_t> image;
        BitstreamPacker packer(stream, &image, previous.data(), 4, false);
        float value = c.value;
        packer.Serialize(value, 0.5f);
        EXPECT_EQ(packer.HasWritten(), c.sent) << c.value;
        float kept;
        std::memcpy(&kept, image.data(), 4);
        // An unsent value leaves the previous one in the image. Later changes are thus measured
        // from the last value sent, and small steps cannot add up unnoticed.
        EXPECT_EQ(kept, c.sent ? c.value : c.previous) << c.value;
    }
}

TEST(BitstreamPacker, StringsGoThroughTheCompressorAndItsLimit)
{
    NetKit::BitStream stream;
    BitstreamPacker packer(stream, false);
    // 5000 characters exceed the limit, and the string is cut to 4095. The short one after it
    // proves that the reader still finds the next value.
    std::string longText(5000, 'a'), shortText = "hi";
    packer.Serialize(longText);
    packer.Serialize(shortText);
    NetKit::BitStream read(stream.GetData(), stream.GetNumberOfBytesUsed());
    BitstreamPacker reader(read, true);
    std::string a, b;
    reader.Serialize(a);
    reader.Serialize(b);
    EXPECT_EQ(a, std::string(4095, 'a'));
    EXPECT_EQ(b, "hi");

    std::vector<uint8_t> image;
    NetKit::BitStream delta;
    BitstreamPacker deltaPacker(delta, &image, nullptr, 0, false);
    deltaPacker.Serialize(shortText);
    // In the image a string is its length in four bytes, then its characters.
    EXPECT_EQ(image, (std::vector<uint8_t>{2, 0, 0, 0, 'h', 'i'}));
    NetKit::BitStream again;
    std::vector<uint8_t> second;
    BitstreamPacker unchanged(again, &second, image.data(), int(image.size()), false);
    unchanged.Serialize(shortText);
    EXPECT_FALSE(unchanged.HasWritten());
    // The same string against its own image costs one bit, the unchanged flag, yet the new image
    // is still complete.
    EXPECT_EQ(again.GetNumberOfBitsUsed(), 1u);
    EXPECT_EQ(second, image);
}

TEST(BitstreamPacker, ATruncatedStreamLeavesValuesAndReportsFailure)
{
    NetKit::BitStream stream;
    // Five bytes: one whole int and a single byte, too little for the second int or the rotation.
    stream.WriteInt32(5);
    stream.WriteUInt8(1);
    BitstreamPacker reader(stream, true);
    int first = 0, second = 42;
    Quaternionf rotation(1, 2, 3, 4);
    reader.Serialize(first);
    reader.Serialize(second);
    reader.Serialize(rotation, 0);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 42);
    EXPECT_EQ(rotation.w, 4.0f);
    EXPECT_FALSE(reader.NoError());

    NetKit::BitStream empty;
    std::vector<uint8_t> previous = {9, 0, 0, 0}, image;
    // With no bits at all not even the change flag can be read; the value then falls back to the
    // previous image, 9, and the error is reported.
    BitstreamPacker deltaReader(empty, &image, previous.data(), 4, true);
    int kept = 0;
    deltaReader.Serialize(kept);
    EXPECT_EQ(kept, 9);
    EXPECT_FALSE(deltaReader.NoError());
}
