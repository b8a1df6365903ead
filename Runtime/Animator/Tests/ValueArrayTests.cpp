// Value arrays, masks and the value-name registry: sizes and defaults from a constant, the
// checks a constant read from data must pass, allocation failures, copies through masks and
// maps, and the blends with expected values computed here from their formulas.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Animator/Tests/BudgetAllocator.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"
#include "Runtime/Animator/Values/ValueNames.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
// A constant over entries held by the test.
struct TestConstant
{
    // Must not grow or be reassigned after construction: the constant's data is set once, to this
    // vector's storage.
    std::vector<ValueConstant> entries;
    ValueArrayConstant constant;

    explicit TestConstant(std::vector<ValueConstant> values) : entries(std::move(values))
    {
        // With no entries the count is 0 and the data null, which the validity test expects to be
        // accepted.
        constant.m_ValueArray.count = uint32_t(entries.size());
        constant.m_ValueArray.data.Set(entries.empty() ? nullptr : entries.data());
    }
};

// Two positions, two rotations, one scale, two floats, one integer, a boolean, a trigger and
// an entry of an unknown type, slots in mixed order.
std::vector<ValueConstant> MixedEntries()
{
    // Each entry gives an identifier first, then its type and its slot last. The first position
    // has slot 1 and the second slot 0, so code that took entry order for slot order would read
    // the wrong value. The boolean and the trigger take slots 0 and 1 of one shared array.
    return {{101, 0, kPositionValueType, 1},
            {102, 0, kFloatValueType, 0},
            {103, 0, kQuaternionValueType, 0},
            {104, 0, kPositionValueType, 0},
            {105, 0, kScaleValueType, 0},
            {106, 0, kIntValueType, 0},
            {107, 0, kBoolValueType, 0},
            {108, 0, kTriggerValueType, 1},
            {109, 0, kQuaternionValueType, 1},
            {110, 0, kFloatValueType, 1},
            {111, 0, 5, 0}};
}

// Owns every array and mask built through Make and MakeMask, so tests can keep plain references to
// them. Objects built from another constant are not recorded here and the test must destroy them
// itself.
class ValueArrays : public ::testing::Test
{
protected:
    InstanceMemoryHeapAllocator allocator{kMemAnimation};
    TestConstant mixed{MixedEntries()};

    ValueArray* Make()
    {
        // A new array holds the type defaults, so a destination from here shows which values an
        // operation wrote.
        ValueArray* values = CreateValueArray(mixed.constant, allocator);
        made.push_back(values);
        return values;
    }
    ValueArrayMask* MakeMask(bool all)
    {
        ValueArrayMask* mask = CreateValueArrayMask(mixed.constant, allocator);
        // Sets the elements explicitly, so a test doesn't depend on what a new mask contains.
        ValueArrayMaskSetAll(*mask, all);
        masks.push_back(mask);
        return mask;
    }
    // Runs after a fatal assertion too, so a test that stops early still gives back its blocks, to
    // the allocator they came from.
    void TearDown() override
    {
        for (ValueArray* values : made)
            DestroyValueArray(values, allocator);
        for (ValueArrayMask* mask : masks)
            DestroyValueArrayMask(mask, allocator);
    }
    // Fills every value of an array from a seed.
    static void Fill(ValueArray& values, float seed)
    {
        // Slot i adds i to x, so the two positions of an array differ and a swapped slot is
        // noticed. Seed 0.5 gives x = 0.5 and 1.5.
        for (uint32_t i = 0; i < values.m_PositionValues.count; ++i)
            values.m_PositionValues[i] = {seed + i, -seed, 2 * seed, 0};
        // Normalized because the blends treat these as rotations; only y depends on the slot.
        for (uint32_t i = 0; i < values.m_QuaternionValues.count; ++i)
            values.m_QuaternionValues[i] = NormalizeFast({seed, 0.5f * i, -0.25f, 1});
        for (uint32_t i = 0; i < values.m_ScaleValues.count; ++i)
            values.m_ScaleValues[i] = {1 + seed, 1, 1 - seed, 1};
        // Seed 0.5 gives 1.5 and 2.5.
        for (uint32_t i = 0; i < values.m_FloatValues.count; ++i)
            values.m_FloatValues[i] = seed * 3 + float(i);
        // The cast drops any fraction: seed 0.5 gives 50 and seed -2 gives -200. Booleans are not
        // filled, so a test that needs one true sets it by hand.
        for (uint32_t i = 0; i < values.m_IntValues.count; ++i)
            values.m_IntValues[i] = int32_t(seed * 100);
    }

    std::vector<ValueArray*> made;
    std::vector<ValueArrayMask*> masks;
};

::testing::AssertionResult Near4(const float4& a, const float4& b, float tolerance)
{
    // A tolerance of 0 asks for equal components. A NaN fails at any tolerance, because
    // comparisons with it are false.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance &&
        std::fabs(a.w - b.w) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}
} // namespace

TEST(ValueNames, IdentifiersAreTheNamesCrc)
{
    // Samples indices across the table instead of listing it whole; an entry that moved would fail
    // both the identifier and the name check.
    const std::pair<int, const char*> entries[] = {
        {0, "T"},       {43, "GravityWeight"}, {67, "LeftFoot.WeightT"}, {92, "PositionX"}, {95, "QuaternionX"},
        {99, "ScaleX"}, {102, "DynamicCurve"}};
    for (const auto& [index, name] : entries)
    {
        EXPECT_EQ(GetValueID(index), ComputeCRC32(name)) << name;
        EXPECT_STREQ(GetValueName(index), name);
    }
    // The count is the first index past the table. Out-of-range indices on either side give
    // identifier 0, and past the end the name is null.
    EXPECT_EQ(GetValueID(kValueNameCount), 0u);
    EXPECT_EQ(GetValueID(-1), 0u);
    EXPECT_EQ(GetValueName(kValueNameCount), nullptr);
}

TEST_F(ValueArrays, FindValueIndexReturnsTheFirstMatch)
{
    // A null constant is a miss like an unknown identifier, and both give -1.
    EXPECT_EQ(FindValueIndex(nullptr, 101), -1);
    // The result is the entry's position in the constant, not its slot: 105 is the fifth entry, so
    // 4, while its slot is 0.
    EXPECT_EQ(FindValueIndex(&mixed.constant, 105), 4);
    EXPECT_EQ(FindValueIndex(&mixed.constant, 999), -1);
    // Identifier 9 stands at entries 1 and 2, and the search must stop at 1.
    TestConstant twice({{7, 0, kFloatValueType, 0}, {9, 0, kFloatValueType, 1}, {9, 0, kFloatValueType, 2}});
    EXPECT_EQ(FindValueIndex(&twice.constant, 9), 1);
}

TEST_F(ValueArrays, ArraysAndMasksAreSizedByTypeWithDefaults)
{
    const ValueArray& values = *Make();
    EXPECT_EQ(values.m_PositionValues.count, 2u);
    EXPECT_EQ(values.m_QuaternionValues.count, 2u);
    EXPECT_EQ(values.m_ScaleValues.count, 1u);
    EXPECT_EQ(values.m_FloatValues.count, 2u);
    EXPECT_EQ(values.m_IntValues.count, 1u);
    EXPECT_EQ(values.m_BoolValues.count, 2u); // a boolean and a trigger
    // Slot 1 is checked where a type has two, so a default written only to the first element would
    // fail. Rotations start as the identity and scales as ones, not as zeros.
    EXPECT_TRUE(Near4(values.m_PositionValues[1], {0, 0, 0, 0}, 0));
    EXPECT_TRUE(Near4(values.m_QuaternionValues[1], {0, 0, 0, 1}, 0));
    EXPECT_TRUE(Near4(values.m_ScaleValues[0], {1, 1, 1, 1}, 0));
    EXPECT_EQ(values.m_FloatValues[1], 0.0f);
    EXPECT_FALSE(values.m_BoolValues[1]);
    // float4 data has to start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.m_PositionValues.begin()) % 16, 0u);

    const ValueArrayMask& mask = *MakeMask(false);
    // Masks hold nothing for booleans: the count is 0 and the data null, although the value array
    // of the same constant has two.
    EXPECT_EQ(mask.m_BoolValues.count, 0u);
    EXPECT_TRUE(mask.m_BoolValues.data.IsNull());
    EXPECT_EQ(mask.m_PositionValues.count, 2u);
    EXPECT_FALSE(mask.m_FloatValues[1]);

    // With only booleans and triggers the mask has no elements at all, yet creating it must still
    // give a record. Null would mean a failed allocation.
    TestConstant booleans({{1, 0, kBoolValueType, 0}, {2, 0, kTriggerValueType, 1}});
    ValueArrayMask* none = CreateValueArrayMask(booleans.constant, allocator);
    ASSERT_NE(none, nullptr);
    for (const BlobArray<bool>* array : {&none->m_BoolValues, &none->m_IntValues, &none->m_FloatValues,
                                         &none->m_PositionValues, &none->m_QuaternionValues, &none->m_ScaleValues})
        EXPECT_EQ(array->count, 0u);
    DestroyValueArrayMask(none, allocator);
    // Destroying null does nothing, so callers can release the result of a failed creation without
    // a test.
    DestroyValueArray(nullptr, allocator);
    DestroyValueArrayMask(nullptr, allocator);
}

TEST_F(ValueArrays, ConstantsFromDataMustKeepTheirSlotsInsideTheirArrays)
{
    struct Case
    {
        const char* name;
        std::vector<ValueConstant> entries;
        bool valid;
    };
    // The number of entries of a type sets the size of its array, so two floats allow slots 0 and
    // 1 and slot 2 is outside. Booleans and triggers are counted together, which makes slot 0 for
    // both a collision. The huge slot would wrap to 0 if a bounds check added one to it in 32
    // bits.
    const Case cases[] = {
        {"mixed", MixedEntries(), true},
        {"empty", {}, true},
        {"unknown types need no slot", {{1, 0, 42, 9000}}, true},
        {"slot past its array", {{1, 0, kFloatValueType, 0}, {2, 0, kFloatValueType, 2}}, false},
        {"slot used twice", {{1, 0, kPositionValueType, 0}, {2, 0, kPositionValueType, 0}}, false},
        {"trigger shares the boolean slots", {{1, 0, kBoolValueType, 0}, {2, 0, kTriggerValueType, 0}}, false},
        {"huge slot", {{1, 0, kQuaternionValueType, 0xFFFFFFFFu}}, false},
    };
    for (const Case& c : cases)
    {
        TestConstant constant(c.entries);
        EXPECT_EQ(ValueArrayConstantIsValid(constant.constant), c.valid) << c.name;
    }
    // A count of 4 with no data must be refused before an entry is read.
    ValueArrayConstant countWithoutData;
    countWithoutData.m_ValueArray.count = 4;
    EXPECT_FALSE(ValueArrayConstantIsValid(countWithoutData));
}

TEST_F(ValueArrays, CreatedAndClonedConstants)
{
    // The created entries all have the requested type and take slots 0, 1 and 2 in order, which is
    // why the result also passes the validity check.
    ValueArrayConstant* floats = CreateValueArrayConstant(kFloatValueType, 3, allocator);
    ASSERT_NE(floats, nullptr);
    ASSERT_EQ(floats->m_ValueArray.count, 3u);
    EXPECT_EQ(floats->m_ValueArray[2].m_Index, 2u);
    EXPECT_EQ(floats->m_ValueArray[2].m_Type, uint32_t(kFloatValueType));
    EXPECT_TRUE(ValueArrayConstantIsValid(*floats));
    // Clones only the first 4 of the 11 entries. Identifiers and slots are kept as they were:
    // entry 3 is still 104 in slot 0, not renumbered to 3.
    ValueArrayConstant* clone = CloneValueArrayConstant(mixed.constant, 4, allocator);
    ASSERT_EQ(clone->m_ValueArray.count, 4u);
    EXPECT_EQ(clone->m_ValueArray[3].m_ID, 104u);
    EXPECT_EQ(clone->m_ValueArray[3].m_Index, 0u);
    DestroyValueArrayConstant(floats, allocator);
    DestroyValueArrayConstant(clone, allocator);
}

TEST_F(ValueArrays, FailedAllocationsGiveNullAndReleaseWhatWasTaken)
{
    // The value array takes seven blocks (the record and six arrays), the mask six.
    for (int budget = 0; budget < 7; ++budget)
    {
        // Each budget makes a different allocation the first to fail, from the record itself at 0
        // to the last array at 6.
        BudgetAllocator failing(budget);
        EXPECT_EQ(CreateValueArray(mixed.constant, failing), nullptr) << budget;
        // Six blocks are enough for a mask, so a budget of 6 can't be expected to fail for it.
        if (budget < 6)
            EXPECT_EQ(CreateValueArrayMask(mixed.constant, failing), nullptr) << budget;
        // Nothing may stay held after a failure, however many blocks had been taken before it.
        EXPECT_EQ(failing.Held(), 0) << budget;
    }
    // The exact budget must succeed, which shows that the failures above came from the limit and
    // not from the constant.
    BudgetAllocator enough(7);
    ValueArray* values = CreateValueArray(mixed.constant, enough);
    EXPECT_NE(values, nullptr);
    DestroyValueArray(values, enough);
    EXPECT_EQ(enough.Held(), 0);
}

TEST_F(ValueArrays, MasksCombineElementWise)
{
    ValueArrayMask& a = *MakeMask(false);
    ValueArrayMask& b = *MakeMask(false);
    // Position 0 is set only in the first mask, position 1 only in the second and float 1 in both,
    // so And and Or give different results.
    a.m_PositionValues[0] = true;
    a.m_FloatValues[1] = true;
    b.m_PositionValues[1] = true;
    b.m_FloatValues[1] = true;
    // Starts all true, so the copy has to clear elements as well as set them.
    ValueArrayMask& both = *MakeMask(true);
    ValueArrayMaskCopy(both, a);
    ValueArrayMaskAnd(both, b);
    EXPECT_FALSE(both.m_PositionValues[0]);
    EXPECT_TRUE(both.m_FloatValues[1]);
    // Writes into its first argument, as And does, so the And result had to be taken before this
    // changes it.
    ValueArrayMaskOr(a, b);
    EXPECT_TRUE(a.m_PositionValues[0] && a.m_PositionValues[1] && a.m_FloatValues[1]);
    // After the Or, both positions and float 1 are true; inverting clears those and sets the rest,
    // such as float 0.
    ValueArrayMaskInvert(a);
    EXPECT_FALSE(a.m_PositionValues[0]);
    EXPECT_TRUE(a.m_QuaternionValues[1] && a.m_IntValues[0] && a.m_FloatValues[0]);
}

TEST_F(ValueArrays, CopiesThroughMasksTouchOnlyTheSelectedValues)
{
    ValueArray& source = *Make();
    Fill(source, 0.5f);
    // Set by hand, so a copy that wrongly included booleans would show as true in the destination.
    source.m_BoolValues[0] = true;
    ValueArrayMask& mask = *MakeMask(false);
    mask.m_PositionValues[1] = true;
    mask.m_IntValues[0] = true;

    ValueArray& masked = *Make();
    ValueArrayCopyMasked(source, masked, mask);
    EXPECT_TRUE(Near4(masked.m_PositionValues[1], source.m_PositionValues[1], 0));
    EXPECT_TRUE(Near4(masked.m_PositionValues[0], {0, 0, 0, 0}, 0));
    // Seed 0.5 times 100; the default would be 0.
    EXPECT_EQ(masked.m_IntValues[0], 50);
    EXPECT_EQ(masked.m_FloatValues[0], 0.0f);
    EXPECT_FALSE(masked.m_BoolValues[0]); // booleans take no part

    ValueArray& unmasked = *Make();
    // The complement of the masked copy: elements whose mask is false are written and the selected
    // ones keep their defaults. Booleans are left out here too.
    ValueArrayCopyUnmasked(source, unmasked, mask);
    EXPECT_TRUE(Near4(unmasked.m_PositionValues[1], {0, 0, 0, 0}, 0));
    EXPECT_TRUE(Near4(unmasked.m_PositionValues[0], source.m_PositionValues[0], 0));
    EXPECT_EQ(unmasked.m_FloatValues[1], source.m_FloatValues[1]);
    EXPECT_FALSE(unmasked.m_BoolValues[0]);

    ValueArray& all = *Make();
    // The full copy is the one of the three that includes booleans.
    ValueArrayCopy(source, all);
    EXPECT_TRUE(all.m_BoolValues[0]);
    EXPECT_TRUE(Near4(all.m_QuaternionValues[1], source.m_QuaternionValues[1], 0));
}

// The one-pass forms the evaluation takes must agree with the masked operations they replace.
TEST_F(ValueArrays, OnePassFormsAgreeWithTheMaskedOperations)
{
    // Which element of which type is the one false (or, for "alone", the one true) element.
    struct Case
    {
        const char* name;
        // A pointer to member lets one loop reach the mask array of any type.
        BlobArray<bool> ValueArrayMask::*type;
        uint32_t element;
    };
    const Case cases[] = {
        {"position", &ValueArrayMask::m_PositionValues, 1}, {"rotation", &ValueArrayMask::m_QuaternionValues, 0},
        {"scale", &ValueArrayMask::m_ScaleValues, 0},       {"float", &ValueArrayMask::m_FloatValues, 1},
        {"integer", &ValueArrayMask::m_IntValues, 0},
    };
    EXPECT_TRUE(ValueArrayMaskAllTrue(*MakeMask(true)));
    EXPECT_FALSE(ValueArrayMaskAllTrue(*MakeMask(false)));
    ValueArray& a = *Make();
    ValueArray& b = *Make();
    Fill(a, 0.5f);
    Fill(b, -2.0f);
    // Only this array has a true boolean, so a boolean copied from it by mistake is visible in the
    // result.
    b.m_BoolValues[0] = true;
    // Compares with tolerance 0, because the one-pass forms must copy the same bits' values and
    // not merely come close. The fixed 2 and the index 0 match the slot counts of the mixed
    // constant.
    auto same = [](const ValueArray& x, const ValueArray& y) {
        bool equal = x.m_IntValues[0] == y.m_IntValues[0] && x.m_BoolValues[0] == y.m_BoolValues[0];
        for (uint32_t i = 0; i < x.m_FloatValues.count; ++i)
            equal = equal && x.m_FloatValues[i] == y.m_FloatValues[i];
        for (uint32_t i = 0; i < 2; ++i)
            equal = equal && Near4(x.m_PositionValues[i], y.m_PositionValues[i], 0) &&
                    Near4(x.m_QuaternionValues[i], y.m_QuaternionValues[i], 0);
        return equal && Near4(x.m_ScaleValues[0], y.m_ScaleValues[0], 0);
    };
    for (const Case& c : cases)
        for (bool alone : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (alone ? " alone" : " missing"));
            // For "float missing" every element is true except float 1; for "float alone" every
            // element is false except float 1.
            ValueArrayMask& mask = *MakeMask(!alone);
            (mask.*c.type)[c.element] = alone;
            EXPECT_FALSE(ValueArrayMaskAllTrue(mask));

            ValueArrayMask& inverted = *MakeMask(alone);
            // Must equal a copy followed by an inversion, done in one call.
            ValueArrayMaskCopyInverted(inverted, mask);
            ValueArrayMask& expectedInverted = *MakeMask(alone);
            ValueArrayMaskCopy(expectedInverted, mask);
            ValueArrayMaskInvert(expectedInverted);
            // The case table names each of the five masked types once, so it also serves as the
            // list of arrays to compare.
            for (const Case& d : cases)
                for (uint32_t i = 0; i < (mask.*d.type).count; ++i)
                    EXPECT_EQ((inverted.*d.type)[i], (expectedInverted.*d.type)[i]) << d.name << " " << i;

            ValueArray& selected = *Make();
            // Takes the first array where the mask is true and the second where it is false. The
            // two masked copies below write complementary elements, so together they give the same
            // result.
            ValueArraySelect(a, b, selected, mask);
            ValueArray& expected = *Make();
            ValueArrayCopyUnmasked(b, expected, mask);
            ValueArrayCopyMasked(a, expected, mask);
            EXPECT_TRUE(same(selected, expected));
        }
    // Through an all-true mask: every value but the booleans.
    ValueArray& all = *Make();
    ValueArrayCopyAll(b, all);
    ValueArray& expected = *Make();
    ValueArrayCopyMasked(b, expected, *MakeMask(true));
    EXPECT_TRUE(same(all, expected));
    EXPECT_FALSE(all.m_BoolValues[0]);
}

TEST_F(ValueArrays, AllTrueSeesEveryElementOfLongMasks)
{
    // Long enough to be read several elements at a time, with a tail.
    constexpr uint32_t kCount = 21;
    // 21 is not a multiple of 4, 8 or 16: reading 8 at a time leaves 5 elements over.
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatValueType, kCount, allocator);
    ASSERT_NE(constant, nullptr);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    ASSERT_NE(mask, nullptr);
    ValueArrayMaskSetAll(*mask, true);
    EXPECT_TRUE(ValueArrayMaskAllTrue(*mask));
    for (uint32_t i = 0; i < kCount; ++i)
    {
        // Only one element is false at a time and it is restored afterwards, so a position the
        // check skips can't be hidden by another false one.
        mask->m_FloatValues[i] = false;
        EXPECT_FALSE(ValueArrayMaskAllTrue(*mask)) << i;
        mask->m_FloatValues[i] = true;
    }
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrays, MappedCopiesSkipEntriesOfAnotherType)
{
    ValueArray& source = *Make();
    Fill(source, 0.25f);
    // The destination: a float, a position and a float.
    TestConstant destinationConstant(
        {{1, 0, kFloatValueType, 0}, {2, 0, kPositionValueType, 0}, {3, 0, kFloatValueType, 1}});
    // Built from its own constant and not by Make, so it is destroyed at the end of the test.
    ValueArray* destination = CreateValueArray(destinationConstant.constant, allocator);
    // Destination 0 from source entry 9 (float slot 1), 1 from entry 2 (a rotation: skipped),
    // 2 unmapped.
    const int32_t fromMap[] = {9, 2, -1};
    // This map is indexed by destination entry and holds source entries. Types are compared per
    // pair, and a mismatch or -1 leaves the destination value alone. Float slot 1 of the source,
    // 1.75 for seed 0.25, lands in float slot 0.
    ValueArrayCopyFromMap(mixed.constant, source, destinationConstant.constant, *destination, fromMap);
    EXPECT_EQ(destination->m_FloatValues[0], source.m_FloatValues[1]);
    EXPECT_TRUE(Near4(destination->m_PositionValues[0], {0, 0, 0, 0}, 0));
    EXPECT_EQ(destination->m_FloatValues[1], 0.0f);

    // Source entry 0 (position slot 1) into destination 1; entry 1 (float 0) into destination 2.
    std::vector<int32_t> toMap(mixed.entries.size(), -1);
    // Here the map is indexed by source entry and holds destination entries, so it needs one
    // element for each of the 11 source entries.
    toMap[0] = 1;
    toMap[1] = 2;
    toMap[2] = 0; // a rotation into a float: skipped
    ValueArrayCopyToMap(mixed.constant, source, destinationConstant.constant, *destination, toMap.data());
    EXPECT_TRUE(Near4(destination->m_PositionValues[0], source.m_PositionValues[1], 0));
    EXPECT_EQ(destination->m_FloatValues[1], source.m_FloatValues[0]);
    // Still 1.75 from the first copy: the rotation mapped to this float was skipped and did not
    // reset it.
    EXPECT_EQ(destination->m_FloatValues[0], source.m_FloatValues[1]);
    DestroyValueArray(destination, allocator);
}

TEST(ValueArrayWeights, ArgMaxTakesTheFirstOfEqualWeights)
{
    struct Case
    {
        std::vector<float> weights;
        uint32_t expected;
    };
    const Case cases[] = {
        {{0.2f, 0.3f, 0.3f}, 1}, {{0.3f, 0.3f, 0.3f}, 0}, {{0.9f}, 0}, {{}, 0}, {{0.1f, 0.0f, 0.5f}, 2}};
    // An empty list gives 0, which is then not a valid index, and its data pointer may be null.
    for (const Case& c : cases)
        EXPECT_EQ(ArgMaxWeight(uint32_t(c.weights.size()), c.weights.data()), c.expected);
}

TEST_F(ValueArrays, BlendMakesUpMissingWeightFromDefaults)
{
    ValueArray* sources[3] = {Make(), Make(), Make()};
    Fill(*sources[0], 0.1f);
    Fill(*sources[1], 0.2f);
    Fill(*sources[2], 0.3f);
    ValueArray& defaults = *Make();
    Fill(defaults, 0.9f);
    // The weights add up to 0.8, so 0.2 is missing. The second and third are equal, which matters
    // for the integers.
    const float weights[3] = {0.2f, 0.3f, 0.3f};
    const ValueArrayMask& mask = *MakeMask(true);

    for (bool withDefaults : {true, false})
    {
        ValueArray& output = *Make();
        // With defaults, the missing 0.2 is filled from them; with null, the weighted sum stays
        // short. For x of position 0 that is 0.17 without defaults and 0.17 + 0.9 * 0.2 = 0.35
        // with them.
        ValueArrayBlend(withDefaults ? &defaults : nullptr, output, sources, weights, 3, mask);
        for (uint32_t i = 0; i < 2; ++i)
        {
            float4 position{};
            double value = 0;
            float4 rotation{};
            for (int k = 0; k < 3; ++k)
            {
                position = position + sources[k]->m_PositionValues[i] * weights[k];
                // Multiplies and adds in double but rounds to float after every source, so the
                // expected value gathers the same rounding steps.
                value = double(float(value + double(sources[k]->m_FloatValues[i]) * weights[k]));
                const float4 r = sources[k]->m_QuaternionValues[i];
                // A rotation pointing away from the running sum is negated before it is added. For
                // the first source the sum is zero, so the dot product is 0 and its sign is kept.
                rotation = rotation + (Dot4(r, rotation) < 0 ? -r : r) * weights[k];
            }
            float4 scale{};
            for (int k = 0; k < 3; ++k)
                scale = scale + sources[k]->m_ScaleValues[0] * weights[k];
            if (withDefaults)
            {
                const float missing = 1.0f - (weights[0] + weights[1] + weights[2]);
                position = position + defaults.m_PositionValues[i] * missing;
                value = double(float(value + double(defaults.m_FloatValues[i]) * missing));
                const float4 d = defaults.m_QuaternionValues[i];
                // The defaults act as one more source after the others, with the same sign rule
                // against the sum so far.
                rotation = rotation + (Dot4(d, rotation) < 0 ? -d : d) * missing;
                scale = scale + defaults.m_ScaleValues[0] * missing;
            }
            EXPECT_TRUE(Near4(output.m_PositionValues[i], position, 1e-6f)) << withDefaults;
            EXPECT_FLOAT_EQ(output.m_FloatValues[i], float(value)) << withDefaults;
            // Rotations are normalized at the end, so missing weight does not shorten them as it
            // does positions and scales.
            EXPECT_TRUE(Near4(output.m_QuaternionValues[i], NormalizeFast(rotation), 1e-6f)) << withDefaults;
            EXPECT_TRUE(Near4(output.m_ScaleValues[0], scale, 1e-6f)) << withDefaults;
        }
        // Without defaults a scale's w carries the weight sum.
        if (!withDefaults)
            EXPECT_NEAR(output.m_ScaleValues[0].w, 0.8f, 1e-6f);
        // Integers are not averaged: the source with the largest weight wins, the first one on a
        // tie. Sources 1 and 2 both have 0.3, so the result is 20, with or without defaults.
        EXPECT_EQ(output.m_IntValues[0], sources[1]->m_IntValues[0]);
    }
}

TEST_F(ValueArrays, BlendTreatsOppositeQuaternionsAsOneRotation)
{
    ValueArray* sources[2] = {Make(), Make()};
    const float4 q = NormalizeFast({0.3f, -0.2f, 0.6f, 0.7f});
    sources[0]->m_QuaternionValues[0] = q;
    // q and -q are the same rotation. Added at half weight each without a sign change they would
    // cancel to zero, which can't be normalized.
    sources[1]->m_QuaternionValues[0] = -q;
    const float weights[2] = {0.5f, 0.5f};
    ValueArray& output = *Make();
    ValueArrayBlend(nullptr, output, sources, weights, 2, *MakeMask(true));
    EXPECT_TRUE(Near4(output.m_QuaternionValues[0], q, 1e-6f));
}

TEST_F(ValueArrays, LayerBlendStartsFromDefaultsOnce)
{
    ValueArray& defaults = *Make();
    Fill(defaults, 0.9f);
    ValueArray& layer = *Make();
    Fill(layer, 0.2f);
    const ValueArrayMask& layerMask = *MakeMask(true);

    struct Case
    {
        float weight;
        bool additive;
        bool flagSet;
    };
    // Covers full weight, partial weight and additive, with the flag set and clear. The weight of
    // exactly 0.5 tests the boundary for integers.
    const Case cases[] = {{1.0f, false, true},  {0.25f, false, true}, {0.25f, false, false},
                          {0.5f, false, false}, {0.6f, true, true},   {0.6f, true, false}};
    for (const Case& c : cases)
    {
        ValueArray& output = *Make();
        Fill(output, 0.4f);
        ValueArrayMask& flags = *MakeMask(c.flagSet);
        // A set flag means the value has not been written yet, so the blend starts from the
        // defaults and clears it. With a clear flag it builds on what the output already holds.
        ValueArrayLayerBlend(defaults, layer, layerMask, c.weight, c.additive, output, flags);
        // The base: the defaults where the flag was set, the output's own values elsewhere.
        ValueArray& reference = *Make();
        Fill(reference, c.flagSet ? 0.9f : 0.4f);
        const float w = c.weight;
        for (uint32_t i = 0; i < 2; ++i)
        {
            const float4 base = reference.m_PositionValues[i];
            const float4 v = layer.m_PositionValues[i];
            // For x of position 0 at weight 0.25, a set flag gives 0.9 + (0.2 - 0.9) * 0.25 =
            // 0.725, and a clear one gives 0.4 + (0.2 - 0.4) * 0.25 = 0.35. At full weight the
            // layer's value is taken as it is.
            const float4 expected = c.additive ? base + v * w : (w < 1 ? base + (v - base) * w : v);
            EXPECT_TRUE(Near4(output.m_PositionValues[i], expected, 1e-6f)) << w << c.additive << c.flagSet;
            const float4 qb = reference.m_QuaternionValues[i];
            const float4 qv = layer.m_QuaternionValues[i];
            // An additive rotation is first scaled by the weight, then multiplied on the right of
            // the base; swapping the operands would give another rotation.
            const float4 expectedQ = c.additive ? NormalizeFast(QuaternionMul(qb, QuaternionWeight(qv, w)))
                                                : (w < 1 ? QuaternionLerp(qb, qv, {w, w, w, w}) : qv);
            EXPECT_TRUE(Near4(output.m_QuaternionValues[i], expectedQ, 1e-6f));
            const float fb = reference.m_FloatValues[i];
            const float fv = layer.m_FloatValues[i];
            // The override form is computed in double and rounded once at the end.
            const float expectedF =
                c.additive ? fb + fv * w : (w < 1 ? float((1.0 - w) * double(fb) + double(w) * fv) : fv);
            EXPECT_FLOAT_EQ(output.m_FloatValues[i], expectedF);
            // Clear afterwards whether or not it was set before, so a further layer would not
            // start from the defaults again.
            EXPECT_FALSE(flags.m_PositionValues[i]);
            EXPECT_FALSE(flags.m_FloatValues[i]);
        }
        // Integers switch only above one half.
        EXPECT_EQ(output.m_IntValues[0], w > 0.5f ? layer.m_IntValues[0] : reference.m_IntValues[0]);
    }
}

TEST_F(ValueArrays, LayerBlendLeavesUnselectedValuesAndFlags)
{
    ValueArray& defaults = *Make();
    Fill(defaults, 0.9f);
    ValueArray& layer = *Make();
    Fill(layer, 0.2f);
    ValueArrayMask& layerMask = *MakeMask(true);
    // Deselects one element each of the float, integer and position arrays; the neighbours stay
    // selected, so a mask applied to a whole array would be noticed.
    layerMask.m_FloatValues[1] = false;
    layerMask.m_IntValues[0] = false;
    layerMask.m_PositionValues[0] = false;
    struct Case
    {
        float weight;
        bool additive;
    };
    // Weights below one half, above it and at one, plus additive, since each must respect the
    // mask.
    const Case cases[] = {{1.0f, false}, {0.25f, false}, {0.75f, false}, {0.6f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.weight << (c.additive ? " additive" : " override"));
        ValueArray& output = *Make();
        Fill(output, 0.4f);
        ValueArray& untouched = *Make();
        Fill(untouched, 0.4f);
        ValueArrayMask& flags = *MakeMask(true);
        ValueArrayLayerBlend(defaults, layer, layerMask, c.weight, c.additive, output, flags);
        EXPECT_EQ(output.m_FloatValues[1], untouched.m_FloatValues[1]);
        EXPECT_EQ(output.m_IntValues[0], untouched.m_IntValues[0]);
        EXPECT_TRUE(Near4(output.m_PositionValues[0], untouched.m_PositionValues[0], 0));
        // An unselected value keeps its flag, so a later layer that does select it can still start
        // from the defaults.
        EXPECT_TRUE(flags.m_FloatValues[1] && flags.m_IntValues[0] && flags.m_PositionValues[0]);
        // The selected neighbours blend from the defaults and clear their flags.
        const float w = c.weight, fb = defaults.m_FloatValues[0], fv = layer.m_FloatValues[0];
        const float expected = c.additive ? fb + fv * w : (w < 1 ? float((1.0 - w) * double(fb) + double(w) * fv) : fv);
        EXPECT_FLOAT_EQ(output.m_FloatValues[0], expected);
        EXPECT_FALSE(flags.m_FloatValues[0] || flags.m_PositionValues[1]);
    }
}

TEST_F(ValueArrays, DifferencesAndDeltas)
{
    ValueArray& a = *Make();
    Fill(a, 0.7f);
    ValueArray& same = *Make();
    Fill(same, 0.7f);
    const ValueArrayMask& all = *MakeMask(true);
    // The result replaces the second array.
    ValueArraySub(a, same, all);
    EXPECT_TRUE(Near4(same.m_PositionValues[1], {0, 0, 0, 0}, 0));
    // The difference of equal rotations is the identity, not zero, and it comes from a quaternion
    // product, hence the small tolerance.
    EXPECT_TRUE(Near4(same.m_QuaternionValues[1], {0, 0, 0, 1}, 1e-6f));
    EXPECT_TRUE(Near4(same.m_ScaleValues[0], {0, 0, 0, 0}, 0));
    EXPECT_EQ(same.m_FloatValues[0], 0.0f);

    ValueArray& b = *Make();
    Fill(b, 0.2f);
    ValueArray& output = *Make();
    Fill(output, 0.5f);
    // A copy of the starting values, because the next call changes the output in place.
    ValueArray& before = *Make();
    Fill(before, 0.5f);
    ValueArrayMask& some = *MakeMask(false);
    some.m_PositionValues[0] = true;
    some.m_QuaternionValues[1] = true;
    some.m_FloatValues[1] = true;
    // Adds the weighted difference of the first two arrays to the output where the mask is true.
    // For x of position 0: 0.5 + (0.7 - 0.2) * 0.5 = 0.75.
    ValueArrayAddDelta(a, b, output, 0.5f, some);
    EXPECT_TRUE(Near4(output.m_PositionValues[0],
                      before.m_PositionValues[0] + (a.m_PositionValues[0] - b.m_PositionValues[0]) * 0.5f, 1e-6f));
    EXPECT_TRUE(Near4(output.m_PositionValues[1], before.m_PositionValues[1], 0));
    // For unit quaternions the conjugate is the inverse, so the second array's rotation times this
    // delta gives back the first's.
    const float4 delta = QuaternionMul(QuaternionConjugate(b.m_QuaternionValues[1]), a.m_QuaternionValues[1]);
    EXPECT_TRUE(Near4(output.m_QuaternionValues[1],
                      NormalizeFast(QuaternionMul(before.m_QuaternionValues[1], QuaternionWeight(delta, 0.5f))),
                      1e-6f));
    // 2.5 + (3.1 - 1.6) * 0.5 = 3.25.
    EXPECT_FLOAT_EQ(output.m_FloatValues[1],
                    before.m_FloatValues[1] + (a.m_FloatValues[1] - b.m_FloatValues[1]) * 0.5f);
    EXPECT_EQ(output.m_FloatValues[0], before.m_FloatValues[0]);
}
