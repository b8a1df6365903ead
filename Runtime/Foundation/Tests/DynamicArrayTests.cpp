/*
 * Checks dynamic_array: its growth, borrowed memory, memory labels, editing in place and element
 * lifetimes. Capacities are compared exactly, because callers can rely on when storage is replaced
 * and pointers into it go stale. Helper element types make errors visible: one counts its live
 * instances, others vary in size and alignment, and strings and nested arrays show whether
 * elements are moved properly. The label tests need the memory manager to be running already.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Allocators/BaseAllocator.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// Counts live instances so element lifetimes can be checked to balance.
struct Tracked
{
    static int s_Live;
    int value;
    Tracked(int v = 0) : value(v) { ++s_Live; }
    Tracked(const Tracked& other) : value(other.value) { ++s_Live; }
    // The source stays live after a move, since its destructor still runs, so the count rises here
    // as for a copy. The -1 makes a read of a moved-from element show up.
    Tracked(Tracked&& other) noexcept : value(other.value)
    {
        other.value = -1;
        ++s_Live;
    }
    // Assignment neither creates nor destroys an object, so the count stays as it is.
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() { --s_Live; }
    bool operator==(const Tracked& other) const { return value == other.value; }
};
int Tracked::s_Live = 0;

// Copies the elements into a std::vector, which the tests can compare and print; the cast also
// accepts element types with an explicit conversion to int.
template<class Array> std::vector<int> Values(const Array& array)
{
    std::vector<int> values;
    for (const auto& element : array)
        values.push_back(int(element));
    return values;
}
}

TEST(DynamicArray, PushBackDoublesTheCapacityFromOne)
{
    dynamic_array<int> array;
    // Storage grows only when full: the fifth element takes the capacity from 4 to 8, the ninth
    // from 8 to 16.
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        array.push_back(int(i));
        EXPECT_EQ(i + 1, array.size());
        EXPECT_EQ(expected[i], array.capacity()) << i;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), Values(array));
}

TEST(DynamicArray, ReserveAndResizeGiveExactlyTheRequestedCapacity)
{
    dynamic_array<int> array;
    array.resize(10);
    EXPECT_EQ(10u, array.capacity());
    EXPECT_EQ(std::vector<int>(10, 0), Values(array)); // value-initialised
    array.resize(5);
    EXPECT_EQ(5u, array.size());
    EXPECT_EQ(10u, array.capacity());
    array.reserve(3); // never shrinks
    EXPECT_EQ(10u, array.capacity());
    array.reserve(13);
    EXPECT_EQ(13u, array.capacity());
    // Only the two new elements get the value 9; the five already there keep their zeros.
    array.resize(7, 9);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 9, 9}), Values(array));
    array.push_back(1);
    // The size is 8 and the capacity 13, so 14 does not fit. resize allocates just 14, where
    // push_back would have doubled to 26.
    array.resize(14);
    EXPECT_EQ(14u, array.capacity());

    // Unlike std::vector, which keeps its capacity, so a cleared array has to allocate again
    // before it can be refilled.
    array.clear(); // frees the storage
    EXPECT_EQ(0u, array.size());
    EXPECT_EQ(0u, array.capacity());
    EXPECT_EQ(nullptr, array.data());
}

TEST(DynamicArray, ExternalMemoryIsCopiedOnGrowthAndNeverFreed)
{
    int external[4] = {1, 2, 3, 4};
    {
        dynamic_array<int> array;
        array.assign_external(external, 4);
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(4u, array.capacity());
        EXPECT_EQ(external, array.data());
        array[0] = 10; // writes reach the external memory
        EXPECT_EQ(10, external[0]);

        // Asking for more than the borrowed four elements copies them into owned storage; later
        // writes no longer reach the external array.
        array.reserve(8);
        EXPECT_TRUE(array.owns_data());
        EXPECT_EQ(8u, array.capacity());
        EXPECT_NE(external, array.data());
        EXPECT_EQ((std::vector<int>{10, 2, 3, 4}), Values(array));
        array.push_back(5);
    }
    // A stack array: freeing it would be caught by the address sanitizer.
    EXPECT_EQ(4, external[3]);

    dynamic_array<int> wrapped;
    // Size 2 with capacity 4: the first push overwrites external[2], the second external[3], and
    // only the third needs new storage.
    wrapped.assign_external(external, 2, 4); // room for two more in place
    wrapped.push_back(7);
    EXPECT_EQ(external, wrapped.data());
    EXPECT_EQ(7, external[2]);
    wrapped.push_back(8);
    wrapped.push_back(9); // full: moves into owned storage with doubled capacity
    EXPECT_TRUE(wrapped.owns_data());
    EXPECT_EQ(8u, wrapped.capacity());
    EXPECT_EQ((std::vector<int>{10, 2, 7, 8, 9}), Values(wrapped));
}

TEST(DynamicArray, StorageIsAllocatedUnderTheArraysLabel)
{
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsActive()) << "the test program brings the memory manager up";

    // Large enough to bypass the shared small-block allocator, so the owning heap tells the label.
    dynamic_array<char> array(kMemTexture);
    array.resize(4096);
    EXPECT_EQ(manager.GetAllocator(kMemTexture), manager.FindAllocatorForPointer(array.data()));

    dynamic_array<char> copy(array);
    EXPECT_EQ(kMemTexture, copy.get_memory_label());
    EXPECT_EQ(4096u, copy.capacity());
    EXPECT_EQ(manager.GetAllocator(kMemTexture), manager.FindAllocatorForPointer(copy.data()));

    // Changing the label of a filled array moves its storage to the other allocator, so pointers
    // taken earlier must be fetched again.
    copy.set_memory_label(kMemDefault);
    EXPECT_EQ(manager.GetAllocator(kMemDefault), manager.FindAllocatorForPointer(copy.data()));
}

TEST(DynamicArray, CopyMoveAndSwapCarryStorageAndLabel)
{
    dynamic_array<int> source(kMemSTL);
    for (int i = 0; i < 5; ++i)
        source.push_back(i);
    EXPECT_EQ(8u, source.capacity());

    dynamic_array<int> copy(source);
    EXPECT_EQ(5u, copy.capacity()); // exactly the source's size
    EXPECT_EQ(kMemSTL, copy.get_memory_label());
    EXPECT_EQ(Values(source), Values(copy));

    // Kept to show that the move and the swap hand over this very block instead of copying its
    // elements.
    const int* storage = source.data();
    dynamic_array<int> moved(std::move(source));
    EXPECT_EQ(storage, moved.data());
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(0u, source.capacity());

    dynamic_array<int> other(kMemDefault);
    other.push_back(42);
    // The label travels with the storage, because the block must go back to the allocator it came
    // from.
    other.swap(moved);
    EXPECT_EQ(storage, other.data());
    EXPECT_EQ(kMemSTL, other.get_memory_label());
    EXPECT_EQ(kMemDefault, moved.get_memory_label());
    EXPECT_EQ(std::vector<int>{42}, Values(moved));

    dynamic_array<int> assigned(kMemDefault);
    assigned = other;
    EXPECT_EQ(kMemDefault, assigned.get_memory_label()); // the destination keeps its label
    EXPECT_TRUE(assigned == other);
    assigned = std::move(moved);
    EXPECT_EQ(std::vector<int>{42}, Values(assigned));
}

TEST(DynamicArray, InsertEraseAndAssignEditInPlace)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough since the lambdas capture nothing; the array to edit
        // comes in as the argument.
        void (*edit)(dynamic_array<int>&);
        std::vector<int> expected;
    };
    // The "own" rows pass references or iterators into the array being edited. Inserting a[3]
    // twice at the front gives {4, 4, 1, 2, 3, 4} only if the value is read before the old storage
    // is freed or the elements are shifted.
    const Case cases[] = {
        {"insert at front", [](dynamic_array<int>& a) { a.insert(a.begin(), 9); }, {9, 1, 2, 3, 4}},
        {"insert at end", [](dynamic_array<int>& a) { a.insert(a.end(), 9); }, {1, 2, 3, 4, 9}},
        {"insert count", [](dynamic_array<int>& a) { a.insert(a.begin() + 2, 3, 0); }, {1, 2, 0, 0, 0, 3, 4}},
        {"insert own element", [](dynamic_array<int>& a) { a.insert(a.begin(), 2, a[3]); }, {4, 4, 1, 2, 3, 4}},
        {"insert own range",
         [](dynamic_array<int>& a) { a.insert(a.begin() + 1, a.begin(), a.end()); },
         {1, 1, 2, 3, 4, 2, 3, 4}},
        {"erase one", [](dynamic_array<int>& a) { EXPECT_EQ(3, *a.erase(a.begin() + 1)); }, {1, 3, 4}},
        {"erase range", [](dynamic_array<int>& a) { a.erase(a.begin() + 1, a.begin() + 3); }, {1, 4}},
        {"erase empty range", [](dynamic_array<int>& a) { a.erase(a.begin(), a.begin()); }, {1, 2, 3, 4}},
        {"assign own tail", [](dynamic_array<int>& a) { a.assign(a.begin() + 2, a.end()); }, {3, 4}},
        {"assign count", [](dynamic_array<int>& a) { a.assign(3, a[1]); }, {2, 2, 2}},
        {"push own element",
         [](dynamic_array<int>& a) {
             // The first push happens when the array is full, so a[0] lives in storage about to be
             // replaced. The second has room and copies the element just added, giving two 1s at
             // the end.
             a.push_back(a[0]);
             a.push_back(a[4]);
         },
         {1, 2, 3, 4, 1, 1}},
        {"pop back", [](dynamic_array<int>& a) { a.pop_back(); }, {1, 2, 3}},
        {"emplace back", [](dynamic_array<int>& a) { EXPECT_EQ(5, a.emplace_back(5)); }, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<int> array{1, 2, 3, 4};
        EXPECT_EQ(4u, array.capacity()); // full, so every insertion grows the storage
        c.edit(array);
        EXPECT_EQ(c.expected, Values(array)) << c.name;
    }
}

TEST(DynamicArray, ElementsThatPointIntoThemselvesSurviveGrowth)
{
    // Long and short (in-object) strings; the latter break if storage moves bytewise.
    dynamic_array<KavriStr> strings;
    // Even positions hold a short string and odd ones 40 equal letters: position 1 is all 'b', and
    // position 39 is all 'n', as 39 % 26 is 13.
    for (int i = 0; i < 40; ++i)
        strings.push_back(i % 2 == 0 ? KavriStr("s") : KavriStr(std::string(40, char('a' + i % 26)).c_str()));
    strings.insert(strings.begin(), KavriStr("front"));
    // Removes the first "s", now behind "front", so every later string is back at the index it was
    // pushed to.
    strings.erase(strings.begin() + 1);
    strings.reserve(200);
    strings.shrink_to_fit();
    EXPECT_EQ(40u, strings.capacity());
    EXPECT_EQ("front", strings[0]);
    EXPECT_EQ(std::string(40, 'b'), std::string(strings[1].c_str()));
    EXPECT_EQ("s", strings[2]);
    EXPECT_EQ(std::string(40, 'n'), std::string(strings[39].c_str()));

    dynamic_array<dynamic_array<int>> nested;
    // Inner array i holds i + 1 elements of value i, so the last one has twenty 19s.
    for (int i = 0; i < 20; ++i)
        nested.emplace_back(size_t(i + 1), i, kMemDefault);
    nested.erase(nested.begin());
    EXPECT_EQ(19u, nested.size());
    EXPECT_EQ(std::vector<int>(20, 19), Values(nested.back()));
}

TEST(DynamicArray, ElementLifetimesBalance)
{
    // The counter is static and shared by all instances, so it starts afresh here.
    Tracked::s_Live = 0;
    {
        dynamic_array<Tracked> array;
        for (int i = 0; i < 10; ++i)
            array.emplace_back(i);
        EXPECT_EQ(10, Tracked::s_Live);
        // The array becomes 0, 1, 2, 100, 100, 3 to 9; erasing the first four leaves 100, 3, 4 and
        // so on, and the resize keeps those three. The temporary is destroyed at the end of its
        // statement and does not count.
        array.insert(array.begin() + 3, 2, Tracked(100));
        array.erase(array.begin(), array.begin() + 4);
        array.resize(3);
        EXPECT_EQ(3, Tracked::s_Live);
        dynamic_array<Tracked> copy(array);
        EXPECT_EQ(6, Tracked::s_Live);
        EXPECT_EQ(100, copy[0].value);
        EXPECT_EQ(3, copy[1].value);
        copy.clear();
        EXPECT_EQ(3, Tracked::s_Live);
    }
    EXPECT_EQ(0, Tracked::s_Live);
}

namespace
{
// One record per row of the engine's element-size table that differs in layout.
template<size_t Size, size_t Alignment> struct alignas(Alignment) Record
{
    unsigned char bytes[Size];
    explicit operator int() const { return bytes[0]; }
};
}

template<class Array> class DynamicArrayElement : public testing::Test
{
};

// The 8-byte and 64-byte aligned records also pass their alignment to the array, whose storage
// must honour it.
typedef testing::Types<dynamic_array<Record<1, 1>>, dynamic_array<Record<12, 4>>, dynamic_array<Record<24, 8>, 8>,
                       dynamic_array<Record<52, 4>>, dynamic_array<Record<64, 64>, 64>>
    ElementArrays;
TYPED_TEST_SUITE(DynamicArrayElement, ElementArrays);

TYPED_TEST(DynamicArrayElement, KeepsElementsAndAlignmentAcrossGrowth)
{
    typedef typename TypeParam::value_type Element;
    TypeParam array;
    for (int i = 0; i < 100; ++i)
    {
        Element element;
        memset(element.bytes, i, sizeof(element.bytes));
        array.push_back(element);
        // Checked after every push, and so after each move to new storage on the way from 1 to 128
        // elements.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(array.data()) % TypeParam::kAlignment);
    }
    EXPECT_EQ(128u, array.capacity());
    // The last byte of each record is compared, so a copy that stopped short of the full element
    // would show.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(i, array[i].bytes[sizeof(Element) - 1]);
}

// A count the 31-bit capacity cannot express stops the program with a message instead of
// leaving a smaller array that later writes run past.
TEST(DynamicArrayDeathTest, CountsBeyondTheCapacityWordStopTheProgram)
{
    // This style runs the test program anew for each death check instead of only forking, which
    // matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dynamic_array<char> reserved(kMemDefault);
    // The largest 31-bit count is 2147483647, so this is the first one that does not fit.
    EXPECT_DEATH(reserved.reserve(size_t(1) << 31), "cannot hold 2147483648 elements");
    dynamic_array<char> resized(kMemDefault);
    // The low 32 bits of this count are all 0, so a check made after narrowing would take it for
    // an empty request.
    EXPECT_DEATH(resized.resize_uninitialized(size_t(1) << 32), "cannot hold 4294967296 elements");
}
