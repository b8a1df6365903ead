/*
 * Checks how a view ID is written to a bit stream, read back and turned into text. Pack picks a
 * 16-bit or a 32-bit form by the size of the numbers, and leading bits tell Unpack which form and
 * which kind of ID follows. An ID too large for either form is refused with nothing written, and a
 * stream that ends early leaves the ID unassigned.
 */
#include "External/NetKit/NetKitBitStream.h"
#include "Runtime/Network/NetworkViewID.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct PackCase
{
    NetworkViewID id;
    std::vector<uint8_t> bytes;
    uint32_t bits;
};
} // namespace

// The rows sit on both sides of each limit: scene number 1023 still fits the short form's 10 bits
// and 1024 doesn't, and allocated 16383 fills 14 bits.
TEST(NetworkViewID, PacksIntoTheSmallestFormThatHoldsIt)
{
    const PackCase cases[] = {
        // 0 0 | prefix 1111 | number 1111111111
        {NetworkViewID::Scene(1023, 15), {0x3F, 0xFF}, 16},
        // 1 0 0, prefix 0 in 15 bits, number 1024 as its low byte then 6 bits of its high byte
        {NetworkViewID::Scene(1024, 0), {0x80, 0x00, 0x00, 0x04}, 32},
        // 0 1 | number: low byte 0xFF, then the low 6 bits of 0x3F
        {NetworkViewID::Allocated(16383), {0x7F, 0xFF}, 16},
        // 1 0 1 | number 16384: bytes 00 40 00, then 5 bits of 00
        {NetworkViewID::Allocated(16384), {0xA0, 0x08, 0x00, 0x00}, 32},
        {NetworkViewID::Allocated(1), {0x40, 0x40}, 16},
    };
    for (const PackCase& c : cases)
    {
        NetKit::BitStream stream;
        ASSERT_TRUE(c.id.Pack(stream)) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()), c.bytes)
            << c.id.ToString();
        NetworkViewID back;
        EXPECT_TRUE(back.Unpack(stream));
        EXPECT_EQ(back, c.id) << c.id.ToString();
    }
}

TEST(NetworkViewID, RefusesIDsNoFormHolds)
{
    // Each value is one past the long form's room: 14 bits of scene number, 15 of prefix and 29 of
    // allocated number.
    const NetworkViewID cases[] = {NetworkViewID::Scene(16384, 0), NetworkViewID::Scene(5, 32768),
                                   NetworkViewID::Allocated(536870912)};
    for (const NetworkViewID& id : cases)
    {
        NetKit::BitStream stream;
        EXPECT_FALSE(id.Pack(stream)) << id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
}

TEST(NetworkViewID, UnpackingTooFewBitsFailsAndLeavesTheUnassignedID)
{
    NetKit::BitStream full;
    NetworkViewID::Allocated(7).Pack(full);
    uint8_t bits[2];
    // The short form has 16 bits, so 15 leave it one short.
    full.ReadBits(bits, 15, false);
    NetKit::BitStream fifteen;
    fifteen.WriteBits(bits, 15, false);
    // Starts as a real ID, so the check below proves that the failed read reset it.
    NetworkViewID id = NetworkViewID::Scene(3, 3);
    EXPECT_FALSE(id.Unpack(fifteen));
    EXPECT_TRUE(id.IsUnassigned());

    NetKit::BitStream longForm; // a 32-bit form cut after 20 bits
    NetworkViewID::Allocated(100000).Pack(longForm);
    NetKit::BitStream cut;
    uint8_t some[3];
    longForm.ReadBits(some, 20, false);
    cut.WriteBits(some, 20, false);
    EXPECT_FALSE(id.Unpack(cut));
}

TEST(NetworkViewID, TextForms)
{
    EXPECT_EQ(NetworkViewID::Scene(5, 2).ToString(), "SceneID: 5 Level Prefix: 2");
    EXPECT_EQ(NetworkViewID::Allocated(7).ToString(), "AllocatedID: 7");
    EXPECT_TRUE(NetworkViewID().IsUnassigned());
    EXPECT_NE(NetworkViewID::Allocated(1), NetworkViewID());
}
