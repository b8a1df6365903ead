// The player's input devices on a headless main window: key messages as the keys they record at
// the poll, the text-field eat rule, mouse buttons with the capture, position through the viewport,
// raw movement and wheels summed per turn, typed characters as UTF-8, and touch messages as touches.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "External/Win32/Cursor.h"
#include "External/Win32/Keyboard.h"
#include "External/Win32/RawInput.h"
#include "External/Win32/Touch.h"
#include "External/Win32/MessageQueue.h"
#include "External/Win32/SdlWindowSystem.h"
#include "Platform/Windows/Dialog/InputPrompt.h"
#include "Platform/Windows/Input/InputDevices.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Tests/Support/VirtualXServer.h"

namespace
{
const LPARAM kUp = LPARAM(kKeyTransitionBit) | kKeyPreviousStateBit;

class InputDevicesTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        StartScreen(320, 240);
        m_Input.CalculateCachedClassID(); // as producing it would
        InitializeManagerContext();
        m_SavedInput = GetManagerPtrFromContext(ManagerContext::kInputManager);
        SetManagerPtrInContext(ManagerContext::kInputManager, &m_Input);
        InitializeWindowsInput(m_Window);
        ResetKeyboardState();
    }
    void TearDown() override
    {
        ShutdownWindowsInput();
        SetManagerPtrInContext(ManagerContext::kInputManager, m_SavedInput);
        ResetKeyboardState();
    }

    // As the message loop delivers it: the keyboard state first, then the window procedure.
    void Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        NoteKeyboardMessage(message, wParam, lParam);
        bool handled = false;
        ProcessWindowsInputMessage(m_Window, message, wParam, lParam, handled);
    }
    bool Held(const char* key) { return m_Input.GetKey(StringToKey(key)); }
    // A raw mouse record of one wheel (RI_MOUSE_WHEEL or RI_MOUSE_HWHEEL) turned by delta
    // 120ths of a notch, as the WM_INPUT message carries it.
    static LPARAM RawWheel(uint16_t wheel, int16_t delta, uint16_t moveFlags = MOUSE_MOVE_RELATIVE)
    {
        RAWINPUT record{};
        record.dwType = RIM_TYPEMOUSE;
        record.mouse.usFlags = moveFlags;
        record.mouse.usButtonFlags = wheel;
        record.mouse.usButtonData = delta;
        return LPARAM(StoreRawInput(record));
    }

    InputManager m_Input{kMemBaseObject, kCreationDefault};
    Object* m_SavedInput = nullptr;
};

TEST_F(InputDevicesTest, SidedModifierKeysRecordTheirKeysAtThePoll)
{
    struct Case
    {
        const char* what;
        WPARAM virtualKey;
        LPARAM lParam;
        std::vector<const char*> held;
    };
    const Case cases[] = {
        {"right alt also records alt gr", VK_MENU, 1 | kKeyExtendedBit, {"alt gr", "right alt"}},
        {"left ctrl with alt held records alt gr", VK_CONTROL, 1 | kKeyAltDownBit, {"alt gr", "left ctrl"}},
        {"right ctrl", VK_CONTROL, 1 | kKeyExtendedBit, {"right ctrl"}},
        {"right shift by its scan code", VK_SHIFT, 1 | (LPARAM(kRightShiftScanCode) << 16), {"right shift"}},
        {"keypad enter", VK_RETURN, 1 | kKeyExtendedBit, {"enter"}},
        {"return", VK_RETURN, 1, {"return"}},
        {"a letter", 'Q', 1, {"q"}},
    };
    for (const Case& entry : cases)
    {
        Send(WM_KEYDOWN, entry.virtualKey, entry.lParam);
        EXPECT_FALSE(m_Input.GetAnyKey()) << entry.what << ": keys wait for the poll";
        InputDevicesPoll(false);
        for (const char* key : entry.held)
            EXPECT_TRUE(Held(key)) << entry.what << ": " << key;
        EXPECT_FALSE(Held("left shift")) << entry.what;
        Send(WM_KEYUP, entry.virtualKey, entry.lParam | kUp);
        InputDevicesPoll(false);
        EXPECT_TRUE(m_Input.GetKeyUp(StringToKey(entry.held[0]))) << entry.what << " went up";
        m_Input.InputEndFrame();
    }
}

TEST_F(InputDevicesTest, KeysPressedWhileATextFieldEatsThemNeverArrive)
{
    m_Input.SetTextFieldInput(true);
    Send(WM_KEYDOWN, 'W', 1);
    Send(WM_KEYUP, 'W', 1 | kUp);
    InputDevicesPoll(false);
    EXPECT_FALSE(m_Input.GetKeyDown(StringToKey("w")));
    EXPECT_FALSE(m_Input.GetKeyUp(StringToKey("w")));
    m_Input.SetEatKeyPressOnTextFieldFocus(false);
    Send(WM_KEYDOWN, 'W', 1);
    InputDevicesPoll(false);
    EXPECT_TRUE(m_Input.GetKeyDown(StringToKey("w")));
}

TEST_F(InputDevicesTest, MouseMovesWheelsAndButtons)
{
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(10.0f, m_Input.GetMousePosition().x);
    EXPECT_EQ(219.0f, m_Input.GetMousePosition().y) << "240 - 20 - 1, from the bottom";
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 24));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(uint16_t(-5), 24));
    EXPECT_EQ(20.0f, m_Input.GetMousePosition().x) << "outside the viewport the position stays";
    Send(WM_INPUT, 0, RawWheel(RI_MOUSE_WHEEL, 120));
    Send(WM_INPUT, 0, RawWheel(RI_MOUSE_WHEEL, 120));
    Send(WM_INPUT, 0, RawWheel(RI_MOUSE_HWHEEL, -60));
    InputDevicesPoll(false);
    EXPECT_EQ(0.0f, m_Input.GetMouseDelta().x) << "the pointer's positions are no movement";
    EXPECT_EQ(2.0f, m_Input.GetMouseScrollDelta().y) << "two notches in one turn";
    EXPECT_EQ(-1.0f, m_Input.GetMouseScrollDelta().x);

    Send(WM_RBUTTONDBLCLK, MK_RBUTTON, 0);
    Send(WM_XBUTTONDOWN, WPARAM(2) << 16, 0);
    EXPECT_TRUE(Held("mouse 1")) << "buttons do not wait for the poll";
    EXPECT_TRUE(Held("mouse 4"));
    Send(WM_XBUTTONUP, WPARAM(2) << 16, 0);
    EXPECT_TRUE(m_Input.GetKeyUp(StringToKey("mouse 4")));
    m_Input.InputEndFrame();
    Send(WM_INPUT, 0, RawWheel(RI_MOUSE_WHEEL, 120));
    InputDevicesPoll(true);
    EXPECT_EQ(0.0f, m_Input.GetMouseScrollDelta().y) << "a discarding poll applies nothing";
    InputDevicesPoll(false);
    EXPECT_EQ(0.0f, m_Input.GetMouseScrollDelta().y) << "and drops what it discarded";
}

// The frame's scroll is summed from the raw wheel records, each counting at most one step either
// way whatever its size; the wheel messages themselves add nothing (they only become events).
TEST_F(InputDevicesTest, RawWheelRecordsScrollOneStepEachWhateverTheirSize)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint16_t, int16_t>> records; // (wheel flag, delta)
        float scrollX, scrollY;
    };
    const Case cases[] = {
        {"one notch away", {{RI_MOUSE_WHEEL, 120}}, 0.0f, 1.0f},
        {"one notch toward the user", {{RI_MOUSE_WHEEL, -120}}, 0.0f, -1.0f},
        {"a fast flick reported as one record", {{RI_MOUSE_WHEEL, 360}}, 0.0f, 1.0f},
        {"a touchpad's small steps", {{RI_MOUSE_WHEEL, 8}, {RI_MOUSE_WHEEL, 8}, {RI_MOUSE_WHEEL, -30}}, 0.0f, 1.0f},
        {"a record without turn", {{RI_MOUSE_WHEEL, 0}}, 0.0f, 0.0f},
        {"both wheels", {{RI_MOUSE_HWHEEL, 120}, {RI_MOUSE_WHEEL, -240}, {RI_MOUSE_HWHEEL, 60}}, 2.0f, -1.0f},
        {"a button record's data is no turn", {{0x0001, 120}}, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        for (const auto& [wheel, delta] : c.records)
            Send(WM_INPUT, 0, RawWheel(wheel, delta));
        InputDevicesPoll(false);
        EXPECT_EQ(c.scrollX, m_Input.GetMouseScrollDelta().x) << c.what;
        EXPECT_EQ(c.scrollY, m_Input.GetMouseScrollDelta().y) << c.what;
        m_Input.InputEndFrame();
    }

    Send(WM_INPUT, 0, RawWheel(RI_MOUSE_WHEEL, 120, MOUSE_MOVE_ABSOLUTE));
    Send(WM_MOUSEWHEEL, WPARAM(120) << 16, 0);
    Send(WM_MOUSEHWHEEL, WPARAM(120) << 16, 0);
    InputDevicesPoll(false);
    EXPECT_EQ(1.0f, m_Input.GetMouseScrollDelta().y) << "a tablet's absolute record still turns the wheel, "
                                                        "and the wheel messages add nothing";
    EXPECT_EQ(0.0f, m_Input.GetMouseScrollDelta().x);
    bool handled = false;
    ProcessWindowsInputMessage(m_Window, WM_MOUSEWHEEL, WPARAM(120) << 16, 0, handled);
    EXPECT_TRUE(handled) << "the wheel message stops at the player";
    m_Input.InputEndFrame();
}

// The frame's mouse delta is the raw movement of the turn at half scale, y upward; absolute
// records and unknown handles add nothing.
TEST_F(InputDevicesTest, RawMovementIsTheMouseDeltaAtHalfScale)
{
    auto raw = [](int x, int y, uint16_t flags) {
        RAWINPUT record{};
        record.dwType = RIM_TYPEMOUSE;
        record.mouse.usFlags = flags;
        record.mouse.lLastX = x;
        record.mouse.lLastY = y;
        return LPARAM(StoreRawInput(record));
    };
    EXPECT_TRUE(IsRawMouseInputRegistered(m_Window)) << "the devices take the window's raw mouse input";
    Send(WM_INPUT, 0, raw(6, 4, MOUSE_MOVE_RELATIVE));
    Send(WM_INPUT, 0, raw(4, 0, MOUSE_MOVE_RELATIVE));
    Send(WM_INPUT, 0, raw(500, 500, MOUSE_MOVE_ABSOLUTE));
    Send(WM_INPUT, 0, LPARAM(0x7FFFFFF));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    InputDevicesPoll(false);
    EXPECT_EQ(5.0f, m_Input.GetMouseDelta().x) << "(10, 4) moved gives (5, -2)";
    EXPECT_EQ(-2.0f, m_Input.GetMouseDelta().y);
    m_Input.InputEndFrame();
    InputDevicesPoll(false);
    EXPECT_EQ(0.0f, m_Input.GetMouseDelta().x) << "each turn starts from nothing";
    ShutdownWindowsInput();
    EXPECT_FALSE(IsRawMouseInputRegistered(m_Window));
    InitializeWindowsInput(m_Window);
}

// Without touches the poll queues no mouse event of its own: the real movement and wheel turns
// came as window messages with their events already.
TEST_F(InputDevicesTest, RealMovementAndWheelsQueueNoSimulatedMouseEvent)
{
    InputEventQueue* queue = GetInputEventQueue();
    ASSERT_NE(queue, nullptr);
    queue->Clear();
    RAWINPUT record{};
    record.mouse.lLastX = 12;
    Send(WM_INPUT, 0, LPARAM(StoreRawInput(record)));
    Send(WM_MOUSEWHEEL, WPARAM(120) << 16, 0);
    InputDevicesPoll(false);
    EXPECT_EQ(6.0f, m_Input.GetMouseDelta().x);
    EXPECT_EQ(0, queue->GetCount());
    m_Input.InputEndFrame();
}

// Presses take the mouse's capture for the window; nested presses need as many releases, and a
// capture taken away by the system starts the count again.
TEST_F(InputDevicesTest, CapturedWhileAnyButtonIsHeld)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(GetCapture(), m_Window);
    Send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0);
    Send(WM_RBUTTONUP, MK_LBUTTON, 0);
    EXPECT_EQ(GetCapture(), m_Window) << "one button still held";
    Send(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);

    Send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    Send(WM_MBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, 0);
    Send(WM_CAPTURECHANGED, 0, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    Send(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr) << "the lost capture's presses no longer count";
    m_Input.InputEndFrame();
}

TEST_F(InputDevicesTest, TypedUnitsBecomeUtf8Text)
{
    const char16_t units[] = {u'a', 1, 8, 13, 0xE9, 0xD83D, 0xDE00, 0xDC00, 0xD800, u'b'};
    for (char16_t unit : units)
        Send(WM_CHAR, unit, 1);
    EXPECT_EQ(std::string("a\b\r\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD") + "b",
              std::string(m_Input.GetInputString().c_str()))
        << "control codes other than backspace, newline and return are dropped; a lone half becomes U+FFFD";
}

TEST_F(InputDevicesTest, TouchMessagesBecomeTouches)
{
    TOUCHINPUT point{};
    point.x = 3000;
    point.y = 4000;
    point.dwID = 9;
    point.dwFlags = TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY;
    point.dwTime = 5;
    Send(WM_TOUCH, 1, LPARAM(StoreTouchInputs(&point, 1)));
    ASSERT_EQ(1, InputDevicesGetTouchCount());
    TouchRecord touch;
    ASSERT_TRUE(InputDevicesGetTouch(0, touch));
    EXPECT_EQ(30.0f, touch.position.x);
    EXPECT_EQ(199.0f, touch.position.y);
    EXPECT_EQ(kTouchBegan, touch.phase);
    EXPECT_FALSE(InputDevicesGetTouch(1, touch));
    InputDevicesPoll(false);
    EXPECT_TRUE(Held("mouse 0")) << "the finger holds the left button";
    AdvanceTouchFrame();
    ASSERT_TRUE(InputDevicesGetTouch(0, touch));
    EXPECT_EQ(kTouchStationary, touch.phase);
}
} // namespace

// The configuration dialog's prompt: the devices read its messages while it shows (the key
// message waiting in the queue), it takes the first key held, and the devices go back to the
// window they had, so later input (an input replay's keys among it) reaches a live window.
TEST_F(InputDevicesTest, ThePromptTakesTheFirstKeyHeldAndHandsTheDevicesBack)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    VirtualXServer server(640, 480);
    ASSERT_TRUE(server.Started());
    setenv("DISPLAY", server.Display().c_str(), 1);
    ASSERT_TRUE(InstallSdlWindowSystem()) << "SDL could not open the virtual display";
    ASSERT_TRUE(PostMessage(m_Window, WM_KEYDOWN, 'A', 1));
    const InputPromptResult result = PromptForInput(m_Window, "Press a button or key for:\r\nFire1", false);
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.keyCode, StringToKey("a"));
    EXPECT_EQ(InputDevicesWindow(), m_Window);
    UninstallSdlWindowSystem();
    unsetenv("DISPLAY");
}
