#pragma once
// One keyboard, mouse or GUI event, as the GUI and the managed event API see it, and the one
// process-wide queue that carries them from the window procedure to the frame. The queue is
// emptied after every frame; key and button states for scripts live in the input manager, not
// here. Main thread only.
#include <cstdint>
#include <deque>
#include "Runtime/Foundation/Math/Vector2.h"

enum InputEventType : uint32_t
{
    kMouseDown = 0,
    kMouseUp = 1,
    kMouseMove = 2,
    kMouseDrag = 3,
    kKeyDown = 4,
    kKeyUp = 5,
    kScrollWheel = 6,
    kRepaint = 7,
    kLayout = 8, // set by the GUI manager for its layout pass, never queued by the input layer
    kIgnore = 11,
    kUsed = 12,
    kInputEventTypeRefused = 16, // never queued, like kIgnore
};

enum InputEventModifiers : uint32_t
{
    kModifierShift = 1,
    kModifierControl = 2,
    kModifierAlt = 4,
    kModifierCommand = 8,
    kModifierCapsLock = 32,
    kModifierFunctionKey = 64,
};

// A record owns its command text: copies duplicate it, so no two records share one block.
struct InputEvent
{
    uint32_t m_Type = kIgnore;
    Vector2f m_MousePosition = Vector2f(0.0f, 0.0f); // viewport pixels, y downward from the top
    Vector2f m_Delta = Vector2f(0.0f, 0.0f);         // movement since the last mouse event, or the scroll
    int32_t m_Button = 0;                            // 0 left, 1 right, 2 middle (drags OR them)
    uint32_t m_Modifiers = 0;                        // InputEventModifiers
    float m_Pressure = 0.0f;                         // 1 on mouse events
    int32_t m_ClickCount = 0;                        // 1 press or release, 2 double click
    uint16_t m_Character = 0;                        // UTF-16 unit of a typed character
    int16_t m_KeyCode = 0;                           // key code of a key event
    char* m_CommandName = nullptr;                   // owned, zero-terminated; null when none

    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();
    // Replaces the command text with a private copy (null clears it).
    void SetCommandName(const char* name);
};

class InputEventQueue
{
public:
    // Appends a copy unless the type is kIgnore or kInputEventTypeRefused.
    void Push(const InputEvent& event);
    int GetCount() const { return static_cast<int>(m_Events.size()); }
    // 0 is the oldest; the index must be below the count.
    InputEvent& GetAt(int index) { return m_Events[size_t(index)]; }
    // False, out unchanged, when empty; otherwise the oldest moves to out.
    bool PopFront(InputEvent& out);
    void EraseAt(int index);
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent> m_Events; // a deque keeps each element in place while the ends change
};

// The process-wide queue; null before the start-up entry and after its clean-up.
InputEventQueue* GetInputEventQueue();
