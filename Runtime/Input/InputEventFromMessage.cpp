/*
 * Translates a window message into an event in two stages: Classify picks the type and the path,
 * then the builder fills in modifiers, position and the details that path needs. Later stages may
 * still turn the type into kIgnore. The last mouse position is shared between calls, so messages
 * must be built once each and in the order they arrive.
 */
#include "Runtime/Input/InputEventFromMessage.h"

#include "External/Win32/Keyboard.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/VirtualKeys.h"

namespace
{
enum class EventPath
{
    kNone,
    kKey,
    kCharacter,
    kMouse,
    kWheel,
};

// Where the last mouse event was, for the next one's delta (y downward).
Vector2f s_LastMousePosition(0.0f, 0.0f);

bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

uint32_t CurrentModifiers()
{
    uint32_t modifiers = 0;
    if (KeyDown(VK_SHIFT))
        modifiers |= kModifierShift;
    if (KeyDown(VK_CONTROL))
        modifiers |= kModifierControl;
    if (KeyDown(VK_MENU))
        modifiers |= kModifierAlt;
    if (KeyDown(VK_LWIN) || KeyDown(VK_RWIN))
        modifiers |= kModifierCommand;
    if (KeyDown(VK_CAPITAL))
        modifiers |= kModifierCapsLock;
    return modifiers;
}

// The high word is a signed count, hence the int16_t cast: -120 would otherwise read as 65416. A
// full notch back gives -3, and a fine wheel reporting 40 gives 1.
float WheelNotches(WPARAM wParam) { return float(int16_t(HIWORD(wParam))) / float(WHEEL_DELTA) * 3.0f; }

EventPath ClassifyMouseButton(UINT message, InputEvent& event)
{
    struct ButtonMessage
    {
        UINT message;
        uint32_t type;
        int button;
        int clicks;
    };
    static const ButtonMessage kButtons[] = {{WM_LBUTTONDOWN, kMouseDown, 0, 1},   {WM_RBUTTONDOWN, kMouseDown, 1, 1},
                                             {WM_MBUTTONDOWN, kMouseDown, 2, 1},   {WM_LBUTTONDBLCLK, kMouseDown, 0, 2},
                                             {WM_RBUTTONDBLCLK, kMouseDown, 1, 2}, {WM_MBUTTONDBLCLK, kMouseDown, 2, 2},
                                             {WM_LBUTTONUP, kMouseUp, 0, 1},       {WM_RBUTTONUP, kMouseUp, 1, 1},
                                             {WM_MBUTTONUP, kMouseUp, 2, 1}};
    // A double click has its own message in place of the second press, so it maps to kMouseDown
    // with a click count of 2. Buttons outside the table end as kIgnore.
    for (const ButtonMessage& entry : kButtons)
        if (entry.message == message)
        {
            event.m_Type = entry.type;
            event.m_Button = entry.button;
            event.m_ClickCount = entry.clicks;
            return EventPath::kMouse;
        }
    event.m_Type = kIgnore;
    return EventPath::kNone;
}

EventPath Classify(UINT message, WPARAM wParam, LPARAM lParam, InputEvent& event)
{
    switch (message)
    {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: event.m_Type = kKeyDown; return EventPath::kKey;
        case WM_KEYUP:
        case WM_SYSKEYUP: event.m_Type = kKeyUp; return EventPath::kKey;
        case WM_CHAR:
            // The transition bit marks a key being released, so such a character is dropped and
            // one keystroke does not type twice.
            event.m_Type = (uint32_t(lParam) & kKeyTransitionBit) != 0 ? kIgnore : kKeyDown;
            return event.m_Type == kIgnore ? EventPath::kNone : EventPath::kCharacter;
        case WM_MOUSEMOVE:
            event.m_Type = kMouseMove;
            // A left drag keeps button 0, so only the type tells it from a plain move. Right sets
            // 1 and middle adds 2: right and middle together give 3, while left and right give 1.
            if ((wParam & MK_LBUTTON) != 0)
                event.m_Type = kMouseDrag;
            if ((wParam & MK_RBUTTON) != 0)
            {
                event.m_Type = kMouseDrag;
                event.m_Button = 1;
            }
            if ((wParam & MK_MBUTTON) != 0)
            {
                event.m_Type = kMouseDrag;
                event.m_Button |= 2;
            }
            return EventPath::kMouse;
        case WM_MOUSEWHEEL:
            event.m_Type = kScrollWheel;
            // The vertical wheel is negated to match the downward y of event positions; the
            // horizontal one keeps its sign.
            event.m_Delta = Vector2f(0.0f, -WheelNotches(wParam));
            return EventPath::kWheel;
        case WM_MOUSEHWHEEL:
            event.m_Type = kScrollWheel;
            event.m_Delta = Vector2f(WheelNotches(wParam), 0.0f);
            return EventPath::kWheel;
        default: return ClassifyMouseButton(message, event);
    }
}

void FillKey(WPARAM wParam, LPARAM lParam, InputEvent& event)
{
    int virtualKey = int(wParam);
    // Windows reports either Ctrl or Alt key under one generic code, and the extended bit tells
    // the right key from the left. Shift is not told apart this way and passes through unchanged.
    const bool extended = (lParam & kKeyExtendedBit) != 0;
    if (virtualKey == VK_CONTROL)
        virtualKey = extended ? VK_RCONTROL : VK_LCONTROL;
    else if (virtualKey == VK_MENU)
        virtualKey = extended ? VK_RMENU : VK_LMENU;
    event.m_KeyCode = int16_t(GetVirtualKeyCode(virtualKey));
    // A virtual key without a key code yields no event.
    if (event.m_KeyCode == 0)
        event.m_Type = kIgnore;
    // The ranges are tested on the side-specific code, so Ctrl and Alt, which now lie above VK_F1,
    // get the flag too. Codes 186 to 223 are excluded although they also lie above it.
    const bool functionOrNavigation = virtualKey >= VK_F1 || (virtualKey >= 33 && virtualKey <= 47);
    if (functionOrNavigation && !(virtualKey >= 186 && virtualKey <= 223))
        event.m_Modifiers |= kModifierFunctionKey;
}

void FillCharacter(WPARAM wParam, InputEvent& event)
{
    event.m_Character = uint16_t(wParam & 0xFFFF);
    const uint16_t c = event.m_Character;
    if (c == 127 || (c < 32 && c != 9 && c != 10 && c != 13))
        event.m_Type = kIgnore;
}
} // namespace

InputEvent BuildInputEventFromMessage(UINT message, WPARAM wParam, LPARAM lParam, const InputManager* input,
                                      int screenHeight)
{
    InputEvent event;
    const EventPath path = Classify(message, wParam, lParam, event);
    // Assigned before FillKey runs, because that function adds its flag to this value.
    if (event.m_Type != kIgnore)
        event.m_Modifiers = CurrentModifiers();
    const Vector2f mouse = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    // The manager measures y from the bottom: at height 1080, y 1000 becomes 80. The position is
    // not taken from lParam, so the manager must already hold the current one. A null input gives
    // (0, screenHeight).
    event.m_MousePosition = Vector2f(mouse.x, float(screenHeight) - mouse.y);
    if (path == EventPath::kMouse || path == EventPath::kWheel)
    {
        event.m_Pressure = 1.0f;
        if (path == EventPath::kMouse)
        {
            // Wheel events skip this block, which keeps the scroll amount in m_Delta and leaves
            // the reference position alone. Button events do move the reference, so the next
            // movement is measured from the click.
            event.m_Delta = event.m_MousePosition - s_LastMousePosition;
            s_LastMousePosition = event.m_MousePosition;
            const bool moved = event.m_Delta.x != 0.0f || event.m_Delta.y != 0.0f;
            if ((event.m_Type == kMouseMove || event.m_Type == kMouseDrag) && !moved)
                event.m_Type = kIgnore;
        }
    }
    if (path == EventPath::kCharacter)
        FillCharacter(wParam, event);
    else if (path == EventPath::kKey)
        FillKey(wParam, lParam, event);
    // Tests the translated key code, so it has to come after FillKey.
    if (event.m_KeyCode == 8)
        event.m_Modifiers |= kModifierFunctionKey;
    // Return arrives as 13 and leaves as 10, so readers handle a single line-break character.
    if (event.m_Character == 13)
        event.m_Character = 10;
    return event;
}

void QueueInputEventFromMessage(UINT message, WPARAM wParam, LPARAM lParam, const InputManager* input, int screenHeight)
{
    // Without a queue nothing is built, and the last mouse position does not advance either.
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Push(BuildInputEventFromMessage(message, wParam, lParam, input, screenHeight));
}
