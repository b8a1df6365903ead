#pragma once
// Touches tracked frame by frame: up to 32 fingers, each with a compact finger ID (the lowest
// free one), its phase, position, movement and tap count. A touch that goes down and up between
// two frames still shows as began in the next frame and as ended in the one after; a second tap
// by the same system touch within the tap time (0.4 s) and the tap radius (0.4 cm at the
// screen's DPI) counts as a double tap. Positions are viewport pixels, y upward. Main thread only.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector2.h"

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// What a touch reads like from outside. 48 bytes.
struct TouchRecord
{
    int32_t fingerId = -1;
    Vector2f position = Vector2f(0.0f, 0.0f);
    Vector2f startPosition = Vector2f(0.0f, 0.0f);
    Vector2f deltaPosition = Vector2f(0.0f, 0.0f);
    float deltaTime = 0.0f; // seconds between the last two events
    int32_t tapCount = 0;
    int32_t phase = kTouchCanceled;
    uint64_t timestamp = 0; // microseconds of the last event
};

class TouchTracker
{
public:
    enum
    {
        kSlotCount = 32,
    };
    static const uint64_t kTapTime = 400000; // microseconds

    explicit TouchTracker(float dpi);

    // One system touch event (time in microseconds).
    void AddTouchEvent(int systemId, Vector2f position, TouchPhase phase, uint64_t time);
    // A quick tap whose end and next begin arrived in one frame becomes one touch of the higher
    // tap count.
    void MergeQuickTaps();
    // After every frame: touches that did not move read stationary; pending ends show.
    void AdvanceFrame();

    // Touches updated in the current frame, in slot order.
    int GetTouchCount() const;
    bool GetTouch(int index, TouchRecord& touch) const;
    // Touches neither ended nor canceled, whatever their frame.
    int GetActiveTouchCount() const;
    // The largest tap count among the first `count` current touches (at least 1).
    int GetLargestTapCount(int count) const;
    // The mean position of the current touches; false when there are none.
    bool GetMeanPosition(Vector2f& mean) const;
    bool GetMultiTouchEnabled() const { return m_MultiTouchEnabled; }
    void SetMultiTouchEnabled(bool enabled) { m_MultiTouchEnabled = enabled; }
    float GetTapRadius() const { return m_TapRadius; }

private:
    struct Slot
    {
        TouchRecord touch;
        int32_t systemId = -1;
        uint32_t updateFrame = 0;
        uint32_t beginFrame = 0;
        int32_t pendingPhase = 0; // 0, or ended or canceled to show in the next frame
    };
    bool IsCurrent(const Slot& slot) const { return slot.touch.fingerId >= 0 && slot.updateFrame == m_Frame; }
    static bool IsFinished(const Slot& slot);
    bool IsTapContinuation(const Slot& slot, uint64_t time, Vector2f position) const;
    void ExpireStale(uint64_t time);
    void ExpireSlot(Slot& slot);
    Slot* AllocateSlot();
    void CompactFingerId(Slot& slot);
    void BeginTouch(Slot& slot, int lentTapCount, int systemId, Vector2f position, uint64_t time);
    void UpdateTouch(int systemId, Vector2f position, TouchPhase phase, uint64_t time);

    Slot m_Slots[kSlotCount];
    uint32_t m_FingerIdMask = 0; // bit n set while finger ID n is in use
    uint32_t m_Frame = 1;
    float m_TapRadius;
    bool m_MultiTouchEnabled = true;
};
