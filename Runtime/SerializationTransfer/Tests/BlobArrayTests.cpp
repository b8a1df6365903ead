/*
 * Exercises offset pointers, and arrays that a blob record stores as such a pointer plus a
 * separate count. Curve is the shared record: its Transfer wraps each pointer and count in a
 * BlobArrayRef, and the allocator that supplies storage on reading arrives as the transfer's user
 * data. CurveSource fills a curve, WriteCurve turns it into bytes, and ReadCurve or ReadChecked
 * reads bytes into a fresh curve whose arrays land in an ArenaAllocator. The tail field,
 * transferred last, shows whether the reader is still in step. Further tests pass the same record
 * to the type tree, remapping and blob writing transfers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>
#include "Runtime/SerializationTransfer/Blob/BlobArrayRef.h"
#include "Runtime/SerializationTransfer/Blob/BlobWrite.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

using TransferTest::LogCapture;

namespace
{
// Hands out storage from one heap block, far from the records on the stack that point into it.
class ArenaAllocator final : public BlobAllocator
{
public:
    // Storage is counted in 32-bit words, so the capacity should be a multiple of four: 64 bytes
    // become 16 words.
    explicit ArenaAllocator(size_t capacity) : m_Storage(new uint32_t[capacity / 4]), m_Capacity(capacity) {}

    // Bump allocation: the used mark is rounded up to the alignment, then moved past the new
    // range. The mask needs a power of two; with 5 bytes used and alignment 4, (5 + 3) & ~3 gives
    // 8. A request that does not fit returns null and leaves m_Used alone, so a smaller one can
    // still succeed afterwards.
    void* Allocate(size_t size, size_t alignment) override
    {
        // Counted before the room check, so that zero calls means no request at all, not even a
        // refused one.
        ++calls;
        const size_t start = (m_Used + alignment - 1) & ~(alignment - 1);
        if (start + size > m_Capacity)
            return nullptr;
        m_Used = start + size;
        return reinterpret_cast<uint8_t*>(m_Storage.get()) + start;
    }
    bool Owns(const void* address) const
    {
        const uint8_t* base = reinterpret_cast<const uint8_t*>(m_Storage.get());
        return address >= base && address < base + m_Capacity;
    }

    int calls = 0;

private:
    std::unique_ptr<uint32_t[]> m_Storage;
    size_t m_Capacity;
    size_t m_Used = 0;
};

// A blob record with two arrays, one count before its pointer and one after, and a field after
// them that shows whether a reader kept its place. The allocator comes in as the user data.
struct Curve // 28 bytes
{
    // Offsets in the record: keyCount 0, keys 4, flags 12, flagCount 20, tail 24. The 8-byte
    // pointers sit on 4-byte boundaries; with 8-byte alignment the record would grow to 32 bytes.
    uint32_t keyCount = 0;
    OffsetPtr<float> keys;
    OffsetPtr<uint32_t> flags;
    uint32_t flagCount = 0;
    uint32_t tail = 0;

    static const char* GetTypeString() { return "Curve"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The cast from void* is unchecked, so whoever sets the user data must pass a
        // BlobAllocator pointer or null. ReadCurve and ReadChecked take their parameter as
        // BlobAllocator* for that reason, not as a pointer to a derived class.
        BlobAllocator* allocator = static_cast<BlobAllocator*>(transfer.GetUserData());
        // The ref is a short-lived view of two members: a read through it shows up in keys and
        // keyCount themselves.
        BlobArrayRef<float> keyArray(keys, keyCount, allocator);
        transfer.Transfer(keyArray, "m_Keys");
        BlobArrayRef<uint32_t> flagArray(flags, flagCount, allocator);
        transfer.Transfer(flagArray, "m_Flags");
        transfer.Transfer(tail, "m_Tail");
    }
};
static_assert(sizeof(Curve) == 28, "the layout the tests expect");

// A written curve's source: two keys, one flag.
struct CurveSource
{
    // The curve points into the arrays beside it. A copied CurveSource would still point at the
    // first one's arrays, because copying an OffsetPtr keeps its target.
    Curve curve;
    float keys[2] = {1.5f, -2.0f};
    uint32_t flags[1] = {0xA0B0C0D0u};

    CurveSource()
    {
        curve.keyCount = 2;
        curve.keys.Set(keys);
        curve.flagCount = 1;
        curve.flags.Set(flags);
        curve.tail = 77;
    }
};

// Reads one curve from the start of the bytes. The user data has to be set before Transfer, since
// Curve::Transfer fetches the allocator first, and the cacher must stay alive until EndReading.
template<bool kSwap> void ReadCurve(const dynamic_array<uint8_t>& bytes, Curve& curve, BlobAllocator* allocator)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    transfer.SetUserData(allocator);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.Transfer(curve, "Base");
    reader.EndReading();
}

template<bool kSwap> dynamic_array<uint8_t> WriteCurve(Curve& curve) { return TransferTest::WriteValue<kSwap>(curve); }

// The ASSERT lines guard the element reads after them: a wrong count or a pointer outside the
// arena ends this helper before anything is dereferenced. They end only the helper, and the
// calling test goes on.
void ExpectReadBack(const Curve& curve, const ArenaAllocator& arena)
{
    ASSERT_EQ(2u, curve.keyCount);
    ASSERT_TRUE(arena.Owns(curve.keys.Get()));
    EXPECT_EQ(1.5f, curve.keys[0]);
    EXPECT_EQ(-2.0f, curve.keys[1]);
    ASSERT_EQ(1u, curve.flagCount);
    ASSERT_TRUE(arena.Owns(curve.flags.Get()));
    EXPECT_EQ(0xA0B0C0D0u, curve.flags[0]);
    EXPECT_EQ(77u, curve.tail);
}

// Gives a value's bit pattern so that floats can stand in an array of expected words. T must be 4
// bytes wide.
template<class T> uint32_t Bits(T value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}
} // namespace

TEST(OffsetPtr, ReachesTargetsAnywhereAndCopiesPointAtTheSameTarget)
{
    // A record on the heap and targets on the stack lie far more than 4 GB apart here.
    auto record = std::make_unique<OffsetPtr<float>>();
    float before[2] = {3.0f, 4.0f};
    ASSERT_TRUE(record->Set(&before[1]));
    EXPECT_EQ(&before[1], record->Get());
    EXPECT_EQ(4.0f, **record);

    // A copy (constructed or assigned) measures the distance from its own address: its stored
    // offset differs, its target does not.
    OffsetPtr<float> copied(*record);
    OffsetPtr<float> assigned;
    assigned = *record;
    for (const OffsetPtr<float>* copy : {&copied, &assigned})
    {
        EXPECT_EQ(&before[1], copy->Get());
        EXPECT_NE(record->GetOffset(), copy->GetOffset());
    }
    // Null has to be copied as null; measuring a distance from the new address would turn it into
    // a real offset.
    OffsetPtr<float> none;
    assigned = none;
    EXPECT_TRUE(assigned.IsNull());

    // Both directions, beyond the reach of 32 bits, keep their sign.
    const int64_t offsets[] = {int64_t(1) << 40, -(int64_t(1) << 40), -4, 8};
    for (int64_t offset : offsets)
    {
        record->SetOffset(offset);
        EXPECT_EQ(offset, record->GetOffset());
        // Unsigned addition wraps, so adding uintptr_t(-4) steps back four bytes. These made-up
        // addresses are compared, never dereferenced.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record.get()) + uintptr_t(offset),
                  reinterpret_cast<uintptr_t>(record->Get()));
    }

    // Its own address cannot be told from null.
    float* self = reinterpret_cast<float*>(record.get());
    // A distance of zero already stands for null, so Set refuses the pointer's own address by
    // returning false and leaves the pointer null. Setting null itself counts as success.
    EXPECT_FALSE(record->Set(self));
    EXPECT_TRUE(record->IsNull());
    EXPECT_TRUE(record->Set(nullptr));
    EXPECT_EQ(nullptr, record->Get());
}

TEST(BlobArray, StreamsCountThenElementsAndReadsIntoTheAllocatorInBothByteOrders)
{
    CurveSource source;
    const dynamic_array<uint8_t> native = WriteCurve<false>(source.curve);
    // In the stream each count comes straight before its elements, although flagCount lies behind
    // its pointer in the record. Six words make 24 bytes, and no offset is among them.
    const uint32_t expected[] = {2, Bits(1.5f), Bits(-2.0f), 1, 0xA0B0C0D0u, 77};
    ASSERT_EQ(sizeof(expected), native.size());
    EXPECT_EQ(0, memcmp(expected, native.data(), sizeof(expected)));

    const dynamic_array<uint8_t> swapped = WriteCurve<true>(source.curve);
    ASSERT_EQ(sizeof(expected), swapped.size());
    // Byte 3 is the low byte of the first count, 2, stored with its high byte first. Byte 16
    // starts the fifth word, 0xA0B0C0D0, whose high byte is 0xA0.
    EXPECT_EQ(0x02u, swapped[3]);
    EXPECT_EQ(0xA0u, swapped[16]);

    // Each read takes 8 bytes for the keys and 4 for the flag, so both reads fit into the 64
    // bytes.
    ArenaAllocator arena(64);
    Curve read;
    ReadCurve<false>(native, read, &arena);
    ExpectReadBack(read, arena);

    Curve readSwapped;
    ReadCurve<true>(swapped, readSwapped, &arena);
    ExpectReadBack(readSwapped, arena);
}

TEST(BlobArray, WithoutRoomTheArrayStaysEmptyAndTheReaderKeepsItsPlace)
{
    CurveSource source;
    const dynamic_array<uint8_t> bytes = WriteCurve<false>(source.curve);

    struct Case
    {
        const char* name;
        size_t capacity; // 0: no allocator at all
        const char* message;
        uint32_t keyCount; // read back
        uint32_t flagCount;
    };
    // With 4 bytes of capacity the two keys (8 bytes) are refused, but the arena's mark has not
    // moved, so the single flag (4 bytes) still fits and its count reads back as 1. Without an
    // allocator both arrays stay empty. In both cases the tail must come out as 77, which needs
    // the refused elements to be skipped in the stream.
    const Case cases[] = {
        {"no allocator", 0, "without a blob allocator", 0, 0},
        {"room for nothing", 4, "no room for an array of 2 elements", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ArenaAllocator> arena;
        if (c.capacity != 0)
            arena = std::make_unique<ArenaAllocator>(c.capacity);
        LogCapture log;
        Curve read;
        ReadCurve<false>(bytes, read, arena.get());
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(c.keyCount, read.keyCount);
        EXPECT_TRUE(read.keys.IsNull());
        EXPECT_EQ(c.flagCount, read.flagCount);
        EXPECT_EQ(77u, read.tail);
    }
}

TEST(BlobArray, AStoredCountBeyondTheDataTakesNothingFromTheAllocator)
{
    // The first four bytes are the count 0x0FFFFFFF, which would need 0x3FFFFFFC bytes of floats,
    // while only four bytes follow. The count has to be checked against the data before the
    // allocator is asked.
    const dynamic_array<uint8_t> bytes = TransferTest::BytesOf({0xFF, 0xFF, 0xFF, 0x0F, 1, 2, 3, 4});
    ArenaAllocator arena(64);
    LogCapture log;
    Curve read;
    ReadCurve<false>(bytes, read, &arena);
    EXPECT_EQ(0, arena.calls);
    EXPECT_EQ(0u, read.keyCount);
    EXPECT_TRUE(read.keys.IsNull());
}

TEST(BlobArray, DescribesItselfAsAVectorOfItsElements)
{
    Curve curve;
    TypeTree tree;
    ProxyTransfer transfer(tree, kNoTransferInstructionFlags, &curve, sizeof(curve));
    transfer.Transfer(curve, "Base");
    const std::string described = TypeTreeTestSupport::DescribeTree(tree);
    // Each search looks for a piece of the text, so the order of the lines is not checked. The
    // indentation shows the depth, and size=-1 marks nodes of variable length.
    EXPECT_NE(std::string::npos, described.find("  m_Keys (vector) size=-1"));
    EXPECT_NE(std::string::npos, described.find("    Array (Array) size=-1"));
    EXPECT_NE(std::string::npos, described.find("      data (float) size=4"));
    EXPECT_NE(std::string::npos, described.find("      data (unsigned int) size=4"));
    EXPECT_NE(std::string::npos, described.find("  m_Tail (unsigned int) size=4"));
}

namespace
{
// The stored form of an older curve: keys as integers, no flags.
struct OldCurve
{
    std::vector<int32_t> keys{3, -5, 8};
    uint32_t tail = 41;

    // Type string and field names repeat those of Curve, so that the stored fields can be matched
    // by name while the key type differs and m_Flags is missing.
    static const char* GetTypeString() { return "Curve"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(keys, "m_Keys");
        transfer.Transfer(tail, "m_Tail");
    }
};

// Describes the stored value in a type tree, writes it in the chosen byte order and reads it into
// a Curve guided by that tree. Writer and reader must agree on swap. Stored may be another type
// than Curve, which is how the conversion is tested.
template<class Stored> void ReadChecked(Stored& stored, bool swap, Curve& curve, BlobAllocator* allocator)
{
    TypeTree tree;
    ProxyTransfer describe(tree, kNoTransferInstructionFlags, &stored, sizeof(stored));
    describe.Transfer(stored, "Base");
    const dynamic_array<uint8_t> bytes =
        swap ? TransferTest::WriteValue<true>(stored) : TransferTest::WriteValue<false>(stored);

    ArrayCacheReader cacher(bytes);
    SafeBinaryRead transfer;
    CachedReader& reader = transfer.Init(tree.Root(), 0, bytes.size(),
                                         swap ? kConvertEndianess : kNoTransferInstructionFlags, kMemTempAlloc);
    transfer.SetUserData(allocator);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.Transfer(curve, "Base");
    reader.EndReading();
}
} // namespace

TEST(BlobArray, ReadsThroughAStoredTypeTreeByIndexOrByConversion)
{
    // Registers only into an empty table, so the test works alone as well as after another one
    // that has filled it.
    if (GetConverterCount() == 0)
        RegisterStandardConverters();

    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        CurveSource source;
        ArenaAllocator arena(64);
        Curve read;
        ReadChecked(source.curve, swap, read, &arena);
        ExpectReadBack(read, arena);
    }

    // Integer keys convert element by element; the missing flags stay empty.
    OldCurve old;
    ArenaAllocator arena(64);
    Curve read;
    ReadChecked(old, false, read, &arena);
    ASSERT_EQ(3u, read.keyCount);
    EXPECT_TRUE(arena.Owns(read.keys.Get()));
    EXPECT_EQ(-5.0f, read.keys[1]);
    EXPECT_EQ(8.0f, read.keys[2]);
    EXPECT_TRUE(read.flags.IsNull());
    EXPECT_EQ(41u, read.tail);

    // Without room the read goes on at the next stored field.
    ArenaAllocator full(4);
    LogCapture log;
    Curve cut;
    CurveSource source;
    ReadChecked(source.curve, false, cut, &full);
    EXPECT_EQ(0u, cut.keyCount);
    EXPECT_EQ(77u, cut.tail);
}

TEST(BlobArray, PointerRemappingLeavesItUntouched)
{
    CurveSource source;
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, true);
    // The transfer runs on the live record, so treating the array as something to fill would
    // change its pointer or count.
    transfer.Transfer(source.curve, "Base");
    EXPECT_EQ(source.keys, source.curve.keys.Get());
    EXPECT_EQ(2u, source.curve.keyCount);
}

TEST(BlobArray, BlobWriteKeepsCountsInPlaceAndElementsInBlocks)
{
    CurveSource source;
    BlobWrite::container_type blob;
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(source.curve, "Base");
    EXPECT_EQ(0u, writer.GetBlockDepth());

    // Record (28 bytes), the keys' block at 28, the flag's block at 36.
    ASSERT_EQ(28u + 8 + 4, blob.size());
    const Curve& copy = *reinterpret_cast<const Curve*>(blob.data());
    EXPECT_EQ(2u, copy.keyCount);
    // The keys pointer lies at byte 4 and its block starts at byte 28, so it stores 24.
    EXPECT_EQ(int64_t(28 - 4), copy.keys.GetOffset());
    EXPECT_EQ(-2.0f, copy.keys[1]);
    EXPECT_EQ(1u, copy.flagCount);
    EXPECT_EQ(0xA0B0C0D0u, copy.flags[0]);
    EXPECT_EQ(77u, copy.tail);

    // An empty array writes its zero count and a null pointer.
    Curve empty;
    BlobWrite::container_type emptyBlob;
    BlobWrite emptyWriter(emptyBlob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    emptyWriter.Transfer(empty, "Base");
    ASSERT_EQ(28u, emptyBlob.size());
    EXPECT_TRUE(reinterpret_cast<const Curve*>(emptyBlob.data())->keys.IsNull());
}
