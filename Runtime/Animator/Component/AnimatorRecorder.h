#pragma once
// The Animator's recorder: snapshots of its evaluation memory (the avatar memory, the controller
// memory with every state machine's memory, the layers' blending states with their values,
// masks and motion outputs, the layer weights and the parameters), one a recorded frame, kept in
// a ring of at most kMaxRecorderFrames frames or a list that grows without bound. Each frame
// carries its time, seconds since the first recorded frame.
//
// A snapshot holds the values of one binding's records, not their layout: it can only be restored
// into the records it was taken from, so the Animator restarts its recorder whenever its bindings
// are cleared. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"

struct AvatarMemory;

constexpr int32_t kMaxRecorderFrames = 10000;

// The bytes of every value the evaluation memory holds, in a fixed order.
size_t AvatarMemorySnapshotSize(const AvatarMemory& memory);
void WriteAvatarMemorySnapshot(const AvatarMemory& memory, uint8_t* snapshot);
// Into the records the snapshot was taken from (or ones made alike for the same controller).
void ReadAvatarMemorySnapshot(const uint8_t* snapshot, AvatarMemory& memory);

class AnimatorRecorder
{
public:
    explicit AnimatorRecorder(MemLabelId label) : m_Allocator(label) {}
    virtual ~AnimatorRecorder();
    AnimatorRecorder(const AnimatorRecorder&) = delete;
    AnimatorRecorder& operator=(const AnimatorRecorder&) = delete;

    // A ring of frameCount slots (at most kMaxRecorderFrames, with a warning); below 1 a list
    // that grows. Every frame recorded before is dropped.
    void Allocate(int32_t frameCount);
    // Frees every snapshot and empties the slots; the capacity and indices stay.
    void Clear();
    // Drops every frame but keeps the capacity: recording starts over.
    void Restart();
    // A new frame after the current one: its time the current frame's plus delta (0 for the
    // first). Warns and records nothing when never allocated.
    void RecordFrame(float delta, const AvatarMemory& memory);
    // The snapshot of the last frame at or before t (the first frame when all are later), which
    // becomes the current one; null without frames (or for an empty slot).
    const uint8_t* FindFrame(float t, float& frameTime);

    float GetCurrentTime() const { return m_Current < 0 ? -1.0f : m_Frames[size_t(m_Current)].time; }
    float GetStartTime() const { return m_Current < 0 ? -1.0f : m_Frames[size_t(m_First)].time; }
    float GetStopTime() const { return m_Current < 0 ? -1.0f : m_Frames[size_t(m_Last)].time; }
    int32_t GetCapacity() const { return m_Capacity; }
    // Frames between the first and the last.
    size_t GetFrameCount() const;

private:
    struct Frame
    {
        uint8_t* snapshot = nullptr;
        float time = 0.0f;
    };
    int32_t Next(int32_t index) const { return m_Capacity > 0 ? (index + 1) % m_Capacity : index + 1; }

    std::vector<Frame> m_Frames;
    int32_t m_Capacity = -1; // -1 never allocated, 0 growing, n a ring of n
    int32_t m_First = -1;
    int32_t m_Last = -1;
    int32_t m_Current = -1;
    InstanceMemoryHeapAllocator m_Allocator;
};
