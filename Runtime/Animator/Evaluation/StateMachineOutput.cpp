/*
 * Builds and tears down a state machine's two long-lived records, its output and its scratch.
 * Creation goes from the record to the per-motion-set arrays and then to the arrays inside them,
 * stopping at the first allocation that fails. The destroy functions free the same structure from
 * the inside out, and creation calls them to clean up after a failure, so they must cope with a
 * half-built record. They can because the motion set count is stored first and whatever was not
 * reached is still null.
 */
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include <algorithm>
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"

namespace
{
// The chain stops at the first failure and leaves the remaining pointers null. Nothing is undone
// here; the creating function's destroy call frees the arrays that were made.
bool FillLeafList(LeafList& list, uint32_t capacity, InstanceMemoryAllocator& allocator)
{
    list.m_Capacity = capacity;
    return AllocateItems(list.m_LeafIndices, capacity, 0u, allocator) &&
           AllocateItems(list.m_Weights, capacity, 0.0f, allocator) &&
           AllocateItems(list.m_TimeScales, capacity, 0.0f, allocator) &&
           AllocateItems(list.m_Mirrors, capacity, false, allocator) &&
           AllocateItems(list.m_CycleOffsets, capacity, 0.0f, allocator);
}

void FreeLeafList(LeafList& list, InstanceMemoryAllocator& allocator)
{
    allocator.Deallocate(list.m_LeafIndices);
    allocator.Deallocate(list.m_Weights);
    allocator.Deallocate(list.m_TimeScales);
    allocator.Deallocate(list.m_Mirrors);
    allocator.Deallocate(list.m_CycleOffsets);
    // Resetting the whole list clears m_Count and m_Capacity along with the pointers, so it no
    // longer claims entries that were freed.
    list = LeafList();
}

bool FillStateOutput(StateOutput& state, uint32_t motionSetCount, uint32_t capacity, InstanceMemoryAllocator& allocator)
{
    // Starting from empty lists matters on failure, because FreeStateOutput also visits the lists
    // that the loop below never reached.
    if (!AllocateItems(state.m_LeafLists, motionSetCount, LeafList(), allocator))
        return false;
    for (uint32_t i = 0; i < motionSetCount; ++i)
        if (!FillLeafList(state.m_LeafLists[i], capacity, allocator))
            return false;
    return true;
}

void FreeStateOutput(StateOutput& state, uint32_t motionSetCount, InstanceMemoryAllocator& allocator)
{
    // The array is null if its own allocation failed or the state was never filled, as with m_Next
    // when m_Current fails.
    if (state.m_LeafLists != nullptr)
        for (uint32_t i = 0; i < motionSetCount; ++i)
            FreeLeafList(state.m_LeafLists[i], allocator);
    allocator.Deallocate(state.m_LeafLists);
    state.m_LeafLists = nullptr;
}
} // namespace

uint32_t StateMachineMaxNodeCount(const StateMachineConstant& machine)
{
    uint32_t largest = 0;
    // Null tree entries add nothing, so a machine without trees gives 0. Trees of 1, 7 and 3 nodes
    // give 7, which lets one scratch array serve each of them in turn.
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
            if (!tree.IsNull())
                largest = std::max(largest, tree->m_NodeArray.count);
    return largest;
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, uint32_t leafCapacity,
                                             InstanceMemoryAllocator& allocator)
{
    StateMachineOutput* output = AllocateRecord<StateMachineOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    // Must come before the fills, because DestroyStateMachineOutput needs the count to free a
    // partly built output. With 2 motion sets and a leaf capacity of 4, the fills make 4 lists, 2
    // per state, each with five arrays of 4 entries.
    output->m_MotionSetCount = machine.m_MotionSetCount;
    if (!FillStateOutput(output->m_Current, machine.m_MotionSetCount, leafCapacity, allocator) ||
        !FillStateOutput(output->m_Next, machine.m_MotionSetCount, leafCapacity, allocator))
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, InstanceMemoryAllocator& allocator)
{
    if (output == nullptr)
        return;
    FreeStateOutput(output->m_Current, output->m_MotionSetCount, allocator);
    FreeStateOutput(output->m_Next, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, uint32_t leafCapacity,
                                                   InstanceMemoryAllocator& allocator)
{
    StateMachineWorkspace* workspace = AllocateRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t motionSets = machine.m_MotionSetCount;
    const uint32_t nodes = StateMachineMaxNodeCount(machine);
    workspace->m_MotionSetCount = motionSets;
    bool created = AllocateItems(workspace->m_TreeOutputs, motionSets, BlendTreeOutput(), allocator) &&
                   AllocateItems(workspace->m_TreeWorkspaces, motionSets, BlendTreeWorkspace(), allocator);
    // Testing created first keeps the loop from indexing outer arrays that could not be allocated.
    for (uint32_t i = 0; created && i < motionSets; ++i)
    {
        BlendTreeOutput& output = workspace->m_TreeOutputs[i];
        BlendTreeWorkspace& scratch = workspace->m_TreeWorkspaces[i];
        output.m_Capacity = leafCapacity;
        scratch.m_NodeCapacity = nodes;
        created = AllocateItems(output.m_Leaves, leafCapacity, BlendTreeLeaf(), allocator) &&
                  AllocateItems(scratch.m_NodeWeights, nodes, 0.0f, allocator) &&
                  AllocateItems(scratch.m_ChildWeights, nodes, 0.0f, allocator) &&
                  AllocateItems(scratch.m_ChildVectors, nodes, Vector2f(0.0f, 0.0f), allocator);
    }
    if (!created)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, InstanceMemoryAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Each outer array is tested on its own, since m_TreeOutputs can exist without
    // m_TreeWorkspaces. The parameter constant, trigger marks and clip lengths are not released
    // here: the workspace only borrows them.
    for (uint32_t i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        if (workspace->m_TreeOutputs != nullptr)
            allocator.Deallocate(workspace->m_TreeOutputs[i].m_Leaves);
        if (workspace->m_TreeWorkspaces != nullptr)
        {
            allocator.Deallocate(workspace->m_TreeWorkspaces[i].m_NodeWeights);
            allocator.Deallocate(workspace->m_TreeWorkspaces[i].m_ChildWeights);
            allocator.Deallocate(workspace->m_TreeWorkspaces[i].m_ChildVectors);
        }
    }
    allocator.Deallocate(workspace->m_TreeOutputs);
    allocator.Deallocate(workspace->m_TreeWorkspaces);
    allocator.Deallocate(workspace);
}
