// The streamed kinds: the exact stream form in both byte orders, round trips of nested values,
// alignment, versioning answers, and damaged streams (truncated data, impossible counts).
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/ResourceImage.h"

using namespace TransferTest;

namespace
{
// Matched as a substring of the captured log. The damage tests ask for at least one hit, since one
// damaged stream may be reported several times.
const char kCorrupted[] = "is corrupted! Remove it and launch kavri again!";

// Stream position by position: 1 + 3 padding, 4, 2 + 2 padding, 4 + 5 + 3 padding, 4, 12, 4 + 4.
struct SmallRecord
{
    DECLARE_SERIALIZE(SmallRecord)
    bool enabled = false;
    int32_t id = 0;
    uint16_t count = 0;
    KavriStr name;
    ColorRGBA32 tint;
    PPtr<Object> target;
    std::vector<uint16_t> times;
};

// One template serves both writing and reading, so the order of these calls is the stream layout.
// Moving a line changes both expected byte arrays below.
template<class TransferFunction> void SmallRecord::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(enabled, "enabled");
    // The bool takes one byte, so three zero bytes follow and id starts at position 4. Scalars do
    // not pad themselves; strings do, which is why name needs no Align after it.
    transfer.Align();
    transfer.Transfer(id, "id");
    transfer.Transfer(count, "count");
    transfer.Align();
    transfer.Transfer(name, "name");
    transfer.Transfer(tint, "tint");
    transfer.Transfer(target, "target");
    transfer.Transfer(times, "times");
}

SmallRecord MakeSmallRecord()
{
    SmallRecord record;
    record.enabled = true;
    // Four different bytes, so a missing or doubled swap shows up at once in the comparison.
    record.id = 0x0A0B0C0D;
    record.count = 0x1234;
    // Five characters force three padding bytes after the text: 4 + 5 + 3 = 12.
    record.name = "abcde";
    record.tint = ColorRGBA32(1, 2, 3, 4);
    // A negative ID shows sign handling: -12 is 0xFFFFFFF4, stored as F4 FF FF FF or FF FF FF F4.
    record.target = PPtr<Object>(-12);
    record.times = {1, 2};
    return record;
}

// Adds up to 48 bytes: 4 + 4 + 4 + 12 + 4 + 12 + 8. The arrays are spelled out by hand, so a
// mistake made alike in writing and reading, which a round trip would hide, still fails here.
const dynamic_array<uint8_t> kSmallRecordLittleEndian =
    BytesOf({0x01, 0,    0,    0,                                      // enabled, padding
             0x0D, 0x0C, 0x0B, 0x0A,                                   // id
             0x34, 0x12, 0,    0,                                      // count, padding
             5,    0,    0,    0,    'a', 'b', 'c', 'd', 'e', 0, 0, 0, // name, padding
             1,    2,    3,    4,                                      // tint: r, g, b, a in either order
             0xF4, 0xFF, 0xFF, 0xFF, 0,   0,   0,   0,   0,   0, 0, 0, // target: file index = instance ID, path ID 0
             2,    0,    0,    0,    1,   0,   2,   0});               // times
// The same 48 positions as above. Only multi-byte numbers turn around, including the string length
// and the element count; the characters, the tint and the padding keep their places.
const dynamic_array<uint8_t> kSmallRecordBigEndian =
    BytesOf({0x01, 0, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0x12, 0x34, 0, 0, 0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0,
             1,    2, 3, 4, 0xFF, 0xFF, 0xFF, 0xF4, 0,    0,    0, 0, 0, 0, 0, 0, 0,   0,   0,   2,   0,   1, 0, 2});

// Compares with a freshly built record. EXPECT lets the comparison go on after a mismatch, so one
// run names every field that differs.
void ExpectSmallRecord(const SmallRecord& record)
{
    const SmallRecord expected = MakeSmallRecord();
    EXPECT_EQ(expected.enabled, record.enabled);
    EXPECT_EQ(expected.id, record.id);
    EXPECT_EQ(expected.count, record.count);
    EXPECT_EQ(expected.name, record.name);
    EXPECT_EQ(expected.tint, record.tint);
    EXPECT_EQ(expected.target, record.target);
    EXPECT_EQ(expected.times, record.times);
}

// Element type for SampleRecord::inner. Its string and vector make elements differ in stream size,
// so a wrong length in one element shifts all that follow it.
struct InnerRecord
{
    DECLARE_SERIALIZE(InnerRecord)
    KavriStr label;
    std::vector<int32_t> values;
    PPtr<Object> owner;
};

template<class TransferFunction> void InnerRecord::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(label, "label");
    transfer.Transfer(values, "values");
    transfer.Transfer(owner, "owner");
}

// Something of every family: scalars, strings, nested containers, maps, sets, pairs, pointers,
// the math value types and a gradient.
struct SampleRecord
{
    DECLARE_SERIALIZE(SampleRecord)
    bool flag = false;
    uint8_t byte = 0;
    char character = 0;
    int8_t signedByte = 0;
    int16_t shortValue = 0;
    uint16_t ushortValue = 0;
    int32_t intValue = 0;
    uint32_t uintValue = 0;
    float floatValue = 0;
    double doubleValue = 0;
    int64_t longValue = 0;
    uint64_t ulongValue = 0;
    KavriStr name;
    std::vector<KavriStr> names;
    dynamic_array<Vector3f> points;
    dynamic_array<uint8_t> blob;
    std::vector<std::vector<int32_t>> nested;
    std::vector<InnerRecord> inner;
    std::map<KavriStr, int32_t> table;
    std::map<int32_t, std::vector<KavriStr>> groups;
    std::set<int32_t> ids;
    std::pair<int32_t, float> pairValue;
    std::vector<std::pair<PPtr<Object>, PPtr<Object>>> links;
    PPtr<Object> target;
    Vector2f v2;
    Vector4f v4;
    Quaternionf rotation;
    ColorRGBAf color;
    ColorRGBA32 packed;
    RectT<float> rect;
    AABB bounds;
    Hash128 hash;
    BitField mask;
    GradientNEW gradient;
    std::vector<ColorRGBA32> palette;
};

// Any new field needs a line here, a value in MakeSampleRecord and a check in ExpectSampleRecord;
// otherwise the round trip passes without covering it.
template<class TransferFunction> void SampleRecord::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(flag, "flag");
    transfer.Transfer(byte, "byte");
    transfer.Transfer(character, "character");
    transfer.Transfer(signedByte, "signedByte");
    // The four one-byte fields above already end at position 4, so this adds no padding. It would
    // as soon as one of them were removed.
    transfer.Align();
    transfer.Transfer(shortValue, "shortValue");
    transfer.Transfer(ushortValue, "ushortValue");
    transfer.Transfer(intValue, "intValue");
    transfer.Transfer(uintValue, "uintValue");
    transfer.Transfer(floatValue, "floatValue");
    transfer.Transfer(doubleValue, "doubleValue");
    transfer.Transfer(longValue, "longValue");
    transfer.Transfer(ulongValue, "ulongValue");
    transfer.Transfer(name, "name");
    transfer.Transfer(names, "names");
    transfer.Transfer(points, "points");
    transfer.Transfer(blob, "blob");
    transfer.Transfer(nested, "nested");
    transfer.Transfer(inner, "inner");
    transfer.Transfer(table, "table");
    transfer.Transfer(groups, "groups");
    transfer.Transfer(ids, "ids");
    transfer.Transfer(pairValue, "pairValue");
    transfer.Transfer(links, "links");
    transfer.Transfer(target, "target");
    transfer.Transfer(v2, "v2");
    transfer.Transfer(v4, "v4");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(color, "color");
    transfer.Transfer(packed, "packed");
    transfer.Transfer(rect, "rect");
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(hash, "hash");
    transfer.Transfer(mask, "mask");
    transfer.Transfer(gradient, "gradient");
    // Has to stay the last field: the truncation test takes an empty palette as proof that the end
    // of the stream was lost.
    transfer.Transfer(palette, "palette");
}

// Gives fields values that differ from their defaults, so a field that reading skips is caught by
// the comparison.
SampleRecord MakeSampleRecord()
{
    SampleRecord r;
    r.flag = true;
    r.byte = 0xFE;
    r.character = 'q';
    r.signedByte = -7;
    r.shortValue = -1234;
    r.ushortValue = 54321;
    r.intValue = -123456789;
    r.uintValue = 0xDEADBEEF;
    r.floatValue = 3.25f;
    // Has no exact binary form, so the equality check passes only if the stored bits come back
    // unchanged.
    r.doubleValue = -1.0 / 3.0;
    r.longValue = -0x123456789ABCLL;
    r.ulongValue = 0xFEDCBA9876543210ULL;
    r.name = "engine";
    // Lengths 0, 1, 4 and 5 need 0, 3, 0 and 3 padding bytes, covering strings on both sides of
    // the four-byte boundary.
    r.names = {"", "a", "four", "fiver"};
    r.points = {Vector3f(1, 2, 3), Vector3f(-4, 5.5f, 6)};
    // Three bytes, so one byte of padding must be written and skipped before nested begins.
    r.blob = {9, 8, 7};
    // The empty first element checks that a count of zero does not disturb the elements after it.
    r.nested = {{}, {1}, {2, 3, 4}};
    r.inner = {{"first", {10, 20}, PPtr<Object>(-14)}, {"", {}, PPtr<Object>()}};
    r.table = {{"alpha", 1}, {"beta", -2}};
    r.groups = {{5, {"x", "yy"}}, {-1, {}}};
    // The order given here does not matter: a std::set iterates in sorted order, so the ids are
    // visited as 1, 2, 3.
    r.ids = {3, 1, 2};
    r.pairValue = {42, 0.5f};
    r.links = {{PPtr<Object>(-20), PPtr<Object>(-22)}};
    r.target = PPtr<Object>(4);
    r.v2 = Vector2f(0.25f, -0.5f);
    r.v4 = Vector4f(1, 2, 3, 4);
    r.rotation = Quaternionf(0, 0.7071f, 0, 0.7071f);
    r.color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    r.packed = ColorRGBA32(10, 20, 30, 40);
    r.rect = RectT<float>(1, 2, 30, 40);
    r.bounds.m_Center = Vector3f(1, 1, 1);
    r.bounds.m_Extent = Vector3f(2, 3, 4);
    // All sixteen bytes differ, 0x00 to 0x0F, so any two that change places make the comparison
    // fail.
    r.hash = Hash128(0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL);
    r.mask = BitField(0x80000021u);
    const GradientNEW::ColorKey colorKeys[3] = {
        {ColorRGBAf(1, 0, 0, 1), 0}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1}};
    const GradientNEW::AlphaKey alphaKeys[2] = {{0.0f, 0}, {1.0f, 1}};
    r.gradient.SetKeys(colorKeys, 3, alphaKeys, 2);
    r.palette = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(250, 251, 252, 253)};
    return r;
}

void ExpectSampleRecord(const SampleRecord& r)
{
    const SampleRecord e = MakeSampleRecord();
    EXPECT_EQ(e.flag, r.flag);
    EXPECT_EQ(e.byte, r.byte);
    EXPECT_EQ(e.character, r.character);
    EXPECT_EQ(e.signedByte, r.signedByte);
    EXPECT_EQ(e.shortValue, r.shortValue);
    EXPECT_EQ(e.ushortValue, r.ushortValue);
    EXPECT_EQ(e.intValue, r.intValue);
    EXPECT_EQ(e.uintValue, r.uintValue);
    EXPECT_EQ(e.floatValue, r.floatValue);
    EXPECT_EQ(e.doubleValue, r.doubleValue);
    EXPECT_EQ(e.longValue, r.longValue);
    EXPECT_EQ(e.ulongValue, r.ulongValue);
    EXPECT_EQ(e.name, r.name);
    EXPECT_EQ(e.names, r.names);
    EXPECT_TRUE(e.points == r.points);
    EXPECT_TRUE(e.blob == r.blob);
    EXPECT_EQ(e.nested, r.nested);
    // Fatal on purpose in effect: on a size mismatch it leaves this helper before the loop can
    // index past the shorter vector. The calling test itself carries on.
    ASSERT_EQ(e.inner.size(), r.inner.size());
    for (size_t i = 0; i < e.inner.size(); ++i)
    {
        EXPECT_EQ(e.inner[i].label, r.inner[i].label);
        EXPECT_EQ(e.inner[i].values, r.inner[i].values);
        EXPECT_EQ(e.inner[i].owner, r.inner[i].owner);
    }
    EXPECT_EQ(e.table, r.table);
    EXPECT_EQ(e.groups, r.groups);
    EXPECT_EQ(e.ids, r.ids);
    EXPECT_EQ(e.pairValue, r.pairValue);
    EXPECT_EQ(e.links, r.links);
    EXPECT_EQ(e.target, r.target);
    EXPECT_EQ(e.v2, r.v2);
    EXPECT_EQ(e.v4, r.v4);
    EXPECT_EQ(e.rotation, r.rotation);
    EXPECT_EQ(e.color, r.color);
    EXPECT_EQ(e.packed, r.packed);
    EXPECT_EQ(e.rect, r.rect);
    EXPECT_EQ(e.bounds, r.bounds);
    EXPECT_EQ(e.hash, r.hash);
    EXPECT_EQ(e.mask, r.mask);
    // Compares the whole object byte by byte, so key slots beyond the three colour and two alpha
    // keys in use must match as well.
    EXPECT_EQ(0, memcmp(&e.gradient, &r.gradient, sizeof(GradientNEW)));
    EXPECT_EQ(e.palette, r.palette);
}
}

TEST(StreamedBinary, SmallRecordHasTheExactStreamFormInBothByteOrders)
{
    SmallRecord record = MakeSmallRecord();
    // The first template argument of WriteValue and ReadValue chooses swapping: false gives the
    // little-endian array, true the big-endian one.
    EXPECT_TRUE(kSmallRecordLittleEndian == WriteValue<false>(record));
    EXPECT_TRUE(kSmallRecordBigEndian == WriteValue<true>(record));

    SmallRecord little;
    // ReadValue returns the position where reading ended. Equality with the size proves that
    // nothing was left over, which the field checks alone would not show.
    EXPECT_EQ(kSmallRecordLittleEndian.size(), ReadValue<false>(kSmallRecordLittleEndian, little));
    ExpectSmallRecord(little);
    SmallRecord big;
    EXPECT_EQ(kSmallRecordBigEndian.size(), ReadValue<true>(kSmallRecordBigEndian, big));
    ExpectSmallRecord(big);
}

TEST(StreamedBinary, NestedValuesRoundTripInBothByteOrders)
{
    SampleRecord original = MakeSampleRecord();

    const dynamic_array<uint8_t> little = WriteValue<false>(original);
    SampleRecord fromLittle;
    EXPECT_EQ(little.size(), ReadValue<false>(little, fromLittle));
    ExpectSampleRecord(fromLittle);

    const dynamic_array<uint8_t> big = WriteValue<true>(original);
    // Byte order changes no length and no padding, so both streams must be equally long.
    EXPECT_EQ(little.size(), big.size());
    // Guards the test itself: if swapping did nothing, both round trips would still succeed.
    EXPECT_FALSE(little == big);
    SampleRecord fromBig;
    EXPECT_EQ(big.size(), ReadValue<true>(big, fromBig));
    ExpectSampleRecord(fromBig);

    // Reading overwrites containers instead of appending to them.
    EXPECT_EQ(big.size(), ReadValue<true>(big, fromBig));
    ExpectSampleRecord(fromBig);
}

namespace
{
// Puts an int directly behind a string and a bool array, so tail comes back wrong if either one's
// padding is written but not skipped, or the reverse.
struct AfterPadding
{
    DECLARE_SERIALIZE_NO_PPTR(AfterPadding)
    KavriStr text;
    dynamic_array<bool> bits;
    int32_t tail = 0;
};

// There is no Align call here: the string and the bool array must pad themselves for tail to land
// on a multiple of four.
template<class TransferFunction> void AfterPadding::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(text, "text");
    transfer.Transfer(bits, "bits");
    transfer.Transfer(tail, "tail");
}
}

TEST(StreamedBinary, StringsAndByteContainersArePaddedToFourBytes)
{
    struct Case
    {
        const char* what;
        std::function<dynamic_array<uint8_t>()> write;
        // The whole stream, including the four-byte count in front.
        size_t size;
    };
    auto writeString = [](const char* text) {
        // Only the pointer is captured, which is enough for the string literals passed below but
        // would dangle for a temporary string's text.
        return [text]() {
            KavriStr value(text);
            return WriteValue<false>(value);
        };
    };
    auto writeBytes = [](std::initializer_list<uint8_t> list) {
        // The bytes are copied into a vector because the array behind an initializer_list is gone
        // by the time the loop calls the lambda.
        return [values = std::vector<uint8_t>(list)]() {
            dynamic_array<uint8_t> value(kMemTempAlloc);
            value.assign(values.begin(), values.end());
            return WriteValue<false>(value);
        };
    };
    // A padded size is 4 for the count plus the bytes rounded up to a multiple of four: five
    // characters give 4 + 8 = 12. Zero or four bytes add no padding.
    const Case cases[] = {
        {"empty string", writeString(""), 4},
        {"1 character", writeString("a"), 8},
        {"4 characters", writeString("abcd"), 8},
        {"5 characters", writeString("abcde"), 12},
        {"no bytes", writeBytes({}), 4},
        {"3 bytes", writeBytes({1, 2, 3}), 8},
        {"4 bytes", writeBytes({1, 2, 3, 4}), 8},
        {"1 bool",
         [] {
             dynamic_array<bool> v({true}, kMemTempAlloc);
             return WriteValue<false>(v);
         },
         8},
        {"1 short: no padding",
         [] {
             // One short gives 4 + 2 = 6 bytes. A vector of two-byte elements is not padded by
             // itself, so a Transfer method that needs alignment afterwards has to call Align.
             std::vector<int16_t> v{7};
             return WriteValue<false>(v);
         },
         6},
        {"two strings",
         [] {
             // Each string is padded on its own inside the vector: 4 for the count, 4 + 1 + 3 for
             // "a" and 4 + 5 + 3 for "bcdef", 24 in all.
             std::vector<KavriStr> v{"a", "bcdef"};
             return WriteValue<false>(v);
         },
         4 + 8 + 12},
    };
    for (const Case& c : cases)
    {
        const dynamic_array<uint8_t> bytes = c.write();
        EXPECT_EQ(c.size, bytes.size()) << c.what;
    }

    // What follows the padding reads from the right place.
    AfterPadding value;
    value.text = "xyz";
    value.bits = {true, false, true};
    value.tail = 77;
    const dynamic_array<uint8_t> bytes = WriteValue<true>(value);
    // "xyz" takes 4 + 3 + 1 bytes, the three bools take 4 + 3 + 1, and tail takes 4.
    EXPECT_EQ(8u + 8u + 4u, bytes.size());
    AfterPadding back;
    ReadValue<true>(bytes, back);
    EXPECT_EQ("xyz", back.text);
    EXPECT_TRUE(back.bits == value.bits);
    EXPECT_EQ(77, back.tail);
}

TEST(StreamedBinary, StreamedKindsAlwaysSeeTheCurrentLayout)
{
    StreamedBinaryRead<false> nativeRead;
    StreamedBinaryRead<true> swappedRead;
    StreamedBinaryWrite<false> nativeWrite;
    StreamedBinaryWrite<true> swappedWrite;
    // A generic lambda, so the same checks run on four unrelated template instances. It is called
    // before Init and therefore also pins down the answers of a freshly constructed transfer.
    auto expectCurrent = [](auto& transfer, bool reading, bool swapping) {
        transfer.SetVersion(3);
        EXPECT_TRUE(transfer.IsCurrentVersion());
        for (int version : {1, 2, 3})
        {
            // Even versions 1 and 2 are not old after SetVersion(3), so upgrade branches in a
            // Transfer method do not run for these kinds.
            EXPECT_FALSE(transfer.IsOldVersion(version));
            EXPECT_FALSE(transfer.IsVersionSmallerOrEqual(version));
        }
        EXPECT_EQ(reading, transfer.IsReading());
        EXPECT_EQ(!reading, transfer.IsWriting());
        EXPECT_EQ(swapping, transfer.ConvertEndianess());
        EXPECT_FALSE(transfer.IsReadingBackwardsCompatible());
        EXPECT_FALSE(transfer.IsRemapPPtrTransfer());
        EXPECT_TRUE(transfer.IsSerializingForGameRelease());
        // The build target reported until Init is given another one.
        EXPECT_TRUE(transfer.GetBuildingTarget() == BuildTargetSelection(-2, 0));
    };
    expectCurrent(nativeRead, true, false);
    expectCurrent(swappedRead, true, true);
    expectCurrent(nativeWrite, false, false);
    expectCurrent(swappedWrite, false, true);

    // Two flags are combined to show that each can still be queried on its own.
    nativeRead.Init(kInstanceIDRemapping | kLoadedFromSerializedFile);
    EXPECT_TRUE(nativeRead.NeedsInstanceIDRemapping());
    EXPECT_TRUE(nativeRead.IsFlagSet(kLoadedFromSerializedFile));
    // The explicit target replaces the default checked above, and passing no flags leaves
    // remapping off.
    nativeWrite.Init(kNoTransferInstructionFlags, BuildTargetSelection(5, 1));
    EXPECT_FALSE(nativeWrite.NeedsInstanceIDRemapping());
    EXPECT_TRUE(nativeWrite.GetBuildingTarget() == BuildTargetSelection(5, 1));
}

TEST(StreamedBinary, GradientIsSixtyEightBytesWithTimesSwappedAndColoursInOrder)
{
    GradientNEW gradient;
    // Colour bytes are single bytes, so they must appear as 1, 2, 3, 4 at the start of both
    // streams.
    gradient.m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    // Lies at offset 34: eight keys of 4 bytes make 32, and the first 16-bit time takes 2 more.
    // Its two bytes differ, so swapping is visible.
    gradient.m_ColorTimes[1] = 0x1234;
    const dynamic_array<uint8_t> little = WriteValue<false>(gradient);
    const dynamic_array<uint8_t> big = WriteValue<true>(gradient);
    // ASSERT rather than EXPECT, because the checks below index up to byte 65.
    ASSERT_EQ(68u, little.size());
    ASSERT_EQ(68u, big.size());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i + 1, little[i]);
        EXPECT_EQ(i + 1, big[i]);
    }
    // ctime1 sits after the 8 keys and ctime0.
    EXPECT_EQ(0x34, little[34]);
    EXPECT_EQ(0x12, little[35]);
    EXPECT_EQ(0x12, big[34]);
    EXPECT_EQ(0x34, big[35]);
    // A default gradient already has two colour keys and two alpha keys. The counts are single
    // bytes, so byte order does not affect them.
    EXPECT_EQ(2, little[64]); // m_NumColorKeys
    EXPECT_EQ(2, little[65]); // m_NumAlphaKeys
}

TEST(StreamedBinary, GradientKeyCountsAreRepairedAfterReading)
{
    struct Case
    {
        uint8_t storedColorKeys, storedAlphaKeys, colorKeys, alphaKeys;
    };
    // Stored counts are brought into the range 2 to 8: 0 and 1 become 2, 9 and 255 become 8, while
    // 3 and 8 stay as they are.
    const Case cases[] = {{0, 1, 2, 2}, {9, 255, 8, 8}, {3, 8, 3, 8}};
    for (const Case& c : cases)
    {
        GradientNEW gradient;
        dynamic_array<uint8_t> bytes = WriteValue<false>(gradient);
        // The counts are patched in the finished stream, at the offsets pinned by the test above,
        // so the reading side alone has to correct them.
        bytes[64] = c.storedColorKeys;
        bytes[65] = c.storedAlphaKeys;
        GradientNEW back;
        ReadValue<false>(bytes, back);
        EXPECT_EQ(c.colorKeys, back.m_NumColorKeys);
        EXPECT_EQ(c.alphaKeys, back.m_NumAlphaKeys);
    }
}

TEST(StreamedBinary, StoredBooleansOtherThanZeroOrOneReadAsTrue)
{
    const dynamic_array<uint8_t> bytes = BytesOf({0, 1, 5, 0xFF});
    dynamic_array<bool> flags(kMemTempAlloc);
    // A little-endian count of 4 followed by the four raw bytes. Four bytes end on the boundary,
    // so no padding is needed.
    dynamic_array<uint8_t> stream = BytesOf({4, 0, 0, 0});
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    ReadValue<false>(stream, flags);
    ASSERT_EQ(4u, flags.size());
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_TRUE(flags[2]);
    EXPECT_TRUE(flags[3]);
}

TEST(StreamedBinary, TruncatedStreamsAreReportedAndReadAsZeros)
{
    SampleRecord original = MakeSampleRecord();
    const dynamic_array<uint8_t> full = WriteValue<false>(original);
    // The cuts give an empty stream, one ending among the leading one-byte fields, one ending a
    // single byte into floatValue (positions 16 to 19), one ending halfway, and one short of only
    // its last byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(17), full.size() / 2, full.size() - 1})
    {
        dynamic_array<uint8_t> truncated(kMemTempAlloc);
        truncated.assign(full.begin(), full.begin() + cut);
        // Created anew for each cut, so a message from one cut cannot satisfy the check of the
        // next.
        LogCapture log;
        SampleRecord back;
        const size_t end = ReadValue<false>(truncated, back);
        // The reported end must stay within the data even though later fields were still asked
        // for.
        EXPECT_LE(end, cut);
        // With only the last byte missing, the palette announces two colours, which need 8 bytes,
        // while 7 remain. The count is refused, so even the complete first colour is not read.
        EXPECT_GE(log.Count(kCorrupted), 1) << "cut at " << cut;
        // The palette is the last field: it never made it.
        EXPECT_TRUE(back.palette.empty()) << "cut at " << cut;
    }
}

TEST(StreamedBinary, ImpossibleCountsAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* what;
        dynamic_array<uint8_t> bytes;
        // Reads the bytes into a container of its own type and tells whether that container ended
        // up empty.
        std::function<bool(const dynamic_array<uint8_t>&)> readIsEmpty;
    };
    auto ints = [](const dynamic_array<uint8_t>& bytes) {
        // Starts with an element, so an empty result proves that a refused count clears the old
        // contents rather than leaving them.
        std::vector<int32_t> value{99};
        ReadValue<false>(bytes, value);
        return value.empty();
    };
    auto strings = [](const dynamic_array<uint8_t>& bytes) {
        std::vector<KavriStr> value;
        ReadValue<false>(bytes, value);
        return value.empty();
    };
    auto text = [](const dynamic_array<uint8_t>& bytes) {
        // Holds old text for the same reason. This case reads with swapping, so the length bytes
        // 40 00 00 00 mean 0x40000000.
        KavriStr value = "old";
        ReadValue<true>(bytes, value);
        return value.empty();
    };
    auto map = [](const dynamic_array<uint8_t>& bytes) {
        std::map<int32_t, int32_t> value{{1, 1}};
        ReadValue<false>(bytes, value);
        return value.empty();
    };
    // A count is checked against the bytes left, using the least an element can take. Three ints
    // need 12 bytes but 8 remain; five strings need at least 20 for their lengths but 12 remain.
    // FF FF FF FF is -1 as a signed count.
    const Case cases[] = {
        {"largest count", BytesOf({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}), ints},
        {"negative count", BytesOf({0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}), ints},
        {"one element too many", BytesOf({3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}), ints},
        {"strings need 4 bytes each", BytesOf({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), strings},
        {"huge swapped string length", BytesOf({0x40, 0, 0, 0, 'a', 'b', 'c', 'd'}), text},
        {"huge map", BytesOf({0, 0, 0, 0x10, 1, 0, 0, 0, 2, 0, 0, 0}), map},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_TRUE(c.readIsEmpty(c.bytes)) << c.what;
        EXPECT_GE(log.Count(kCorrupted), 1) << c.what;
    }

    // A count that fits is read.
    std::vector<int32_t> fits;
    // The limit is inclusive: two ints need 8 bytes and exactly 8 remain.
    ReadValue<false>(BytesOf({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}), fits);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), fits);
}

namespace
{
struct TypelessBlock
{
    DECLARE_SERIALIZE_NO_PPTR(TypelessBlock)
    std::vector<uint8_t> data;
    int32_t after = 0;
};

// Handles the size and the bytes as separate steps, so the method itself has to make room between
// them when reading.
template<class TransferFunction> void TypelessBlock::Transfer(TransferFunction& transfer)
{
    // Holds the real size when writing. When reading it is overwritten through the pointer, so its
    // starting value does not matter then.
    uint32_t size = uint32_t(data.size());
    transfer.TransferTypeless(&size, "data");
    // Must come after the size is known and before data.data() is taken, because resize can move
    // the storage.
    if (transfer.IsReading())
        data.resize(size);
    transfer.TransferTypelessData(size, data.data());
    transfer.Transfer(after, "after");
}
}

TEST(StreamedBinary, TypelessBlocksAreSizedPaddedAndChecked)
{
    TypelessBlock block;
    block.data = {'h', 'e', 'l', 'l', 'o'};
    block.after = -1;
    const dynamic_array<uint8_t> bytes = WriteValue<true>(block);
    // The size is swapped like any number, the block's bytes keep their order, and three bytes of
    // padding bring after to position 12.
    EXPECT_TRUE(bytes == BytesOf({0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    TypelessBlock back;
    EXPECT_EQ(bytes.size(), ReadValue<true>(bytes, back));
    EXPECT_EQ(block.data, back.data);
    EXPECT_EQ(-1, back.after);

    // An empty block still pads after its size, as the type tree describes it.
    TypelessBlock empty;
    const dynamic_array<uint8_t> emptyBytes = WriteValue<false>(empty);
    EXPECT_EQ(8u, emptyBytes.size());
    // Reads into the block that still holds "hello", so the check below also shows that old data
    // is dropped.
    EXPECT_EQ(emptyBytes.size(), ReadValue<false>(emptyBytes, back));
    EXPECT_TRUE(back.data.empty());

    // A size larger than the data is reported as 0, so nothing is allocated for it.
    LogCapture log;
    TypelessBlock damaged;
    // The size reads as 0xF0FFFFFF, about four billion, with only four bytes behind it. The resize
    // in Transfer would otherwise ask for that much memory.
    ReadValue<false>(BytesOf({0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3, 4}), damaged);
    EXPECT_TRUE(damaged.data.empty());
    EXPECT_GE(log.Count(kCorrupted), 1);
}

namespace
{
struct ImageBacked
{
    DECLARE_SERIALIZE_NO_PPTR(ImageBacked)
    dynamic_array<float> samples;
    int32_t after = 0;
};

template<class TransferFunction> void ImageBacked::Transfer(TransferFunction& transfer)
{
    // Must come before the array it applies to: the stream then holds a count and a byte offset
    // into the image in place of the elements.
    transfer.EnableResourceImage(kResourceImageResS);
    transfer.Transfer(samples, "samples");
    transfer.Transfer(after, "after");
}

// Sets up the reader by hand because the image has to be attached between Init and BeginReading.
// Returns the position where reading ended; a null image is allowed and is one of the cases
// tested.
size_t ReadImageBacked(const dynamic_array<uint8_t>& bytes, ResourceImage* image, ImageBacked& value)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<false> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.SetResourceImage(kResourceImageResS, image);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.Transfer(value, "value");
    return reader.EndReading();
}
}

TEST(StreamedBinary, ArraysCanReferToResourceImageBytesInPlace)
{
    // Each float equals its index, so a value read back tells which element it came from.
    alignas(16) float imageData[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ResourceImage image(imageData, sizeof(imageData), "test.resS");

    // Three floats at byte offset 8, then the next field.
    ImageBacked value;
    // The stream is only 12 bytes: count, offset and the after field. The floats themselves are
    // not in it.
    EXPECT_EQ(12u, ReadImageBacked(BytesOf({3, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0}), &image, value));
    ASSERT_EQ(3u, value.samples.size());
    // The array borrows the image's memory, so the image has to outlive the value.
    EXPECT_FALSE(value.samples.owns_data());
    // Byte offset 8 divided by 4 bytes per float is element 2, so samples[2] is imageData[4],
    // which is 4.
    EXPECT_EQ(imageData + 2, value.samples.data());
    EXPECT_EQ(4.0f, value.samples[2]);
    EXPECT_EQ(9, value.after);

    struct Case
    {
        const char* what;
        dynamic_array<uint8_t> bytes;
        ResourceImage* image;
        const char* message;
    };
    // The image holds 32 bytes. Three floats from offset 24 would end at 36, so the range is
    // refused although its start lies inside.
    const Case cases[] = {
        {"past the image's end", BytesOf({3, 0, 0, 0, 24, 0, 0, 0, 9, 0, 0, 0}), &image, "is too small"},
        {"no image", BytesOf({3, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}), nullptr,
         "Resource image for 'MemoryStream' couldn't be loaded!"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ImageBacked refused;
        ReadImageBacked(c.bytes, c.image, refused);
        EXPECT_TRUE(refused.samples.empty()) << c.what;
        // A refused reference still uses up its count and offset, so the next field is read from
        // the right place.
        EXPECT_EQ(9, refused.after) << c.what;
        // Exactly one report is expected per refusal, unlike the at-least-one checks for damaged
        // streams.
        EXPECT_EQ(1, log.Count(c.message)) << c.what;
    }
}

namespace
{
// Stands in for the persistent manager: instance ID n lives in file 1 as identifier n * 10.
class TestRemapper : public SerializedObjectIdentifierRemapper
{
public:
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                     LocalSerializedObjectIdentifier& identifier) override
    {
        identifier.localSerializedFileIndex = 1;
        // Widened to 64 bits before multiplying, so a large instance ID cannot overflow.
        identifier.localIdentifierInFile = int64_t(instanceID) * 10;
    }
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                     int32_t& instanceID) override
    {
        // Undoes the mapping above, 60 back to 6. An identifier in any file other than 1 gives
        // instance ID 0.
        instanceID = identifier.localSerializedFileIndex == 1 ? int32_t(identifier.localIdentifierInFile / 10) : 0;
    }
};
}

TEST(StreamedBinary, PointersUseTheFileRelativeFormWithInstanceIDRemapping)
{
    TestRemapper remapper;
    // The remapper is shared by all transfers and this one lives on the stack, so the previous one
    // is kept and put back at the end. Use EXPECT in between: a failing ASSERT would return early
    // and leave a dangling pointer installed.
    SerializedObjectIdentifierRemapper* previous = SetSerializedObjectIdentifierRemapper(&remapper);

    PPtr<Object> pointer(6);
    const dynamic_array<uint8_t> remapped = WriteValue<false>(pointer, kInstanceIDRemapping);
    // File index 1 in four bytes, then 6 * 10 = 60 as a 64-bit identifier straight after it, 12
    // bytes in all.
    EXPECT_TRUE(remapped == BytesOf({1, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0}));
    PPtr<Object> back;
    ReadValue<false>(remapped, back, kInstanceIDRemapping);
    EXPECT_EQ(6, back.GetInstanceID());

    // Without the flag the instance ID itself is stored and the path ID ignored.
    const dynamic_array<uint8_t> plain = WriteValue<true>(pointer);
    EXPECT_TRUE(plain == BytesOf({0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The last eight bytes are deliberately not zero, to show that they have no effect on the ID
    // read.
    ReadValue<true>(BytesOf({0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8}), back);
    EXPECT_EQ(8, back.GetInstanceID());

    SetSerializedObjectIdentifierRemapper(previous);
}

// A string handed over as bytes: straight out of the block when it lies in one, through a copy
// when it crosses into the next block, the empty text when its length is impossible; either
// way the reader ends padded to four bytes.
TEST(StreamedBinary, StringBytesAreHandedOverInPlaceOrCopiedAcrossBlocks)
{
    struct Case
    {
        const char* what;
        size_t start; // where the string's length lies (blocks are 256 bytes)
        int32_t storedLength;
        std::string expected;
        // Start plus four bytes of length plus the padded text. A refused length counts as zero,
        // so the reader then stops right after the length.
        size_t expectedEnd;
        bool inPlace;
    };
    const std::string text = "Light";
    // With the length at 248, the characters lie at 252 to 256: "Ligh" ends the first block and
    // "t" begins the second, so no single pointer into a block can cover them.
    const Case cases[] = {
        {"inside a block", 8, 5, text, 8 + 4 + 8, true},
        {"crossing into the next block", 248, 5, text, 248 + 4 + 8, false},
        {"empty", 8, 0, "", 8 + 4, true},
        {"longer than the data", 8, 1000, "", 8 + 4, true},
        {"negative", 8, -3, "", 8 + 4, true},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Room for the length, the text padded to eight bytes and four spare bytes, all zero at
        // first.
        bytes.resize(c.start + 4 + 8 + 4, 0);
        // Copied in the machine's own byte order, which is what the non-swapping reader below
        // expects.
        memcpy(bytes.data() + c.start, &c.storedLength, 4);
        // The text is present in every case, so an empty result comes from the stored length and
        // not from missing characters.
        memcpy(bytes.data() + c.start + 4, text.data(), text.size());
        const uint8_t* data = bytes.data();

        ArrayCacheReader cacher(bytes);
        StreamedBinaryRead<false> transfer;
        CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
        reader.BeginReading(&cacher, 0, bytes.size());
        reader.SetPosition(c.start);
        std::string got;
        bool inPlace = false;
        LogCapture log;
        // The characters are copied inside the callback because the pointer may refer to a
        // temporary copy. Comparing it with the address in the source array tells the two routes
        // apart.
        transfer.ReadStringBytes([&](const char* received, size_t length) {
            got.assign(received, length);
            inPlace = reinterpret_cast<const uint8_t*>(received) == data + c.start + 4;
        });
        EXPECT_EQ(c.expected, got) << c.what;
        EXPECT_EQ(c.expectedEnd, reader.GetPosition()) << c.what;
        // For an empty result only the length matters, so where the pointer leads is not checked.
        if (!c.expected.empty())
        {
            EXPECT_EQ(c.inPlace, inPlace) << c.what;
        }
        reader.EndReading();
        // Checked after EndReading, which has to give back any block still held, on the copying
        // route as well.
        EXPECT_EQ(0, cacher.GetLockCount()) << c.what;
    }
}
