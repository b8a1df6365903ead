// Window messages as input events: each row one message and the event it queues (or that it
// queues nothing), with the keyboard state and mouse position it is built under.
#include <gtest/gtest.h>
#include <vector>
#include "External/Win32/Keyboard.h"
#include "Runtime/Input/InputEventFromMessage.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// Turns the input manager's upward y into the event's downward y: 480 - 80 = 400 for the fixture's
// mouse position.
const int kScreenHeight = 480;

// The fields up to lParam go into the message, the rest are the expected event. For a kIgnore row
// the type is the one field compared.
struct MessageCase
{
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t type;
    int keyCode;
    int character;
    int button;
    int clickCount;
    uint32_t modifiers;
};

// Set in lParam when the key is being released. On a WM_CHAR it makes the character ignored.
const LPARAM kUp = LPARAM(kKeyTransitionBit);

// Key messages give a key code and no character, WM_CHAR gives a character and key code 0.
// Backspace therefore shows up once, as a key, and its character is dropped. The Ctrl and Alt rows
// expect no Ctrl or Alt modifier, since building an event does not record the key as held; that
// takes NoteKeyboardMessage.
const MessageCase kMessages[] = {
    {"backspace key", WM_KEYDOWN, VK_BACK, 1, kKeyDown, 8, 0, 0, 0, kModifierFunctionKey},
    {"backspace character", WM_CHAR, 8, 1, kIgnore, 0, 0, 0, 0, 0},
    {"tab character", WM_CHAR, 9, 1, kKeyDown, 0, 9, 0, 0, 0},
    {"return character becomes newline", WM_CHAR, 13, 1, kKeyDown, 0, 10, 0, 0, 0},
    {"escape character", WM_CHAR, 27, 1, kIgnore, 0, 0, 0, 0, 0},
    {"delete character", WM_CHAR, 127, 1, kIgnore, 0, 0, 0, 0, 0},
    {"letter", WM_CHAR, 'q', 1, kKeyDown, 0, 'q', 0, 0, 0},
    {"character of a released key", WM_CHAR, 'q', kUp, kIgnore, 0, 0, 0, 0, 0},
    // The sided Ctrl and Alt keys (162 to 165) lie above F1's virtual key: they count as function keys.
    {"left ctrl", WM_KEYDOWN, VK_CONTROL, 1, kKeyDown, 306, 0, 0, 0, kModifierFunctionKey},
    {"right ctrl (extended)", WM_KEYDOWN, VK_CONTROL, 1 | kKeyExtendedBit, kKeyDown, 305, 0, 0, 0,
     kModifierFunctionKey},
    {"right alt (extended)", WM_SYSKEYUP, VK_MENU, kKeyExtendedBit | kUp, kKeyUp, 307, 0, 0, 0, kModifierFunctionKey},
    {"left alt", WM_SYSKEYDOWN, VK_MENU, 1, kKeyDown, 308, 0, 0, 0, kModifierFunctionKey},
    {"space", WM_KEYDOWN, VK_SPACE, 1, kKeyDown, 32, 0, 0, 0, 0},
    {"no table entry", WM_KEYDOWN, 0x07, 1, kIgnore, 0, 0, 0, 0, 0},
    {"F5 is a function key", WM_KEYDOWN, VK_F1 + 4, 1, kKeyDown, 286, 0, 0, 0, kModifierFunctionKey},
    {"arrow is a function key", WM_KEYUP, VK_LEFT, kUp, kKeyUp, 276, 0, 0, 0, kModifierFunctionKey},
    {"punctuation is none", WM_KEYDOWN, VK_OEM_1, 1, kKeyDown, 59, 0, 0, 0, 0},
    {"left down", WM_LBUTTONDOWN, MK_LBUTTON, 0, kMouseDown, 0, 0, 0, 1, 0},
    {"right double click", WM_RBUTTONDBLCLK, MK_RBUTTON, 0, kMouseDown, 0, 0, 1, 2, 0},
    {"middle up", WM_MBUTTONUP, 0, 0, kMouseUp, 0, 0, 2, 1, 0},
    {"other message", WM_SIZE, 0, 0, kIgnore, 0, 0, 0, 0, 0},
};

// The keyboard state lives outside the fixture, so it is reset both before and after each test; a
// key left down would add modifiers to the events of a later test. The input manager is new for
// each test.
class InputEventFromMessageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetKeyboardState();
        m_Input.SetMousePosition(Vector2f(100.0f, 80.0f));
    }
    void TearDown() override { ResetKeyboardState(); }
    // Mouse messages can leave lParam at 0 because the event's position is taken from the input
    // manager, not from the message.
    InputEvent Build(UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        return BuildInputEventFromMessage(message, wParam, lParam, &m_Input, kScreenHeight);
    }
    InputManager m_Input{kMemBaseObject, kCreationDefault};
};

TEST_F(InputEventFromMessageTest, EachMessageGivesItsEvent)
{
    for (const MessageCase& entry : kMessages)
    {
        const InputEvent event = Build(entry.message, entry.wParam, entry.lParam);
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(entry.type, event.m_Type);
        if (entry.type == kIgnore)
            continue;
        EXPECT_EQ(entry.keyCode, event.m_KeyCode);
        EXPECT_EQ(entry.character, event.m_Character);
        EXPECT_EQ(entry.button, event.m_Button);
        EXPECT_EQ(entry.clickCount, event.m_ClickCount);
        EXPECT_EQ(entry.modifiers, event.m_Modifiers);
        // Mouse messages are numbered from WM_MOUSEMOVE up and the keyboard messages lie below it,
        // so this one comparison tells which rows expect pressure 1.
        EXPECT_EQ(entry.message >= WM_MOUSEMOVE ? 1.0f : 0.0f, event.m_Pressure);
        EXPECT_EQ(100.0f, event.m_MousePosition.x);
        EXPECT_EQ(400.0f, event.m_MousePosition.y) << "y downward from the top";
    }
}

TEST_F(InputEventFromMessageTest, ModifiersComeFromTheKeyboardState)
{
    // Right Shift is told from left by the scan code in bits 16 to 23 of lParam, whereas right
    // Ctrl is marked by the extended bit.
    NoteKeyboardMessage(WM_KEYDOWN, VK_SHIFT, LPARAM(kRightShiftScanCode) << 16);
    NoteKeyboardMessage(WM_KEYDOWN, VK_CONTROL, kKeyExtendedBit);
    NoteKeyboardMessage(WM_KEYDOWN, VK_LWIN, 0);
    EXPECT_EQ(kModifierShift | kModifierControl | kModifierCommand, Build(WM_CHAR, 'x', 1).m_Modifiers);
    // The release carries the same extended bit as the press, so it lets go of the same right
    // Ctrl. Shift and the Windows key stay down and remain in the next expected set.
    NoteKeyboardMessage(WM_KEYUP, VK_CONTROL, kKeyExtendedBit | kUp);
    NoteKeyboardMessage(WM_SYSKEYDOWN, VK_MENU, 0);
    NoteKeyboardMessage(WM_KEYDOWN, VK_CAPITAL, 0);
    EXPECT_EQ(kModifierShift | kModifierAlt | kModifierCommand | kModifierCapsLock, Build(WM_CHAR, 'x', 1).m_Modifiers);
    EXPECT_EQ(0u, Build(WM_SIZE, 0, 0).m_Modifiers) << "a message that is no input has none";
}

TEST_F(InputEventFromMessageTest, MovesAndDragsCarryTheirDeltaAndButtons)
{
    struct Move
    {
        // Going from y 80 to y 70 here takes the event's y from 400 to 410, which is why the
        // second row expects a delta of +10.
        Vector2f position; // input manager's, y upward
        WPARAM held;
        uint32_t type;
        // Left gives 0 and right 1; holding the middle button as well adds 2, so left with middle
        // is 2 and right with middle is 3.
        int button;
        Vector2f delta;
    };
    // The result is dropped: the call sets the position from which the first row's delta is
    // measured, whatever was remembered before.
    Build(WM_MOUSEMOVE, 0); // remembers (100, 400)
    // The order of the rows matters, as each delta is taken from the position of the row before. A
    // held button without movement is still ignored.
    const Move moves[] = {
        {{100, 80}, 0, kIgnore, 0, {0, 0}},                          // no movement
        {{110, 70}, 0, kMouseMove, 0, {10, 10}},                     //
        {{110, 70}, MK_LBUTTON, kIgnore, 0, {0, 0}},                 //
        {{111, 70}, MK_LBUTTON, kMouseDrag, 0, {1, 0}},              //
        {{112, 70}, MK_RBUTTON, kMouseDrag, 1, {1, 0}},              //
        {{113, 70}, MK_LBUTTON | MK_MBUTTON, kMouseDrag, 2, {1, 0}}, // left and middle
        {{114, 70}, MK_RBUTTON | MK_MBUTTON, kMouseDrag, 3, {1, 0}}, // right and middle
    };
    for (const Move& move : moves)
    {
        // Must come before Build, which reads the position from the input manager.
        m_Input.SetMousePosition(move.position);
        const InputEvent event = Build(WM_MOUSEMOVE, move.held);
        EXPECT_EQ(move.type, event.m_Type) << move.position.x;
        if (move.type == kIgnore)
            continue;
        EXPECT_EQ(move.button, event.m_Button);
        EXPECT_EQ(move.delta.x, event.m_Delta.x);
        EXPECT_EQ(move.delta.y, event.m_Delta.y);
    }
}

TEST_F(InputEventFromMessageTest, WheelsScrollThreeUnitsANotchAndKeepTheRememberedPosition)
{
    Build(WM_MOUSEMOVE, 0);
    // Moves the mouse without a WM_MOUSEMOVE, so the remembered x is still 100 when the wheel
    // messages arrive.
    m_Input.SetMousePosition(Vector2f(50.0f, 80.0f));
    // The wheel distance is a signed 16-bit number in the high word of wParam; the cast keeps -120
    // within those 16 bits. One notch is 120, and the vertical sign is flipped: -120 gives +3.
    const InputEvent toward = Build(WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16);
    EXPECT_EQ(kScrollWheel, toward.m_Type);
    EXPECT_EQ(0.0f, toward.m_Delta.x);
    EXPECT_EQ(3.0f, toward.m_Delta.y);
    // The horizontal wheel keeps its sign: +120 gives +3.
    const InputEvent sideways = Build(WM_MOUSEHWHEEL, WPARAM(120) << 16);
    EXPECT_EQ(3.0f, sideways.m_Delta.x);
    EXPECT_EQ(0.0f, sideways.m_Delta.y);
    // Partial notches scale in proportion: 60 / 120 * 3 = 1.5, with the vertical sign flipped.
    EXPECT_EQ(-1.5f, Build(WM_MOUSEWHEEL, WPARAM(60) << 16).m_Delta.y);
    // Measured from the remembered x of 100 to 50. Had a wheel message stored its position, there
    // would be no movement left to report.
    const InputEvent move = Build(WM_MOUSEMOVE, 0);
    EXPECT_EQ(-50.0f, move.m_Delta.x) << "the wheel did not move the remembered position";
}

TEST_F(InputEventFromMessageTest, QueuedMessagesSkipWhatIsIgnored)
{
    InputEventQueue* queue = GetInputEventQueue();
    ASSERT_NE(nullptr, queue);
    // The queue is shared by the whole program, so it is emptied here and again at the end to keep
    // the count independent of other tests.
    queue->Clear();
    QueueInputEventFromMessage(WM_CHAR, 8, 1, &m_Input, kScreenHeight);
    QueueInputEventFromMessage(WM_CHAR, 'k', 1, &m_Input, kScreenHeight);
    // Stops the test if the queue is empty, since GetAt(0) below needs an element.
    ASSERT_EQ(1, queue->GetCount());
    EXPECT_EQ('k', queue->GetAt(0).m_Character);
    queue->Clear();
}
} // namespace
