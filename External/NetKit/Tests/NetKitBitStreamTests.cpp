/*
 * Checks the bit stream, the string compressor and the text forms of addresses and GUIDs without
 * any networking. Writes are compared with literal wire bytes, so a change of layout shows even if
 * reading and writing change together. Round trips then cover values that don't start on a byte
 * boundary, and short or false input checks that readers refuse it. The tests share no state and
 * can run in any order.
 */
#include "External/NetKit/NetKitAddress.h"
#include "External/NetKit/NetKitBitStream.h"
#include "External/NetKit/NetKitStringCompressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using NetKit::BitStream;

namespace
{
// Includes the last, partly filled byte, so the unused low bits take part in the comparison and
// are expected to be zero.
std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// One row of the table below: `what` names the case in a failure message, and `bits` catches a
// wrong length that the whole bytes would hide.
struct WriteCase
{
    const char* what;
    std::function<void(BitStream&)> write;
    std::vector<uint8_t> bytes;
    uint32_t bits;
};
} // namespace

TEST(NetKitBitStream, WritesValuesAsTheirWireBytes)
{
    // Bits fill a byte from its top: 1, 0, 1 gives 1010 0000, or 0xA0. After a single 1 bit, the
    // byte 0xFF spreads over two bytes as 0xFF 0x80, with 9 bits used.
    const WriteCase cases[] = {
        {"bits fill from the top",
         [](BitStream& s) { s.WriteBit(true), s.WriteBit(false), s.WriteBit(true); },
         {0xA0},
         3},
        {"uint16 in network order", [](BitStream& s) { s.WriteUInt16(0x1234); }, {0x12, 0x34}, 16},
        {"int32 in network order", [](BitStream& s) { s.WriteInt32(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}, 32},
        {"float as its bit pattern", [](BitStream& s) { s.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}, 32},
        {"uint64", [](BitStream& s) { s.WriteUInt64(0x0102030405060708ull); }, {1, 2, 3, 4, 5, 6, 7, 8}, 64},
        {"bytes after one bit are shifted",
         [](BitStream& s) { s.WriteBit(true), s.WriteUInt8(0xFF); },
         {0xFF, 0x80},
         9},
        {"14 right-aligned bits of a little-endian number",
         [](BitStream& s) {
             // The first byte goes out whole as BC. The 6 bits left are 101010, which move to the
             // top of the next byte as 1010 1000, or A8. The expected bytes hold on a
             // little-endian machine.
             uint32_t n = 0x2ABC; // bytes BC 2A; low 6 bits of 0x2A
             s.WriteBits(reinterpret_cast<uint8_t*>(&n), 14);
         },
         {0xBC, 0xA8},
         14},
        {"address inverted, then port",
         [](BitStream& s) {
             // 0x7F000001 inverted is 0x80FFFFFE; the port is written as it is.
             s.WriteAddress(NetKit::SystemAddress{0x7F000001u, 0x1234});
         },
         {0x80, 0xFF, 0xFF, 0xFE, 0x12, 0x34},
         48},
    };
    for (const WriteCase& c : cases)
    {
        BitStream stream;
        c.write(stream);
        EXPECT_EQ(Bytes(stream), c.bytes) << c.what;
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.what;
    }
}

TEST(NetKitBitStream, ReadsBackWhatWasWrittenAtAnyBitPosition)
{
    BitStream stream;
    // This single bit pushes the values that follow off the byte boundary, so the shifting paths
    // are tested.
    stream.WriteBit(true);
    stream.WriteUInt16(0xBEEF);
    stream.WriteInt32(-123456);
    stream.WriteFloat(-2.5f);
    stream.WriteInt64(-9);
    stream.WriteAddress(NetKit::SystemAddress{0x0A000002u, 80});
    // 0x1ABC already fits in 13 bits, so the mask leaves it unchanged.
    uint32_t thirteen = 0x1ABC & 0x1FFF;
    stream.WriteBits(reinterpret_cast<uint8_t*>(&thirteen), 13);

    bool bit = false;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    float f = 0;
    int64_t i64 = 0;
    NetKit::SystemAddress address;
    // Starts at zero because 13 bits don't fill it, and the comparison below looks at the whole
    // number.
    uint32_t back = 0;
    // Reads must follow the order of the writes, as the stream holds no type marks. A failed read
    // ends the chain.
    ASSERT_TRUE(stream.ReadBit(bit) && stream.ReadUInt16(u16) && stream.ReadInt32(i32) && stream.ReadFloat(f) &&
                stream.ReadInt64(i64) && stream.ReadAddress(address) &&
                stream.ReadBits(reinterpret_cast<uint8_t*>(&back), 13));
    EXPECT_TRUE(bit);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, -123456);
    EXPECT_EQ(f, -2.5f);
    EXPECT_EQ(i64, -9);
    EXPECT_EQ(address, (NetKit::SystemAddress{0x0A000002u, 80}));
    EXPECT_EQ(back, thirteen);
    // The writes add up to 1 + 16 + 32 + 32 + 64 + 48 + 13 = 206 bits, all of which must have been
    // consumed.
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

// A caller may try a read and go on after a failure, so neither the output nor the read position
// may move.
TEST(NetKitBitStream, ReadsPastTheEndFailAndChangeNothing)
{
    const uint8_t three[3] = {1, 2, 3};
    BitStream stream(three, 3);
    uint32_t value = 77;
    EXPECT_FALSE(stream.ReadUInt32(value));
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(stream.GetReadOffset(), 0u);
    uint64_t big = 5;
    EXPECT_FALSE(stream.ReadUInt64(big));
    NetKit::SystemAddress address;
    EXPECT_FALSE(stream.ReadAddress(address));
    EXPECT_TRUE(address.IsUnassigned());
    uint8_t bytes[4] = {};
    // One bit more than the 24 present is refused. The read of exactly 24 then shows that the
    // failures before it consumed nothing, and leaves no bit for the last read.
    EXPECT_FALSE(stream.ReadBits(bytes, 25));
    EXPECT_TRUE(stream.ReadBits(bytes, 24));
    bool bit = false;
    EXPECT_FALSE(stream.ReadBit(bit));
}

TEST(NetKitBitStream, CopiesUnreadBitsOfAnotherStream)
{
    BitStream source;
    source.WriteBit(true);
    source.WriteUInt8(0x5A);
    source.WriteBit(false);
    bool skip;
    source.ReadBit(skip);
    BitStream target;
    target.WriteBit(false);
    // The request for 100 bits is cut to the 9 unread ones. After the target's own 0 bit come
    // 01011010 and 0, giving 0010 1101 00, or 0x2D 0x00 in 10 bits.
    target.WriteFromStream(source, 100);
    EXPECT_EQ(target.GetNumberOfBitsUsed(), 10u);
    EXPECT_EQ(Bytes(target), (std::vector<uint8_t>{0x2D, 0x00}));
    EXPECT_EQ(source.GetNumberOfUnreadBits(), 0u);
}

TEST(NetKitStringCompressor, RoundTripsTextsAndCutsAtTheLimit)
{
    // The cases are an empty text, plain letters, bytes at the edges of the 1 to 255 range, and a
    // text longer than the limit, of which 4095 bytes must remain.
    const std::string texts[] = {"", "hello, world", "Ünïcödé bytes \x01\x7F\xFF", std::string(5000, 'x')};
    for (const std::string& text : texts)
    {
        BitStream stream;
        NetKit::EncodeString(text.c_str(), 4096, stream);
        stream.WriteUInt8(0xAB); // whatever follows stays readable
        std::vector<char> out(4096);
        ASSERT_TRUE(NetKit::DecodeString(out.data(), 4096, stream)) << text.size();
        EXPECT_EQ(std::string(out.data()), text.substr(0, 4095));
        uint8_t after = 0;
        EXPECT_TRUE(stream.ReadUInt8(after));
        EXPECT_EQ(after, 0xAB);
    }
}

// 'e' weighs 3860 and byte 1 only 2. Both streams carry the same 32-bit count in front, so the
// difference comes from the codes alone.
TEST(NetKitStringCompressor, CommonLettersTakeFewerBitsThanRareBytes)
{
    BitStream common, rare;
    NetKit::EncodeString("eeee", 4096, common);
    NetKit::EncodeString("\x01\x01\x01\x01", 4096, rare);
    EXPECT_LT(common.GetNumberOfBitsUsed(), rare.GetNumberOfBitsUsed());
}

TEST(NetKitStringCompressor, RefusesTruncatedAndLyingEncodings)
{
    BitStream whole;
    NetKit::EncodeString("truncate me", 4096, whole);
    char out[64] = "unchanged";
    // Dropping two bytes leaves fewer bits than the count claims, however the last byte was
    // padded. The old content of `out` must be gone as well.
    BitStream cut(whole.GetData(), whole.GetNumberOfBytesUsed() - 2);
    EXPECT_FALSE(NetKit::DecodeString(out, sizeof(out), cut));
    EXPECT_STREQ(out, "");

    BitStream lying;
    // The count claims 4294967295 bits while 32 follow.
    lying.WriteUInt32(0xFFFFFFFFu);
    lying.WriteUInt32(0);
    EXPECT_FALSE(NetKit::DecodeString(out, sizeof(out), lying));

    BitStream shortCount; // a count that ends inside a code
    // No byte weighs enough to sit directly under the root, so a single bit always stops at an
    // inner node.
    shortCount.WriteUInt32(1);
    shortCount.WriteBit(true);
    EXPECT_FALSE(NetKit::DecodeString(out, sizeof(out), shortCount));
}

TEST(NetKitAddress, TextFormsAndParsing)
{
    NetKit::SystemAddress address;
    EXPECT_EQ(address.ToString(), "UNASSIGNED_SYSTEM_ADDRESS");
    ASSERT_TRUE(address.FromString("localhost", 25000));
    EXPECT_EQ(address.ToString(), "127.0.0.1:25000");
    // A port inside the text wins over the one passed as argument, which serves as the default.
    ASSERT_TRUE(address.FromString("10.1.2.3:99", 25000));
    EXPECT_EQ(address.ToString(false), "10.1.2.3");
    EXPECT_EQ(address.port, 99);
    EXPECT_FALSE(address.FromString("", 1));
    NetKit::Guid guid;
    // This is the largest 64-bit number, so parsing has to cover the full unsigned range. Trailing
    // letters and a minus sign are refused.
    EXPECT_TRUE(NetKit::Guid::FromString("18446744073709551615", guid));
    EXPECT_EQ(guid.ToString(), "18446744073709551615");
    EXPECT_FALSE(NetKit::Guid::FromString("12x", guid));
    EXPECT_FALSE(NetKit::Guid::FromString("-1", guid));
}
