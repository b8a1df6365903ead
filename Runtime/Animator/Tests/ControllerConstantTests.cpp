// Compiled controllers: their stored form in both byte orders and through type trees, older
// stored layouts (state version 1, old member names), the shared motion-set count, the
// defaults of records a transfer creates, and the check that keeps damaged graphs (indices past
// their arrays, missing records, defaults that do not fit the parameters, truncated data) from
// binding; a whole constant packed into one movable block.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include "Runtime/SerializationTransfer/Blob/CopyBlob.h"
#include "Runtime/SerializationTransfer/Blob/BlobTransfer.h"
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
using BlobTransferTest::Fill;
using BlobTransferTest::Point;

// A state as older data stored it: the speed and cycle offset under the given version, the
// path under "m_ID".
template<int kVersion> struct StoredState
{
    // Gives the real record's type name, so data written from this struct describes itself as a
    // StateConstant.
    static const char* GetTypeString() { return "StateConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is a template parameter so that the same three fields can be stored as
        // version 1 and as version 2; the test expects just version 1 to lose its cycle offset on
        // reading.
        transfer.SetVersion(kVersion);
        // StateConstant keeps this value in m_PathID, so a read has to match the old name to the
        // new member; the test looks for the 31 there.
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    }
    uint32_t m_ID = 31;
    float m_Speed = 2.0f;
    // Not 0, because a version 1 read must end with 0: a stored 0 could not show whether the value
    // was dropped or taken over.
    float m_CycleOffset = 0.3f;
};

// A layer stored with its blending mode under the literal name.
struct StoredLayer
{
    static const char* GetTypeString() { return "LayerConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        // The cast text is part of the stored member name. The reader has to bring the value to
        // LayerConstant::m_LayerBlendingMode, where the test expects the 1.
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    }
    uint32_t m_StateMachineIndex = 0;
    int32_t m_LayerBlendingMode = 1;
};

// The layers under their older name.
struct StoredHumanLayers
{
    static const char* GetTypeString() { return "ControllerConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Just the array's name is old: its elements are today's LayerConstant records, so the
        // test can fill it with a normal layer and look for that layer in m_LayerArray.
        TransferBlobArray(m_HumanLayerArray, "m_HumanLayerArray", transfer);
    }
    BlobArray<OffsetPtr<LayerConstant>> m_HumanLayerArray;
};
} // namespace

TEST(ControllerConstant, RoundTripsInBothByteOrdersAndThroughTheTypeTree)
{
    AnimationMemoryList source;
    ControllerConstant& controller = *MakeTestController(source);
    // The source is checked first, so that a failure after a read points to the transfer and not
    // to the graph that went into it.
    ExpectTestController(controller);
    {
        AnimationMemoryList memory;
        ControllerConstant read;
        // The template flag selects the byte order and must be the same for the write and the
        // read. Each read gets a list of its own for the records it creates, declared before the
        // controller so that it outlives the pointers into it.
        BlobTransferTest::Read<false>(BlobTransferTest::Write<false>(controller), read, memory);
        ExpectTestController(read);
    }
    {
        AnimationMemoryList memory;
        ControllerConstant read;
        BlobTransferTest::Read<true>(BlobTransferTest::Write<true>(controller), read, memory);
        ExpectTestController(read);
    }
    AnimationMemoryList memory;
    ControllerConstant read;
    // Here the reader finds members through the stored description of the types instead of relying
    // on the same layout on both sides, which is the path the older layouts below depend on.
    BlobTransferTest::ReadThroughTypeTree(controller, read, memory);
    ExpectTestController(read);
}

TEST(ControllerConstant, CopyBlobPacksTheWholeGraphIntoOneBlockThatMoves)
{
    // The source is freed before the copy is read, and the copy is moved by a raw byte copy
    // before it is read again: a pointer the copy shared with the source, or one measured from
    // outside the copy, reads freed memory (the address sanitizer stops it) or wrong values.
    AnimationMemoryList copies;
    // The size, the copy and its list are declared outside the inner block, because they must
    // still be there when the source's list ends with that block.
    size_t size = 0;
    ControllerConstant* copy = nullptr;
    std::vector<uint8_t> streamed;
    {
        AnimationMemoryList source;
        ControllerConstant& controller = *MakeTestController(source);
        copy = CopyBlob(controller, copies, size);
        const dynamic_array<uint8_t> bytes = BlobTransferTest::Write<false>(controller);
        // The stream of the source is kept in a vector of its own while the source still exists;
        // it is the reference for the last comparison, when the source is gone.
        streamed.assign(bytes.begin(), bytes.end());
    }
    ASSERT_NE(nullptr, copy);
    // The packed block has to start on a 16 byte boundary, whatever size the copy needed.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy) % 16);
    ExpectTestController(*copy);

    // The division rounds down, so one more element covers the rest: with 16 byte elements, a size
    // of 100 gives 6 + 1 elements, or 112 bytes. Allocating float4 rather than bytes gives the new
    // place the alignment of float4.
    auto moved = std::make_unique<float4[]>(size / sizeof(float4) + 1);
    memcpy(moved.get(), copy, size);
    // The old block is overwritten before the moved one is read. A pointer that still led back
    // into it would find 0xCD bytes instead of values that happen to be right.
    memset(static_cast<void*>(copy), 0xCD, size);
    ControllerConstant& relocated = *reinterpret_cast<ControllerConstant*>(moved.get());
    ExpectTestController(relocated);
    // Writing the moved copy out again compares every transferred field with the source's stream,
    // including fields that ExpectTestController may not look at.
    const dynamic_array<uint8_t> again = BlobTransferTest::Write<false>(relocated);
    EXPECT_EQ(streamed, std::vector<uint8_t>(again.begin(), again.end()));
}

TEST(ControllerConstant, OlderStoredLayoutsAreUpgraded)
{
    // Has to come before the reads, since the structs above store members under names that the
    // current records no longer use.
    RegisterControllerConstantNameConversions();
    AnimationMemoryList memory;
    StoredState<1> version1;
    StateConstant fromVersion1;
    BlobTransferTest::ReadThroughTypeTree(version1, fromVersion1, memory);
    EXPECT_EQ(fromVersion1.m_Speed, 2.0f);
    // The stored 0.3 is not taken over from version 1, while the speed beside it is kept. The same
    // bytes under version 2 give 0.3 below, so the version alone makes the difference.
    EXPECT_EQ(fromVersion1.m_CycleOffset, 0.0f);
    EXPECT_EQ(fromVersion1.m_PathID, 31u);
    StoredState<2> version2;
    StateConstant fromVersion2;
    BlobTransferTest::ReadThroughTypeTree(version2, fromVersion2, memory);
    EXPECT_EQ(fromVersion2.m_CycleOffset, 0.3f);

    StoredLayer layer;
    LayerConstant readLayer;
    BlobTransferTest::ReadThroughTypeTree(layer, readLayer, memory);
    EXPECT_EQ(readLayer.m_LayerBlendingMode, 1);
    EXPECT_EQ(readLayer.m_StateMachineIndex, 0u);

    StoredHumanLayers human;
    LayerConstant* stored = NewRecord<LayerConstant>(memory);
    // The weight marks this layer: finding 0.5 after the read shows that the stored record itself
    // arrived and not a newly made one.
    stored->m_DefaultWeight = 0.5f;
    Point(human.m_HumanLayerArray, {stored}, memory);
    ControllerConstant readController;
    BlobTransferTest::ReadThroughTypeTree(human, readController, memory);
    ASSERT_EQ(readController.m_LayerArray.count, 1u);
    EXPECT_EQ(readController.m_LayerArray[0]->m_DefaultWeight, 0.5f);
}

TEST(ControllerConstant, MotionSetCountIsStoredTwiceAndReadAsOne)
{
    AnimationMemoryList source;
    StateConstant& state = *MakeTestState(5, source);
    const dynamic_array<uint8_t> bytes = BlobTransferTest::Write<false>(state);
    // No transitions (0), then the index array: 2, 0, −1; then the leaf infos: 2 again.
    uint32_t words[5];
    // Copies the first 20 bytes as five words, which avoids reading the byte array through a
    // misaligned pointer. Comparing them with plain numbers relies on Write<false> using the
    // machine's own byte order.
    memcpy(words, bytes.data(), sizeof(words));
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 2u);
    // The index −1 seen as an unsigned word: this motion set has no blend tree.
    EXPECT_EQ(words[3], 0xFFFFFFFFu);
    EXPECT_EQ(words[4], 2u);
    AnimationMemoryList memory;
    StateConstant read;
    BlobTransferTest::Read<false>(bytes, read, memory);
    // Both arrays were stored with a 2 of their own, but the record holds one count for the two,
    // so checking it here covers the leaf infos as well.
    EXPECT_EQ(read.m_BlendTreeConstantIndexArray.count, 2u);

    // A second count below the first leaves the shared count within both arrays.
    dynamic_array<uint8_t> damaged = bytes;
    const uint32_t one = 1;
    // Byte 16 is the start of word 4, the count of the leaf infos. It becomes 1 while the index
    // array's count in word 1 stays 2, so the two stored counts disagree.
    memcpy(damaged.data() + 16, &one, 4);
    TransferTest::LogCapture log;
    StateConstant readDamaged;
    BlobTransferTest::Read<false>(damaged, readDamaged, memory);
    // An upper bound and not an exact value: 0 and 1 both keep the shared count inside the shorter
    // array, whereas 2 would let a loop run past the leaf infos.
    EXPECT_LE(readDamaged.m_BlendTreeConstantIndexArray.count, 1u);
}

TEST(ControllerConstant, RecordsMadeByATransferHaveTheirDefaults)
{
    // Written with null pointers, read back as created records.
    TransitionConstant transition;
    BlobArray<OffsetPtr<ConditionConstant>>& conditions = transition.m_ConditionConstantArray;
    AnimationMemoryList source;
    conditions.count = 1;
    conditions.data.Set(AnimationMemoryListNew<OffsetPtr<ConditionConstant>>(source, 1));
    SelectorStateConstant selector;
    Point(selector.m_TransitionConstantArray, {NewRecord<SelectorTransitionConstant>(source)}, source);
    StateMachineConstant machine;
    Point(machine.m_AnyStateTransitionConstantArray, {&transition}, source);
    OffsetPtr<TransitionConstant>& slot = machine.m_AnyStateTransitionConstantArray.data.Get()[0];
    // Point put a record into the slot; emptying it leaves an array with a count of 1 whose entry
    // is null, which is the form this test needs to write.
    slot.Set(nullptr);
    AnimationMemoryList memory;
    StateMachineConstant read;
    BlobTransferTest::Read<false>(BlobTransferTest::Write<false>(machine), read, memory);
    ASSERT_EQ(read.m_AnyStateTransitionConstantArray.count, 1u);
    // Reading gives a record where null was written, so code that walks the array after a transfer
    // finds an object with the constructor's values instead of a null pointer.
    const TransitionConstant& created = *read.m_AnyStateTransitionConstantArray[0];
    EXPECT_EQ(created.m_ExitTime, 0.9f);
    EXPECT_TRUE(created.m_OrderedInterruption);
    EXPECT_FALSE(created.m_HasExitTime);
    // From here on the records are built directly and not read, so these lines check the defaults
    // of the types themselves.
    EXPECT_EQ(ConditionConstant().m_ConditionMode, uint32_t(kConditionIf));
    LayerConstant layer;
    EXPECT_TRUE(layer.m_IKPass);
    StateConstant state;
    EXPECT_EQ(state.m_Speed, 1.0f);
    EXPECT_TRUE(state.m_WriteDefaultValues);
}

TEST(ControllerConstant, DamagedGraphsFailTheCheck)
{
    struct Case
    {
        const char* name;
        // A std::function, because several of the lambdas capture the helpers below and a plain
        // function pointer cannot hold a lambda with captures.
        std::function<void(ControllerConstant&, AnimationMemoryList&)> damage;
    };
    // The reference return types are written out so that a case changes the record in the graph; a
    // deduced type would return a copy and the damage would be lost.
    auto machine = [](ControllerConstant& c) -> StateMachineConstant& { return *c.m_StateMachineArray[0]; };
    auto state = [&](ControllerConstant& c, uint32_t i) -> StateConstant& {
        return *machine(c).m_StateConstantArray[i];
    };
    // Several cases set an index to exactly the count, the first value that has to fail: with two
    // states 0 and 1 are usable and 2 is not. The others remove a record or shrink an array while
    // whatever refers to it stays as it was.
    const Case cases[] = {
        {"state machine index past the array",
         [](ControllerConstant& c, AnimationMemoryList&) { c.m_LayerArray[0]->m_StateMachineIndex = 1; }},
        {"motion set past the count",
         [](ControllerConstant& c, AnimationMemoryList&) { c.m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; }},
        {"default state past the states",
         [&](ControllerConstant& c, AnimationMemoryList&) { machine(c).m_DefaultState = 2; }},
        {"destination past the states",
         [&](ControllerConstant& c, AnimationMemoryList&) {
             state(c, 0).m_TransitionConstantArray[0]->m_DestinationState = 2;
         }},
        {"selector destination past the selectors",
         [&](ControllerConstant& c, AnimationMemoryList&) {
             // Destinations from kSelectorDestinationBase upward mean selectors, counted from that
             // base. The graph has one selector, so base + 0 is the last usable value and base + 1
             // is past the list.
             machine(c).m_AnyStateTransitionConstantArray[0]->m_DestinationState = kSelectorDestinationBase + 1;
         }},
        {"selector transition destination past the states",
         [&](ControllerConstant& c, AnimationMemoryList&) {
             machine(c).m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 29999;
         }},
        {"blend tree index past the trees",
         [&](ControllerConstant& c, AnimationMemoryList&) { state(c, 1).m_BlendTreeConstantIndexArray[0] = 1; }},
        {"negative blend tree index",
         [&](ControllerConstant& c, AnimationMemoryList&) { state(c, 1).m_BlendTreeConstantIndexArray[1] = -2; }},
        {"fewer entries than motion sets",
         [&](ControllerConstant& c, AnimationMemoryList&) { machine(c).m_MotionSetCount = 3; }},
        {"missing state", [&](ControllerConstant& c,
                              AnimationMemoryList&) { machine(c).m_StateConstantArray.data.Get()[1].Set(nullptr); }},
        {"missing condition",
         [&](ControllerConstant& c, AnimationMemoryList&) {
             // The condition's slot is emptied but the count stays, so the check has to look at
             // each pointer and cannot rely on counts alone.
             state(c, 0).m_TransitionConstantArray[0]->m_ConditionConstantArray.data.Get()[0].Set(nullptr);
         }},
        {"layer count past the data",
         [](ControllerConstant& c, AnimationMemoryList&) { c.m_LayerArray.data.Set(nullptr); }},
        {"damaged blend tree",
         [&](ControllerConstant& c, AnimationMemoryList&) {
             // The damage sits inside a tree's node list, so the check must descend from the state
             // into its blend trees to find it.
             state(c, 0).m_BlendTreeConstantArray[0]->m_NodeArray.data.Get()[0].Set(nullptr);
         }},
        {"defaults without the trigger",
         [](ControllerConstant& c, AnimationMemoryList&) { c.m_DefaultValues->m_BoolValues.count = 0; }},
        {"parameter slot past its array",
         [](ControllerConstant& c, AnimationMemoryList&) { c.m_Values->m_ValueArray[0].m_Index = 3; }},
        {"no parameters", [](ControllerConstant& c, AnimationMemoryList&) { c.m_Values.Set(nullptr); }},
    };
    for (const Case& c : cases)
    {
        AnimationMemoryList memory;
        // A new controller for each case, so that one damage cannot hide behind another that was
        // left in the graph.
        ControllerConstant& controller = *MakeTestController(memory);
        c.damage(controller, memory);
        EXPECT_FALSE(ControllerConstantIsValid(controller)) << c.name;
    }
    // A layer without a state machine and a destination of none are fine.
    AnimationMemoryList memory;
    ControllerConstant& controller = *MakeTestController(memory);
    controller.m_LayerArray[0]->m_StateMachineIndex = kNoControllerIndex;
    machine(controller).m_AnyStateTransitionConstantArray[0]->m_DestinationState = kNoControllerIndex;
    // kNoControllerIndex lies past the arrays too, so the check has to accept it apart from the
    // range comparison. This is also the one expectation here that fails if the check refuses
    // everything.
    EXPECT_TRUE(ControllerConstantIsValid(controller));
}

TEST(ControllerConstant, TruncatedDataReadsWithoutHarm)
{
    AnimationMemoryList source;
    const dynamic_array<uint8_t> bytes = BlobTransferTest::Write<false>(*MakeTestController(source));
    TransferTest::LogCapture log;
    // Cuts the data after each 4 byte word, beginning with no data at all and ending before the
    // complete stream, so that the end falls into counts, indices and values in turn.
    for (size_t length = 0; length < bytes.size(); length += 4)
    {
        dynamic_array<uint8_t> cut(kMemTempAlloc);
        // The prefix goes into an array of its own, so the reader is handed just the bytes before
        // the cut and not the rest of the stream.
        cut.assign(bytes.begin(), bytes.begin() + length);
        AnimationMemoryList memory;
        ControllerConstant read;
        BlobTransferTest::Read<false>(cut, read, memory);
        // Whatever was read is either a usable graph or refused by the check: walking it is safe.
        (void)ControllerConstantIsValid(read);
    }
}
