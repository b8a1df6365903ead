/*
 * Turns window messages, raw mouse records, touches and joysticks into the input manager's state.
 * Text, mouse position and mouse buttons are passed on as their messages arrive, while key
 * changes, relative movement and wheel steps are gathered in s_Devices until InputDevicesPoll
 * applies them. InitializeWindowsInput must run first, as without s_Devices messages and polls do
 * nothing. InputDevicesReset stops polls from applying input until InputDevicesActivate is called.
 * A poll ends by clearing what was gathered, whether or not it was applied.
 */
#include "Platform/Windows/Input/InputDevices.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "External/Win32/Cursor.h"
#include "External/Win32/Keyboard.h"
#include "External/Win32/RawInput.h"
#include "External/Win32/Touch.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Input/JoystickDevices.h"
#include "Platform/Windows/Input/MouseSimulation.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputEventFromMessage.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/VirtualKeys.h"

namespace
{
// Keys that share a virtual key with a twin, such as left and right Shift or Return and keypad
// Enter, and so need more than the virtual key to be told apart.
enum : int
{
    kKeyEnter = 271,
    kKeyReturn = 13,
    kKeyRightShift = 303,
    kKeyLeftShift = 304,
    kKeyRightCtrl = 305,
    kKeyLeftCtrl = 306,
    kKeyRightAlt = 307,
    kKeyLeftAlt = 308,
    kKeyAltGr = 313,
};

// The state of all devices. The helpers below use it through s_Devices without a null check,
// relying on the public functions to have made one.
struct InputDevices
{
    HWND window = nullptr;
    // While false, a poll only throws away what was gathered.
    bool active = true;
    // Gathered since the last poll: the mouse's raw movement in device units (y downward), wheels
    // in steps of at most one a record.
    float moveX = 0.0f, moveY = 0.0f, wheelX = 0.0f, wheelY = 0.0f;
    // Kept in order of arrival, so a key pressed and released between two polls passes on both
    // changes, the press first.
    std::vector<std::pair<int, bool>> keyTransitions;
    char16_t pendingHighSurrogate = 0; // the first half of a character typed as two units
    JoystickDevices joysticks;
    TouchTracker touches;
    MouseSimulationState mouseSimulation;

    explicit InputDevices(float dpi) : touches(dpi) {}
};

InputDevices* s_Devices = nullptr;

// The mouse's capture: the window holding it and how many presses hold it.
HWND s_CaptureWindow = nullptr;
// Falls to zero when s_CaptureWindow is cleared, so a release that comes afterwards changes
// nothing.
int s_CaptureCount = 0;

// Raw movement counts half: a device unit is half a pixel of the frame's mouse delta.
const float kRawMovementScale = 0.5f;

void AddTransition(int key, bool down) { s_Devices->keyTransitions.emplace_back(key, down); }

// The high bit tells whether the key is down now; the other bits of the answer are ignored.
bool AsyncDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// Key messages become transitions, applied at the next poll.
void OnKeyMessage(WPARAM wParam, LPARAM lParam)
{
    // Windows sets this bit on a release, so a clear bit means a press.
    const bool down = (uint32_t(lParam) & kKeyTransitionBit) == 0;
    const bool extended = (lParam & kKeyExtendedBit) != 0;
    switch (int(wParam))
    {
        case VK_RETURN: AddTransition(extended ? kKeyEnter : kKeyReturn, down); return;
        // The message does not say which Shift changed, so both sides are read from the keyboard
        // and recorded. Holding left while releasing right gives left down and right up.
        case VK_SHIFT:
            AddTransition(kKeyLeftShift, AsyncDown(VK_LSHIFT));
            AddTransition(kKeyRightShift, AsyncDown(VK_RSHIFT));
            return;
        case VK_CONTROL:
            if (extended)
                AddTransition(kKeyRightCtrl, down);
            else
            {
                // Left Ctrl with Alt down also counts as AltGr, because layouts with an AltGr key
                // send it as Ctrl together with Alt.
                if ((lParam & kKeyAltDownBit) != 0)
                    AddTransition(kKeyAltGr, down);
                AddTransition(kKeyLeftCtrl, down);
            }
            return;
        case VK_MENU:
            // The extended Alt is the right one and is recorded under both codes, so a test for
            // either finds it.
            if (extended)
            {
                AddTransition(kKeyAltGr, down);
                AddTransition(kKeyRightAlt, down);
            }
            else
                AddTransition(kKeyLeftAlt, down);
            return;
        default:
            if (wParam <= 255)
                if (const int key = GetVirtualKeyCode(int(wParam)))
                    AddTransition(key, down);
            return;
    }
}

void AppendUtf8(InputManager& input, uint32_t codePoint)
{
    // Four bytes at most are written, so the zeroed fifth always ends the string. For example
    // 0x20AC takes the three-byte branch and becomes E2 82 AC.
    char bytes[5] = {};
    if (codePoint < 0x80)
        bytes[0] = char(codePoint);
    else if (codePoint < 0x800)
    {
        bytes[0] = char(0xC0 | (codePoint >> 6));
        bytes[1] = char(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        bytes[0] = char(0xE0 | (codePoint >> 12));
        bytes[1] = char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = char(0x80 | (codePoint & 0x3F));
    }
    else
    {
        bytes[0] = char(0xF0 | (codePoint >> 18));
        bytes[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[3] = char(0x80 | (codePoint & 0x3F));
    }
    input.AppendInputString(bytes);
}

// A typed UTF-16 unit joins the frame's text (control codes other than backspace, newline and
// return are not text). The two halves of a character beyond the first plane are joined; a half
// without its partner is replaced by U+FFFD rather than written as invalid UTF-8.
void OnCharacter(WPARAM wParam)
{
    InputManager* input = GetInputManagerPtr();
    const char16_t unit = char16_t(wParam & 0xFFFF);
    if (input == nullptr || (unit < 32 && unit != 8 && unit != 10 && unit != 13))
        return;
    // The waiting half is taken out first, so whatever unit comes next either completes it or
    // causes its replacement, and it cannot be joined to a later one.
    const char16_t high = s_Devices->pendingHighSurrogate;
    s_Devices->pendingHighSurrogate = 0;
    if (unit >= 0xD800 && unit <= 0xDBFF)
    {
        if (high != 0)
            AppendUtf8(*input, 0xFFFD);
        s_Devices->pendingHighSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
    {
        // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(*input, high != 0 ? 0x10000 + ((uint32_t(high) - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD);
        return;
    }
    if (high != 0)
        AppendUtf8(*input, 0xFFFD);
    AppendUtf8(*input, unit);
}

void OnMouseMove(LPARAM lParam)
{
    // The signed cast matters while the mouse is captured: left of the window x is negative, and
    // 0xFFFB must read as -5, not 65531.
    const int x = int16_t(LOWORD(uintptr_t(lParam)));
    const int y = int16_t(HIWORD(uintptr_t(lParam)));
    float viewportX = 0.0f, viewportY = 0.0f;
    InputManager* input = GetInputManagerPtr();
    // Outside the viewport the conversion fails and the last position inside it stays.
    if (input != nullptr && ConvertClientToViewport(x, y, viewportX, viewportY))
        input->SetMousePosition(Vector2f(viewportX, viewportY));
}

// One wheel record counts one step at most either way, however far the device says it turned
// (a touchpad's small steps and a fast flick alike).
float WheelStep(int16_t delta) { return float(std::clamp<int>(delta, -1, 1)); }

// The mouse's relative movement and its wheels are summed for the poll; absolute positions are
// not used.
void OnRawInput(LPARAM lParam)
{
    RAWINPUT raw;
    if (!GetRawInputData(static_cast<HRAWINPUT>(lParam), raw) || raw.dwType != RIM_TYPEMOUSE)
        return;
    if ((raw.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) == 0)
    {
        s_Devices->moveX += float(raw.mouse.lLastX);
        s_Devices->moveY += float(raw.mouse.lLastY);
    }
    if ((raw.mouse.usButtonFlags & RI_MOUSE_WHEEL) != 0)
        s_Devices->wheelY += WheelStep(raw.mouse.usButtonData);
    if ((raw.mouse.usButtonFlags & RI_MOUSE_HWHEEL) != 0)
        s_Devices->wheelX += WheelStep(raw.mouse.usButtonData);
}

void RegisterRawMouse(HWND window)
{
    // Usage page 1 with usage 2 is the generic mouse. RIDEV_INPUTSINK delivers its records to the
    // given window even when that window is not in the foreground. Registering again with another
    // window moves the records there, which is how the devices change windows.
    const RAWINPUTDEVICE mouse = {1, 2, RIDEV_INPUTSINK, window};
    if (!RegisterRawInputDevices(&mouse, 1))
        ErrorString("<RI> Failed to register devices:\r\nthe mouse could not be registered");
}

// A press takes the mouse for the window, a release lets it go; nested presses by the same
// window are counted, so the capture ends with the last release.
void CaptureMouse(HWND window)
{
    if (window == s_CaptureWindow && s_CaptureCount > 0)
    {
        ++s_CaptureCount;
        return;
    }
    // Giving up the old capture can send WM_CAPTURECHANGED, which zeroes the count, so the new
    // window and count are written only after both calls.
    ReleaseCapture();
    SetCapture(window);
    s_CaptureWindow = window;
    s_CaptureCount = 1;
}

void ReleaseMouseCapture()
{
    if (s_CaptureCount <= 0)
        return;
    // The count is already zero when ReleaseCapture runs, so the resulting WM_CAPTURECHANGED has
    // nothing left to undo.
    if (--s_CaptureCount == 0)
    {
        s_CaptureWindow = nullptr;
        ReleaseCapture();
    }
}

// Mouse buttons set their key states at once and take or release the capture; the extra buttons
// are 3 and 4.
bool OnMouseButton(HWND window, UINT message, WPARAM wParam)
{
    struct ButtonMessage
    {
        UINT message;
        int button; // -1: the extra button in wParam's high word
        bool down;
    };
    // Double-click messages count as presses because Windows sends them in place of the second
    // button-down; left out, the second press of a quick pair would be lost.
    static const ButtonMessage kButtons[] = {
        {WM_LBUTTONDOWN, 0, true},  {WM_LBUTTONDBLCLK, 0, true},  {WM_LBUTTONUP, 0, false},
        {WM_RBUTTONDOWN, 1, true},  {WM_RBUTTONDBLCLK, 1, true},  {WM_RBUTTONUP, 1, false},
        {WM_MBUTTONDOWN, 2, true},  {WM_MBUTTONDBLCLK, 2, true},  {WM_MBUTTONUP, 2, false},
        {WM_XBUTTONDOWN, -1, true}, {WM_XBUTTONDBLCLK, -1, true}, {WM_XBUTTONUP, -1, false}};
    for (const ButtonMessage& entry : kButtons)
        if (entry.message == message)
        {
            const int extra = HIWORD(wParam);
            // Extra button 1 becomes button 3 and extra button 2 becomes 4. Another value gives
            // -1, and the message is consumed without any change.
            const int button = entry.button >= 0 ? entry.button : (extra == 1 || extra == 2 ? 2 + extra : -1);
            if (button < 0)
                return true;
            if (entry.down)
                CaptureMouse(window);
            if (InputManager* input = GetInputManagerPtr())
                input->SetKeyState(kMouseButtonFirstKey + button, entry.down);
            if (!entry.down)
                ReleaseMouseCapture();
            return true;
        }
    return false;
}

// One system touch point: screen hundredths of a pixel through the window into the viewport.
void ProcessTouchInput(HWND window, const TOUCHINPUT& point)
{
    RECT frame{};
    float x = 0.0f, y = 0.0f;
    if (window == nullptr || !GetWindowRect(window, frame) ||
        !ConvertClientToViewport(point.x / 100 - frame.left, point.y / 100 - frame.top, x, y))
        return;
    // Down is tested before up and up before move, so a point carrying several flags gets the
    // first phase that matches. A point with none of them is dropped.
    TouchPhase phase;
    if ((point.dwFlags & TOUCHEVENTF_DOWN) != 0)
        phase = kTouchBegan;
    else if ((point.dwFlags & TOUCHEVENTF_UP) != 0)
        phase = kTouchEnded;
    else if ((point.dwFlags & TOUCHEVENTF_MOVE) != 0)
        phase = kTouchMoved;
    else
        return;
    // The system's milliseconds become microseconds. Widening comes first because 5,000,000 ms
    // times 1000 no longer fits in 32 bits.
    s_Devices->touches.AddTouchEvent(int(point.dwID), Vector2f(x, y), phase, uint64_t(point.dwTime) * 1000);
}

// WM_TOUCH: at most 32 points; with multi-touch off only the primary point counts.
void ProcessTouchMessage(HWND window, WPARAM wParam, LPARAM lParam)
{
    TOUCHINPUT points[TouchTracker::kSlotCount];
    // The low word holds the number of points; the limit keeps the call below within the array.
    const UINT count = std::min<UINT>(LOWORD(wParam), TouchTracker::kSlotCount);
    const HTOUCHINPUT handle = static_cast<HTOUCHINPUT>(lParam);
    if (!GetTouchInputInfo(handle, count, points))
        return;
    for (UINT i = 0; i < count; ++i)
    {
        if (s_Devices->touches.GetMultiTouchEnabled())
            ProcessTouchInput(window, points[i]);
        else if ((points[i].dwFlags & TOUCHEVENTF_PRIMARY) != 0)
        {
            ProcessTouchInput(window, points[i]);
            break;
        }
    }
    CloseTouchInputHandle(handle);
}

// Hands the gathered input to the input manager; ClearGathered must follow, or the next poll would
// apply it again.
void ApplyGathered(InputManager& input)
{
    // Device y grows downward and the frame's delta upward, hence the minus sign: a raw movement
    // of (10, 4) becomes (5, -2).
    input.SetMouseDelta(Vector2f(s_Devices->moveX * kRawMovementScale, -s_Devices->moveY * kRawMovementScale));
    input.SetMouseScrollDelta(Vector2f(s_Devices->wheelX, s_Devices->wheelY));
    // While a text field takes the typing, key changes can be withheld from the key states. They
    // are dropped, not postponed, since the poll clears them; the mouse and joysticks still get
    // through.
    const bool eaten = GetEatKeyPressOnTextFieldFocus(input) && input.GetTextFieldInput();
    if (!eaten)
        for (const auto& [key, down] : s_Devices->keyTransitions)
            input.SetKeyState(key, down);
    s_Devices->joysticks.Apply(input);
}

void ClearGathered()
{
    s_Devices->moveX = s_Devices->moveY = s_Devices->wheelX = s_Devices->wheelY = 0.0f;
    s_Devices->keyTransitions.clear();
    s_Devices->joysticks.ClearTransitions();
}

// Installed as the discard hook, so that a caller without access to s_Devices can empty the
// gathered input.
void DiscardGathered()
{
    if (s_Devices != nullptr)
        InputDevicesPoll(true);
}
} // namespace

void InitializeWindowsInput(HWND window)
{
    // A second call only changes the target window. Touches, joysticks and gathered input are
    // kept, which lets a dialog borrow the devices and give them back.
    if (s_Devices != nullptr)
    {
        s_Devices->window = window;
        RegisterRawMouse(window);
        return;
    }
    printf_console("<RI> Initializing input.\r\n");
    WindowsScreenManager* screen = GetWindowsScreenManagerPtr();
    // 96 is the standard Windows DPI, used when no screen manager can tell the real one.
    s_Devices = new InputDevices(screen != nullptr ? screen->GetDPI() : 96.0f);
    s_Devices->window = window;
    RegisterRawMouse(window);
    SetInputDevicesDiscardHook(&DiscardGathered);
}

bool InputDevicesExist() { return s_Devices != nullptr; }

void ShutdownWindowsInput()
{
    // The hook is removed before the devices it works on are deleted.
    SetInputDevicesDiscardHook(nullptr);
    if (s_Devices != nullptr)
    {
        const RAWINPUTDEVICE mouse = {1, 2, RIDEV_REMOVE, s_Devices->window};
        RegisterRawInputDevices(&mouse, 1);
    }
    delete s_Devices;
    s_Devices = nullptr;
}

// Sorts a window message to its handler. The answer is 0 in each case, and handled is set only for
// the vertical wheel, so the caller keeps deciding about the other messages.
LRESULT ProcessWindowsInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    if (s_Devices == nullptr)
        return 0;
    switch (message)
    {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: OnKeyMessage(wParam, lParam); return 0;
        case WM_CHAR: OnCharacter(wParam); return 0;
        case WM_MOUSEMOVE: OnMouseMove(lParam); return 0;
        case WM_INPUT: OnRawInput(lParam); return 0;
        case WM_CAPTURECHANGED:
            // The capture has gone to another window or been released, so the presses counted so
            // far no longer hold it.
            s_CaptureWindow = nullptr;
            s_CaptureCount = 0;
            return 0;
        case WM_MOUSEWHEEL:
            // The wheel reaches the frame's scroll through its raw records.
            handled = true;
            return 0;
        case WM_TOUCH: ProcessTouchMessage(window, wParam, lParam); return 0;
        // Messages other than button messages find no entry in the button table and have no
        // effect.
        default: OnMouseButton(window, message, wParam); return 0;
    }
}

LRESULT ForwardInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    // The key and button states are updated before the event is queued, so the event is built with
    // the input manager already holding this message's effect.
    const LRESULT result = ProcessWindowsInputMessage(window, message, wParam, lParam, handled);
    WindowsScreenManager* screen = GetWindowsScreenManagerPtr();
    QueueInputEventFromMessage(message, wParam, lParam, GetInputManagerPtr(),
                               screen != nullptr ? screen->GetHeight() : 0);
    return result;
}

HWND InputDevicesWindow() { return s_Devices != nullptr ? s_Devices->window : nullptr; }

void InputDevicesPoll(bool discard)
{
    if (s_Devices == nullptr)
        return;
    // Joysticks and touches are updated even when discarding, so their own state keeps up with the
    // devices although none of it reaches the input manager.
    if (s_Devices->active)
    {
        // The devices' own update first: joysticks, then the touches and the mouse they drive
        // (before the mouse's own movement is applied, so that movement is no touch's).
        s_Devices->joysticks.Update();
        s_Devices->touches.MergeQuickTaps();
        InputManager* input = GetInputManagerPtr();
        if (!discard && input != nullptr)
        {
            WindowsScreenManager* screen = GetWindowsScreenManagerPtr();
            SimulateMouseWithTouches(s_Devices->touches, *input, GetInputEventQueue(),
                                     screen != nullptr ? screen->GetHeight() : 0, s_Devices->mouseSimulation);
            ApplyGathered(*input);
        }
    }
    ClearGathered();
}

void InputDevicesActivate()
{
    if (s_Devices == nullptr)
        return;
    s_Devices->active = true;
    // Whatever arrived while the devices were inactive is dropped instead of showing up in the
    // first active poll.
    ClearGathered();
}

void InputDevicesReset()
{
    if (s_Devices == nullptr)
        return;
    // Releases everything held. With polling off, releases would no longer be applied, so a key
    // down at this moment would otherwise stay down.
    s_Devices->active = false;
    ClearGathered();
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    input->SetMouseDelta(Vector2f(0.0f, 0.0f));
    input->SetMouseScrollDelta(Vector2f(0.0f, 0.0f));
    // Mouse buttons and the codes below them are released here, and the joysticks release their
    // own.
    for (int key = kMouseButtonFirstKey; key < kMouseButtonFirstKey + kMouseButtonCount; ++key)
        input->SetKeyState(key, false);
    for (int key = 0; key < kMouseButtonFirstKey; ++key)
        input->SetKeyState(key, false);
    s_Devices->joysticks.Release(*input);
}

std::vector<std::string> InputDevicesGetJoystickNames()
{
    return s_Devices != nullptr ? s_Devices->joysticks.GetNames() : std::vector<std::string>();
}

bool ConvertClientToViewport(int clientX, int clientY, float& x, float& y)
{
    WindowsScreenManager* screen = GetWindowsScreenManagerPtr();
    if (screen == nullptr)
        return false;
    ScreenSetup& setup = screen->GetSetup();
    const bool fullscreen = screen->IsFullscreen();
    // In a window the viewport is the whole client area at scale 1. Only fullscreen uses the
    // setup's rectangle and scale, where the image may cover part of the screen.
    const RectT<int> viewport = fullscreen ? setup.viewport : RectT<int>(0, 0, screen->GetWidth(), screen->GetHeight());
    const float scaleX = fullscreen ? setup.scaleX : 1.0f, scaleY = fullscreen ? setup.scaleY : 1.0f;
    if (clientX < viewport.x || clientY < viewport.y || clientX >= viewport.x + viewport.width ||
        clientY >= viewport.y + viewport.height)
        return false;
    // Scaling is relative to the viewport's corner and rounds to the nearest pixel: with the
    // viewport at 100 and a scale of 0.5, client x 301 gives floor(100.5 + 0.5) = 101.
    const float viewX = std::floor(float(clientX - viewport.x) * scaleX + 0.5f);
    const float viewY = std::floor(float(clientY - viewport.y) * scaleY + 0.5f);
    x = viewX;
    // Flips y so that it counts from the bottom: at a height of 600 the top row 0 becomes 599 and
    // row 599 becomes 0.
    y = float(screen->GetHeight()) - viewY - 1.0f;
    return true;
}

// Feeds a touch in directly. The position must already be in viewport coordinates, as no
// conversion is made here, and the time goes to the same tracker that system touches give
// microseconds.
void InputDevicesAddTouchEvent(int systemId, float x, float y, TouchPhase phase, uint64_t time)
{
    if (s_Devices != nullptr)
        s_Devices->touches.AddTouchEvent(systemId, Vector2f(x, y), phase, time);
}

int InputDevicesGetTouchCount() { return s_Devices != nullptr ? s_Devices->touches.GetTouchCount() : 0; }

bool InputDevicesGetTouch(int index, TouchRecord& touch)
{
    return s_Devices != nullptr && s_Devices->touches.GetTouch(index, touch);
}

bool InputDevicesGetMultiTouchEnabled() { return s_Devices != nullptr && s_Devices->touches.GetMultiTouchEnabled(); }

// Without devices the setting is not remembered; once they exist it decides whether
// ProcessTouchMessage takes all points or only the primary one.
void InputDevicesSetMultiTouchEnabled(bool enabled)
{
    if (s_Devices != nullptr)
        s_Devices->touches.SetMultiTouchEnabled(enabled);
}

// Moves the touch tracker on by one frame; InputDevicesPoll does not do this itself, so it needs
// its own call.
void AdvanceTouchFrame()
{
    if (s_Devices != nullptr)
        s_Devices->touches.AdvanceFrame();
}
