/*
 * Keeps a history of evaluation memory as flat byte copies. One visitor walks the memory's value
 * ranges, and sizing, writing and reading all run that same walk, so the bytes line up without
 * offsets stored in the snapshot. The recorder owns the snapshots: recording sizes, allocates and
 * fills one, then places it after the current frame. Looking up a time makes the found frame
 * current, so the next recording continues from there. Capacity has to be set through Allocate
 * before a frame can be recorded.
 */
#include "Runtime/Animator/Component/AnimatorRecorder.h"
#include <cstddef>
#include <cstring>
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// Visits every range of values the memory holds, in a fixed order. The records' own offsets and
// counts never change once made, so whole records are taken where that is simpler.
template<class Memory, class Visit> void ForEachValueRange(Memory& memory, Visit&& visit)
{
    visit(&memory.m_AvatarX, sizeof(memory.m_AvatarX));
    visit(&memory.m_LeftFootX, sizeof(memory.m_LeftFootX));
    visit(&memory.m_RightFootX, sizeof(memory.m_RightFootX));
    visit(&memory.m_Pivot, sizeof(memory.m_Pivot));
    visit(&memory.m_PivotWeight, sizeof(memory.m_PivotWeight));
    visit(&memory.m_FirstEval, sizeof(memory.m_FirstEval));
    visit(&memory.m_SkeletonPoseOutputReady, sizeof(memory.m_SkeletonPoseOutputReady));
    auto* controller = memory.m_ControllerMemory.Get();
    if (controller == nullptr)
        return;
    // An empty array adds no bytes. Counts and null pointers are not stored, so they must be the
    // same when a snapshot is read as when it was written, or every later range shifts.
    const auto array = [&visit](auto& blob) {
        if (blob.count != 0)
            visit(blob.data.Get(), blob.count * sizeof(blob[0]));
    };
    const auto values = [&array](auto* set) {
        if (set == nullptr)
            return;
        array(set->m_BoolValues);
        array(set->m_IntValues);
        array(set->m_FloatValues);
        array(set->m_PositionValues);
        array(set->m_QuaternionValues);
        array(set->m_ScaleValues);
    };
    const auto blending = [&](auto& states) {
        for (uint32_t i = 0; i < states.count; ++i)
        {
            visit(&states[i].m_BlendFactor, sizeof(states[i].m_BlendFactor));
            values(states[i].m_DynamicValuesBlending.Get());
            values(states[i].m_DynamicValuesBlendingMask.Get());
            if (auto* motion = states[i].m_MotionBlending.Get())
                visit(motion, sizeof(*motion));
        }
    };
    visit(&controller->m_FirstEval, sizeof(controller->m_FirstEval));
    for (uint32_t i = 0; i < controller->m_StateMachineMemory.count; ++i)
    {
        auto* machine = controller->m_StateMachineMemory[i].Get();
        if (machine == nullptr)
            continue;
        // The fields from the current state's index to the last flag, one range of the record:
        // taken from the record's own start so the copy spans the record, not one field.
        constexpr size_t kFirst = offsetof(StateMachineMemory, m_CurrentStateIndex);
        // Everything between the two fields is copied as raw bytes, padding included, so a field
        // placed there must be a plain value and not a pointer or an owner of memory.
        constexpr size_t kEnd = offsetof(StateMachineMemory, m_ActiveGotoState) + sizeof(bool);
        visit(reinterpret_cast<uint8_t*>(machine) + kFirst, kEnd - kFirst);
        array(machine->m_MotionSetAutoWeightArray);
    }
    blending(controller->m_InteruptedTransitionsBlendingStateArray);
    blending(controller->m_BlendingStateArray);
    array(controller->m_LayerWeights);
    values(controller->m_Values.Get());
}
} // namespace

size_t AvatarMemorySnapshotSize(const AvatarMemory& memory)
{
    size_t size = 0;
    ForEachValueRange(memory, [&size](const void*, size_t bytes) { size += bytes; });
    return size;
}

// The buffer needs room for AvatarMemorySnapshotSize(memory) bytes. The pointer is captured by
// reference, so each range lands right behind the one before.
void WriteAvatarMemorySnapshot(const AvatarMemory& memory, uint8_t* snapshot)
{
    ForEachValueRange(memory, [&snapshot](const void* from, size_t bytes) {
        std::memcpy(snapshot, from, bytes);
        snapshot += bytes;
    });
}

void ReadAvatarMemorySnapshot(const uint8_t* snapshot, AvatarMemory& memory)
{
    ForEachValueRange(memory, [&snapshot](void* to, size_t bytes) {
        std::memcpy(to, snapshot, bytes);
        snapshot += bytes;
    });
}

AnimatorRecorder::~AnimatorRecorder() { Clear(); }

void AnimatorRecorder::Clear()
{
    // Slots not yet recorded into, and frames whose allocation failed, have a null snapshot.
    for (Frame& frame : m_Frames)
        if (frame.snapshot != nullptr)
            m_Allocator.Deallocate(frame.snapshot);
    m_Frames.clear();
    m_Frames.shrink_to_fit();
}

void AnimatorRecorder::Allocate(int32_t frameCount)
{
    Clear();
    if (frameCount < 1)
        m_Capacity = 0;
    else
    {
        if (frameCount > kMaxRecorderFrames)
        {
            WarningString("Could not allocate requested frameCount for Animator Recording. 10000 frames where "
                          "allocated.");
            frameCount = kMaxRecorderFrames;
        }
        m_Frames.resize(size_t(frameCount));
        m_Capacity = int32_t(m_Frames.size());
    }
    // -1 in m_First marks a recorder without frames. Next(-1) is 0 for a ring and for a growing
    // list, so the first frame goes into slot 0.
    m_First = m_Last = m_Current = -1;
}

void AnimatorRecorder::Restart()
{
    // Handing -1 to Allocate would set the capacity to 0 and turn a recorder that was never
    // allocated into a growing list.
    if (m_Capacity == -1)
        return;
    Allocate(m_Capacity);
}

void AnimatorRecorder::RecordFrame(float delta, const AvatarMemory& memory)
{
    if (m_Capacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    Frame frame;
    // Time runs on from the current frame, not the last: after a lookup went back to the frame at
    // 0.5, a delta of 0.1 gives 0.6. The delta is ignored for the first frame.
    frame.time = m_First == -1 ? 0.0f : GetCurrentTime() + delta;
    const size_t size = AvatarMemorySnapshotSize(memory);
    frame.snapshot = static_cast<uint8_t*>(m_Allocator.Allocate(size == 0 ? 1 : size, 16));
    // When the allocation fails the frame still takes its slot and time, and FindFrame later
    // returns null for it.
    if (frame.snapshot != nullptr)
        WriteAvatarMemorySnapshot(memory, frame.snapshot);
    const int32_t index = Next(m_Current);
    // A full ring gives up its oldest frame. With 3 slots, first 0 and current 2, the index is (2
    // + 1) % 3 = 0, so first moves to 1 before slot 0 is overwritten.
    if (index == m_First || m_First == -1)
        m_First = m_First == -1 ? 0 : Next(m_First);
    m_Current = m_Last = index;
    // A growing list needs a new slot only at its end; after a step back in time it reuses the
    // slots that follow.
    if (size_t(index) == m_Frames.size())
        m_Frames.push_back(Frame());
    Frame& slot = m_Frames[size_t(index)];
    // The slot may hold an overwritten frame, whose snapshot has to be freed before the pointer is
    // replaced.
    if (slot.snapshot != nullptr)
        m_Allocator.Deallocate(slot.snapshot);
    slot = frame;
}

const uint8_t* AnimatorRecorder::FindFrame(float t, float& frameTime)
{
    if (m_First == -1)
        return nullptr;
    int32_t found = m_First;
    // With frames at 0, 0.1 and 0.2, a t of 0.15 finds the one at 0.1 and a t of 5 the last. For a
    // NaN every comparison is false, which also ends at the last frame.
    if (!(m_Frames[size_t(m_First)].time > t))
    {
        found = m_Last;
        for (int32_t at = m_First; at != m_Last; at = Next(at))
            if (m_Frames[size_t(Next(at))].time > t)
            {
                found = at;
                break;
            }
    }
    // m_Last stays as it is, so later frames can still be found until RecordFrame continues from
    // here and makes its new frame the last.
    m_Current = found;
    frameTime = m_Frames[size_t(found)].time;
    return m_Frames[size_t(found)].snapshot;
}

size_t AnimatorRecorder::GetFrameCount() const
{
    if (m_First == -1)
        return 0;
    // The walk counts steps, one fewer than the frames: in a ring of 3 with first 1 and last 0 it
    // goes 1, 2, 0, two steps for three frames.
    size_t count = 1;
    for (int32_t at = m_First; at != m_Last; at = Next(at))
        ++count;
    return count;
}
