#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlan.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

using TypeTreeTestSupport::DescribeRoot;
using TypeTreeTestSupport::WriteRoot;

namespace
{
// --- Layouts: a point and an item that holds one, in the stored and several expected forms ---

struct PlanPoint
{
    float x = -1, y = -1, z = -1;
    static const char* GetTypeString() { return "PlanPoint"; }
    void Fill(int i)
    {
        x = float(i);
        y = float(i) + 0.5f;
        z = -float(i);
    }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// Reads a stored point: fewer fields (extra stored ones), another order, a field not stored, a
// renamed field, a converted field.
struct PlanPointXZ
{
    float x = -1, z = -1;
    static const char* GetTypeString() { return "PlanPoint"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(z, "z");
    }
};
struct PlanPointReordered
{
    float x = -1, y = -1, z = -1;
    static const char* GetTypeString() { return "PlanPoint"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(z, "z");
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
struct PlanPointWithW
{
    float x = -1, y = -1, z = -1, w = 9;
    static const char* GetTypeString() { return "PlanPoint"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(w, "w");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};
struct PlanPointRenamed // "z" is now "depth" (the reader's rename table says so)
{
    float x = -1, y = -1, depth = -1;
    static const char* GetTypeString() { return "PlanPoint"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(depth, "depth");
    }
};
struct PlanPointDouble // stored floats read as doubles
{
    double x = -1, y = -1, z = -1;
    static const char* GetTypeString() { return "PlanPoint"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// An element whose size is not fixed (a string and an array inside it).
template<class Point> struct PlanItem
{
    std::string label;
    Point point;
    std::vector<int16_t> tags;
    uint8_t flag = 7;
    static const char* GetTypeString() { return "PlanItem"; }
    void Fill(int i)
    {
        label = std::string(size_t(i % 5), char('a' + i % 26));
        point.Fill(i);
        tags.assign(size_t(i % 3), int16_t(i));
        flag = uint8_t(i);
    }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(label, "m_Label");
        transfer.Transfer(point, "m_Point");
        transfer.Transfer(tags, "m_Tags");
        transfer.Transfer(flag, "m_Flag");
        transfer.Align();
    }
};
// The expected item: fields moved, one retyped (tags as int), one missing, one not stored.
template<class Point> struct PlanItemChanged
{
    std::vector<int32_t> tags;
    Point point;
    std::string label;
    int32_t added = 42;
    static const char* GetTypeString() { return "PlanItem"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "m_Tags");
        transfer.Transfer(point, "m_Point");
        transfer.Transfer(added, "m_Added");
        transfer.Transfer(label, "m_Label");
    }
};

// Reads none of the stored item's arrays, and asks for a field that is not stored: only the
// lookups walk over the arrays (and check their counts).
struct PlanItemSkipping
{
    std::string label;
    PlanPoint point;
    int32_t added = 42;
    static const char* GetTypeString() { return "PlanItem"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(label, "m_Label");
        transfer.Transfer(point, "m_Point");
        transfer.Transfer(added, "m_Added");
    }
};

// Reads the stored item's point, then its label (which lies before it), and nothing else.
struct PlanItemBackwards
{
    PlanPoint point;
    std::string label;
    static const char* GetTypeString() { return "PlanItem"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(point, "m_Point");
        transfer.Transfer(label, "m_Label");
    }
};

// A body whose lookups depend on the values it reads: odd kinds have an "a", even ones do not
// (the stored form always holds both). With a label the elements' size is not fixed.
template<bool kWithLabel> struct PlanChoiceStored
{
    int32_t kind = 0;
    float a = 0, b = 0;
    std::string label;
    static const char* GetTypeString() { return "PlanChoice"; }
    void Fill(int i)
    {
        kind = i;
        a = float(i) * 2;
        b = float(i) * 3;
        label = std::string(size_t(i), 'q');
    }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(kind, "m_Kind");
        transfer.Transfer(a, "m_A");
        transfer.Transfer(b, "m_B");
        if constexpr (kWithLabel)
            transfer.Transfer(label, "m_Label");
    }
};
template<bool kWithLabel> struct PlanChoice
{
    int32_t kind = -1;
    float a = -1, b = -1;
    std::string label;
    static const char* GetTypeString() { return "PlanChoice"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(kind, "m_Kind");
        if constexpr (kWithLabel)
            if (kind % 2 == 0)
                transfer.Transfer(label, "m_Label");
        if (kind % 2 != 0)
            transfer.Transfer(a, "m_A");
        transfer.Transfer(b, "m_B");
    }
};

template<class Element, bool kReadsTail = true> struct PlanHolder
{
    std::vector<Element> items;
    int32_t tail = -1;
    static const char* GetTypeString() { return "PlanHolder"; }
    void Fill(int count)
    {
        items.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            items[size_t(i)].Fill(i + 1);
        tail = 1234;
    }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(items, "m_Items");
        if constexpr (kReadsTail)
            transfer.Transfer(tail, "m_Tail");
    }
};

// --- Reading a case by name only and through plans ---

// What a read gave: the value as written back, where the reader stopped, whether it ran out,
// and what it logged.
struct PlanReadOutcome
{
    std::vector<uint8_t> value;
    size_t endPosition = 0;
    bool outOfBounds = false;
    std::string log;

    bool operator==(const PlanReadOutcome&) const = default;
};

void PrintTo(const PlanReadOutcome& outcome, std::ostream* out)
{
    *out << "{" << outcome.value.size() << " value bytes, end " << outcome.endPosition
         << (outcome.outOfBounds ? ", out of bounds" : "") << ", log \"" << outcome.log << "\"}";
}

template<class T>
PlanReadOutcome ReadWithPlans(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, bool plans,
                              TransferInstructionFlags flags, AllowNameConversions* renames)
{
    T value;
    PlanReadOutcome outcome;
    {
        TypeTreeTestSupport::LogCapture log;
        ArrayCacheReader reader(bytes);
        SafeBinaryRead transfer;
        CachedReader& cache = transfer.Init(stored.Root(), 0, bytes.size(), flags, kMemTempAlloc);
        cache.BeginReading(&reader, 0, bytes.size());
        transfer.SetAllowNameConversions(renames);
        transfer.SetReadPlansEnabled(plans);
        transfer.Transfer(value, "Base");
        outcome.outOfBounds = cache.IsOutOfBounds();
        outcome.endPosition = cache.EndReading();
        outcome.log = log.GetText();
    }
    const dynamic_array<uint8_t> written = WriteRoot<false>(value);
    outcome.value.assign(written.begin(), written.end());
    return outcome;
}

enum class PlanDamage
{
    kNone,
    kTruncated,   // the last quarter of the data is missing
    kHugeCount,   // the array's count claims more elements than the data holds
    kWrongCounts, // the counts inside the elements are garbage
    // The last item's tags count of PlanHolder<PlanItem<...>> filled with 6 items (item 6 holds
    // no tags: the count lies before its flag word and the tail) claims more than the data holds.
    kLastTagsCount,
};

struct PlanCaseOptions
{
    bool swapped = false;
    PlanDamage damage = PlanDamage::kNone;
    bool renames = false;
};

dynamic_array<uint8_t> Damage(dynamic_array<uint8_t> bytes, PlanDamage damage)
{
    switch (damage)
    {
        case PlanDamage::kNone: break;
        case PlanDamage::kTruncated: bytes.resize_uninitialized(bytes.size() * 3 / 4); break;
        case PlanDamage::kHugeCount:
        {
            const int32_t count = 0x7FFFFFF0;
            memcpy(bytes.data(), &count, 4);
            break;
        }
        case PlanDamage::kLastTagsCount:
        {
            const int32_t count = 0x7FFFFFF0;
            memcpy(bytes.data() + bytes.size() - 12, &count, 4);
            break;
        }
        case PlanDamage::kWrongCounts:
            for (size_t at = 8; at + 4 <= bytes.size(); at += 29)
                memset(bytes.data() + at, 0xFE, 4);
            break;
    }
    return bytes;
}

// Reads the stored holder as the expected one by name only, then through plans on a tree that
// has none yet (the first read records them, later reads replay them): every read must give
// the same outcome.
template<class Stored, class Expected> void ExpectPlansReadAsByName(const PlanCaseOptions& options)
{
    Stored stored;
    stored.Fill(6);
    const TypeTree tree = DescribeRoot(stored);
    const dynamic_array<uint8_t> bytes =
        Damage(options.swapped ? WriteRoot<true>(stored) : WriteRoot<false>(stored), options.damage);
    const TransferInstructionFlags flags = options.swapped ? kConvertEndianess : kNoTransferInstructionFlags;
    AllowNameConversions renames(false);
    if (options.renames)
        renames.Add("PlanPoint", "z", "depth");
    AllowNameConversions* table = options.renames ? &renames : nullptr;

    const TypeTree byNameTree = tree;
    const PlanReadOutcome byName = ReadWithPlans<Expected>(byNameTree, bytes, false, flags, table);
    EXPECT_EQ(GetReadPlanCount(byNameTree), 0u);

    const TypeTree planned = tree; // a copy starts without plans
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(ReadWithPlans<Expected>(planned, bytes, true, flags, table), byName) << "round " << round;
    EXPECT_GT(GetReadPlanCount(planned), 0u);
}

class ReadPlanTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (GetConverterCount() == 0)
            RegisterStandardConverters();
    }
};

TEST_F(ReadPlanTest, PlannedReadsMatchReadsByNameForEveryLayoutDifference)
{
    typedef void (*CaseFunction)(const PlanCaseOptions&);
    struct Case
    {
        const char* what;
        CaseFunction run;
        PlanCaseOptions options;
    };
    const PlanCaseOptions plain;
    const PlanCaseOptions swapped{true, PlanDamage::kNone, false};
    const PlanCaseOptions renamed{false, PlanDamage::kNone, true};
    const Case cases[] = {
        {"same layout", &ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPoint>>, plain},
        {"extra stored field", &ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPointXZ>>, plain},
        {"reordered fields", &ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPointReordered>>, plain},
        {"missing field", &ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPointWithW>>, plain},
        {"renamed field", &ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPointRenamed>>, renamed},
        {"rename table absent", &ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPointRenamed>>, plain},
        {"converted fields", &ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPointDouble>>, plain},
        {"byte-swapped data", &ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPointReordered>>, swapped},
        {"elements of variable size",
         &ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItem<PlanPoint>>>, plain},
        {"nested changes",
         &ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItemChanged<PlanPointWithW>>>, plain},
        {"nested rename",
         &ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItemChanged<PlanPointRenamed>>>,
         renamed},
        {"lookups that depend on values",
         &ExpectPlansReadAsByName<PlanHolder<PlanChoiceStored<false>>, PlanHolder<PlanChoice<false>>>, plain},
        {"lookups that depend on values, variable size",
         &ExpectPlansReadAsByName<PlanHolder<PlanChoiceStored<true>>, PlanHolder<PlanChoice<true>>>, plain},
        {"nested swapped",
         &ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItemChanged<PlanPointDouble>>>,
         swapped},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.run(c.options);
    }
}

TEST_F(ReadPlanTest, PlannedReadsOfDamagedDataFailAsReadsByName)
{
    const PlanDamage damages[] = {PlanDamage::kTruncated, PlanDamage::kHugeCount, PlanDamage::kWrongCounts};
    for (PlanDamage damage : damages)
    {
        SCOPED_TRACE(int(damage));
        const PlanCaseOptions options{false, damage, false};
        ExpectPlansReadAsByName<PlanHolder<PlanPoint>, PlanHolder<PlanPointWithW>>(options);
        ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItemChanged<PlanPointXZ>>>(options);
        ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItem<PlanPoint>>>(options);
        ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItemSkipping>>(options);
    }
    // Only the lookups walk over the last item's tags (nothing reads them, and nothing after them
    // is read): the replay must check their count as well, for a field that is not stored and
    // for one that lies before the previous one.
    const PlanCaseOptions lastCount{false, PlanDamage::kLastTagsCount, false};
    ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItemSkipping, false>>(lastCount);
    ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItemBackwards, false>>(lastCount);
    ExpectPlansReadAsByName<PlanHolder<PlanItem<PlanPoint>>, PlanHolder<PlanItem<PlanPoint>>>(lastCount);
}

// A stored tree that claims fixed sizes adding up to more than 4 GB before the field asked for.
struct PlanAfterHugeFields
{
    int32_t value = -1;
    static const char* GetTypeString() { return "PlanHuge"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "m_Value"); }
};

TEST_F(ReadPlanTest, HugeStoredSizesBeforeAFieldAreNotTruncatedByTheReplay)
{
    // Two fields of 0x7FFFFFFF bytes and one of 6: the value would lie 4 GB + 4 bytes in, past the
    // data (a replay that kept the byte count in 32 bits would read at 4).
    struct Row
    {
        const char* type;
        const char* name;
        int32_t size;
    };
    const Row rows[] = {
        {"PlanHuge", "Base", -1}, {"Blob", "m_A", 0x7FFFFFFF}, {"Blob", "m_B", 0x7FFFFFFF},
        {"Blob", "m_C", 6},       {"int", "m_Value", 4},
    };
    TypeTree tree;
    tree.m_Nodes.clear();
    for (const Row& row : rows)
    {
        TypeNode node = TypeNode::Make(uint8_t(tree.m_Nodes.empty() ? 0 : 1));
        node.m_TypeStrOffset = tree.InternString(row.type);
        node.m_NameStrOffset = tree.InternString(row.name);
        node.m_ByteSize = row.size;
        tree.m_Nodes.push_back(node);
    }
    dynamic_array<uint8_t> bytes;
    const uint8_t data[] = {1, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
    bytes.assign(data, data + sizeof(data));

    const PlanReadOutcome byName =
        ReadWithPlans<PlanAfterHugeFields>(tree, bytes, false, kNoTransferInstructionFlags, nullptr);
    EXPECT_TRUE(byName.outOfBounds);
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(ReadWithPlans<PlanAfterHugeFields>(tree, bytes, true, kNoTransferInstructionFlags, nullptr), byName)
            << "round " << round;
}

// --- What a recorded plan must not outlive ---

// A field named from a writable buffer: the same pointer can name another field next time.
char g_PlanFieldName[16] = "m_First";

struct PlanTwoFields
{
    int32_t first = 0, second = 0;
    static const char* GetTypeString() { return "PlanTwo"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "m_First");
        transfer.Transfer(second, "m_Second");
    }
};
struct PlanNamedField
{
    int32_t value = -1;
    static const char* GetTypeString() { return "PlanTwo"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, g_PlanFieldName);
    }
};

template<class T>
T ReadPlanValue(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, AllowNameConversions* renames = nullptr)
{
    T value;
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    transfer.SetAllowNameConversions(renames);
    transfer.Transfer(value, "Base");
    transfer.GetCachedReader().EndReading();
    return value;
}

TEST_F(ReadPlanTest, ReplaysFollowNamesAndRenamesThatChangedSinceRecording)
{
    PlanTwoFields stored;
    stored.first = 11;
    stored.second = 22;
    const TypeTree tree = DescribeRoot(stored);
    const dynamic_array<uint8_t> bytes = WriteRoot<false>(stored);

    // The same name pointer with other text.
    strcpy(g_PlanFieldName, "m_First");
    EXPECT_EQ(ReadPlanValue<PlanNamedField>(tree, bytes).value, 11);
    strcpy(g_PlanFieldName, "m_Second");
    EXPECT_EQ(ReadPlanValue<PlanNamedField>(tree, bytes).value, 22);
    strcpy(g_PlanFieldName, "m_First");

    // A rename entered into the reader's table after the plan recorded the field as not stored.
    AllowNameConversions renames(false);
    PlanPoint point;
    point.Fill(3);
    const TypeTree pointTree = DescribeRoot(point);
    const dynamic_array<uint8_t> pointBytes = WriteRoot<false>(point);
    EXPECT_EQ(ReadPlanValue<PlanPointRenamed>(pointTree, pointBytes, &renames).depth, -1);
    renames.Add("PlanPoint", "z", "depth");
    EXPECT_EQ(ReadPlanValue<PlanPointRenamed>(pointTree, pointBytes, &renames).depth, -3.0f);
    // And the plan holds for a reader without the table again.
    EXPECT_EQ(ReadPlanValue<PlanPointRenamed>(pointTree, pointBytes).depth, -1);
}

TEST_F(ReadPlanTest, TreesHoldABoundedNumberOfPlansAndDropThemWithTheirNodes)
{
    PlanHolder<PlanPoint> stored;
    stored.Fill(2);
    TypeTree tree = DescribeRoot(stored);
    const dynamic_array<uint8_t> bytes = WriteRoot<false>(stored);
    ReadPlanValue<PlanHolder<PlanPoint>>(tree, bytes);
    const size_t recorded = GetReadPlanCount(tree);
    EXPECT_GT(recorded, 0u);
    EXPECT_EQ(GetReadPlanCount(TypeTree(tree)), 0u) << "a copy starts without plans";

    // More pairs than a tree holds: the ones past the bound are not kept.
    static const char bodies[kMaxReadPlansPerTree + 8] = {};
    const ReadPlanStep step{};
    size_t kept = 0;
    for (const char& body : bodies)
        if (PublishReadPlan(tree, 1, &body, &step, 1) != nullptr)
            ++kept;
    EXPECT_EQ(GetReadPlanCount(tree), kMaxReadPlansPerTree);
    EXPECT_EQ(kept, kMaxReadPlansPerTree - recorded);
    EXPECT_EQ(FindReadPlan(tree, 1, &bodies[kMaxReadPlansPerTree + 7]), nullptr);
    // A full tree still reads correctly.
    EXPECT_EQ(ReadPlanValue<PlanHolder<PlanPoint>>(tree, bytes).items[1].z, -2.0f);

    tree.Reset();
    EXPECT_EQ(GetReadPlanCount(tree), 0u);
}

TEST_F(ReadPlanTest, ReadersOnSeveralThreadsShareOneTreesPlans)
{
    PlanHolder<PlanItem<PlanPoint>> stored;
    stored.Fill(40);
    const TypeTree tree = DescribeRoot(stored);
    const dynamic_array<uint8_t> bytes = WriteRoot<false>(stored);
    typedef PlanHolder<PlanItemChanged<PlanPointWithW>> Expected;
    const PlanReadOutcome byName = ReadWithPlans<Expected>(tree, bytes, false, kNoTransferInstructionFlags, nullptr);

    // A tree without plans: the threads race to record and publish them.
    const TypeTree shared = tree;
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
            {
                Expected value = ReadPlanValue<Expected>(shared, bytes);
                const dynamic_array<uint8_t> written = WriteRoot<false>(value);
                if (std::vector<uint8_t>(written.begin(), written.end()) != byName.value)
                    ++differing;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(differing.load(), 0);
    EXPECT_GT(GetReadPlanCount(shared), 0u);
}
} // namespace
