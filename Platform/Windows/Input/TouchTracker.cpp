/*
 * Follows fingers through a fixed set of slots, turning system touch events into per-frame records
 * with small reusable finger ids. An event finds its slot by system id, or takes a new one when a
 * touch begins; AdvanceFrame then ages the slots and brings in phases that had to wait. Finished
 * touches stay in their slots for a while, so that a following tap can continue their tap count.
 * Each occupied slot owns one bit of the finger id mask, and the two must change together.
 */
#include "Platform/Windows/Input/TouchTracker.h"

#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
const float kMoveThreshold = 0.5f; // pixels
const float kCentimetresPerInch = 0.39370099f;

float SquaredLength(Vector2f v) { return v.x * v.x + v.y * v.y; }
} // namespace

// The radius is 0.4 centimetres in pixels, at 0.3937 inches to the centimetre: 96 dpi gives about
// 15.1. A dpi of 0 gives radius 0, with which no tap continues another.
TouchTracker::TouchTracker(float dpi) : m_TapRadius(dpi * 0.4f * kCentimetresPerInch) {}

bool TouchTracker::IsFinished(const Slot& slot)
{
    // A touch whose end is still waiting in pendingPhase counts as finished too, so later moves no
    // longer reach it.
    const auto finished = [](int32_t phase) { return phase == kTouchEnded || phase == kTouchCanceled; };
    return finished(slot.touch.phase) || finished(slot.pendingPhase);
}

bool TouchTracker::IsTapContinuation(const Slot& slot, uint64_t time, Vector2f position) const
{
    // The order test comes first because the times are unsigned: an earlier time would wrap to a
    // huge difference.
    if (time < slot.touch.timestamp || time - slot.touch.timestamp >= kTapTime)
        return false;
    return SquaredLength(position - slot.touch.position) < m_TapRadius * m_TapRadius;
}

void TouchTracker::ExpireSlot(Slot& slot)
{
    if (slot.touch.fingerId < 0)
    {
        ErrorString("Trying to expire empty touch slot!");
        return;
    }
    // The bit has to go first, as resetting the slot loses the finger id.
    m_FingerIdMask &= ~(1u << slot.touch.fingerId);
    slot = Slot();
}

void TouchTracker::ExpireStale(uint64_t time)
{
    // Slots touched in the current frame are spared whatever their age.
    for (Slot& slot : m_Slots)
        if (slot.touch.fingerId >= 0 && slot.updateFrame != m_Frame &&
            (slot.touch.phase == kTouchEnded || slot.touch.phase == kTouchCanceled) &&
            time > slot.touch.timestamp + kTapTime)
            ExpireSlot(slot);
}

TouchTracker::Slot* TouchTracker::AllocateSlot()
{
    // With a bit clear in the mask the search below is sure to stop; with mask 0b1011 it gives
    // finger id 2.
    if (m_FingerIdMask == 0xFFFFFFFFu)
        return nullptr;
    int fingerId = 0;
    while ((m_FingerIdMask >> fingerId) & 1u)
        ++fingerId;
    for (Slot& slot : m_Slots)
        if (slot.touch.fingerId < 0)
        {
            slot = Slot();
            slot.touch.fingerId = fingerId;
            m_FingerIdMask |= 1u << fingerId;
            return &slot;
        }
    return nullptr;
}

void TouchTracker::CompactFingerId(Slot& slot)
{
    // Moves the touch to the lowest free id below its own, since a reused slot keeps an id that
    // may no longer be the smallest. With mask 0b101, id 2 becomes 1 and the mask 0b011.
    for (int fingerId = 0; fingerId < slot.touch.fingerId; ++fingerId)
        if (((m_FingerIdMask >> fingerId) & 1u) == 0)
        {
            m_FingerIdMask &= ~(1u << slot.touch.fingerId);
            m_FingerIdMask |= 1u << fingerId;
            slot.touch.fingerId = fingerId;
            return;
        }
}

// A touch begins (again): the lent tap count is the finished touch's it continues; the event
// always lies within the tap time and radius of the slot it starts, so the count grows by one
// (unless the radius is 0).
void TouchTracker::BeginTouch(Slot& slot, int lentTapCount, int systemId, Vector2f position, uint64_t time)
{
    slot.touch.position = slot.touch.startPosition = position;
    slot.systemId = systemId;
    slot.touch.phase = kTouchBegan;
    slot.pendingPhase = 0;
    slot.beginFrame = slot.updateFrame = m_Frame;
    slot.touch.timestamp = time;
    slot.touch.tapCount = IsTapContinuation(slot, time, position) ? lentTapCount + 1 : 1;
    CompactFingerId(slot);
}

void TouchTracker::UpdateTouch(int systemId, Vector2f position, TouchPhase phase, uint64_t time)
{
    ExpireStale(time);
    Slot* target = nullptr;
    int lentTapCount = 0;
    for (Slot& slot : m_Slots)
    {
        if (slot.touch.fingerId < 0 || slot.systemId != systemId)
            continue;
        // Moves and ends go to the unfinished slot of this system id; should there be two, the
        // earlier one is expired and the later one kept.
        if (phase != kTouchBegan && !IsFinished(slot))
        {
            if (target != nullptr)
                ExpireSlot(*target);
            // A new touch may take over a finished slot only from an earlier frame. One that
            // finished in this frame is left alone and the new touch gets a slot of its own.
            target = &slot;
        }
        else if (phase == kTouchBegan && IsFinished(slot) && slot.updateFrame < m_Frame)
        {
            target = &slot;
            if (IsTapContinuation(slot, time, position))
                lentTapCount = slot.touch.tapCount;
        }
    }
    if (target == nullptr)
    {
        // A move or end without an unfinished slot is dropped, as is a new touch when no slot or
        // finger id is free.
        if (phase != kTouchBegan || (target = AllocateSlot()) == nullptr)
            return;
        BeginTouch(*target, 0, systemId, position, time);
        return;
    }
    if (phase == kTouchBegan)
    {
        BeginTouch(*target, lentTapCount, systemId, position, time);
        return;
    }
    Slot& slot = *target;
    // Only a stationary touch turns into a moved one; a touch that began in this frame stays
    // begun. Movement under half a pixel leaves the phase alone, though the position below is
    // still updated.
    if (phase == kTouchMoved && slot.touch.phase == kTouchStationary &&
        SquaredLength(position - slot.touch.position) >= kMoveThreshold * kMoveThreshold)
        slot.touch.phase = kTouchMoved;
    if (phase == kTouchEnded || phase == kTouchCanceled)
    {
        // A touch that begins and ends in one frame shows as begun first; its end waits for
        // AdvanceFrame.
        if (slot.beginFrame == m_Frame)
            slot.pendingPhase = phase;
        else
            slot.touch.phase = phase;
        // One cancelled touch cancels all other unfinished ones, from the next frame on.
        if (phase == kTouchCanceled)
            for (Slot& other : m_Slots)
                if (other.touch.fingerId >= 0 && !IsFinished(other) && other.pendingPhase == 0)
                    other.pendingPhase = kTouchCanceled;
    }
    if (SquaredLength(slot.touch.position) > 1e-10f)
        slot.touch.deltaPosition = position - slot.touch.position;
    slot.touch.position = position;
    // Microseconds to seconds: a gap of 16000 gives 0.016.
    if (slot.touch.timestamp != 0)
        slot.touch.deltaTime = float(double(time - slot.touch.timestamp) / 1000000.0);
    slot.touch.timestamp = time;
    slot.updateFrame = m_Frame;
}

void TouchTracker::AddTouchEvent(int systemId, Vector2f position, TouchPhase phase, uint64_t time)
{
    if (!m_MultiTouchEnabled && GetTouchCount() > 0)
    {
        bool known = false;
        // With multi-touch off, a second finger is turned away while a touch is current. Its later
        // moves stay ignored even after the first finger has gone, because UpdateTouch starts a
        // slot only for a begin.
        for (const Slot& slot : m_Slots)
            known = known || (slot.touch.fingerId >= 0 && slot.systemId == systemId);
        if (!known)
            return;
    }
    UpdateTouch(systemId, position, phase, time);
}

void TouchTracker::MergeQuickTaps()
{
    // Looks for a touch that began and was lifted within this frame, and for another of the same
    // system id, begun in this frame too, that continues it with a higher tap count. The first is
    // then dropped and the second may take its finger id. Has to run before AdvanceFrame, after
    // which no slot has begun in the current frame.
    for (Slot& a : m_Slots)
    {
        if (a.touch.fingerId < 0 || a.beginFrame != m_Frame || a.updateFrame != m_Frame || a.pendingPhase == 0 ||
            a.touch.phase == kTouchEnded || a.touch.phase == kTouchCanceled)
            continue;
        for (Slot& b : m_Slots)
        {
            if (&b == &a || b.touch.fingerId < 0 || b.beginFrame != m_Frame || b.updateFrame != m_Frame ||
                b.systemId != a.systemId || b.touch.tapCount <= a.touch.tapCount || b.touch.phase == kTouchEnded ||
                b.touch.phase == kTouchCanceled || !IsTapContinuation(a, b.touch.timestamp, b.touch.position))
                continue;
            a.pendingPhase = 0;
            ExpireSlot(a);
            CompactFingerId(b);
            break;
        }
    }
}

void TouchTracker::AdvanceFrame()
{
    ++m_Frame;
    for (Slot& slot : m_Slots)
    {
        // Finished slots keep their old updateFrame, which lets UpdateTouch reuse them or
        // ExpireStale clear them in this frame or later.
        if (slot.touch.fingerId < 0 || slot.touch.phase == kTouchEnded || slot.touch.phase == kTouchCanceled)
            continue;
        slot.touch.deltaPosition = Vector2f(0.0f, 0.0f);
        // A tap that began and ended in frame 7 becomes ended here in frame 8; without a waiting
        // phase a touch becomes stationary until an event says otherwise.
        slot.touch.phase = slot.pendingPhase != 0 ? slot.pendingPhase : kTouchStationary;
        slot.pendingPhase = 0;
        slot.updateFrame = m_Frame;
    }
}

int TouchTracker::GetTouchCount() const
{
    return int(
        std::count_if(std::begin(m_Slots), std::end(m_Slots), [this](const Slot& slot) { return IsCurrent(slot); }));
}

bool TouchTracker::GetTouch(int index, TouchRecord& touch) const
{
    // The index counts current touches in slot order, not finger ids. It drops only on a current
    // slot, and a negative one never reaches 0, so the answer is false.
    for (const Slot& slot : m_Slots)
        if (IsCurrent(slot) && index-- == 0)
        {
            touch = slot.touch;
            return true;
        }
    return false;
}

int TouchTracker::GetActiveTouchCount() const
{
    // A touch whose end is only pending still counts, so even the quickest tap is active for one
    // frame.
    return int(std::count_if(std::begin(m_Slots), std::end(m_Slots), [](const Slot& slot) {
        return slot.touch.fingerId >= 0 && slot.touch.phase != kTouchEnded && slot.touch.phase != kTouchCanceled;
    }));
}

int TouchTracker::GetLargestTapCount(int count) const
{
    // The answer is at least 1, even for a count of 0, as when the last finger has just been
    // lifted.
    int largest = 1;
    for (const Slot& slot : m_Slots)
        if (IsCurrent(slot) && count-- > 0)
            largest = std::max(largest, int(slot.touch.tapCount));
    return largest;
}

bool TouchTracker::GetMeanPosition(Vector2f& mean) const
{
    Vector2f sum(0.0f, 0.0f);
    int count = 0;
    for (const Slot& slot : m_Slots)
        if (IsCurrent(slot))
        {
            sum += slot.touch.position;
            ++count;
        }
    // Keeps the division below from dividing by 0; mean is left unchanged.
    if (count == 0)
        return false;
    mean = sum / float(count);
    return true;
}
