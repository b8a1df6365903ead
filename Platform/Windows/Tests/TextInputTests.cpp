// Input-method text on the main window: the composition string follows each composition
// message, committed text reaches the input string, a click commits a composition, and the
// candidate list is suppressed only in full screen.
#include <gtest/gtest.h>
#include "External/Win32/Imm.h"
#include "Platform/Windows/Screen/TextInput.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"

namespace
{
// Passes input-method messages straight to HandleImeMessage and checks the text it leaves in
// m_Input. A test first sets the simulated composition or result text, then sends the message
// whose flag says which of the two to fetch. Send returns whether the message was consumed, and
// m_Result holds the answer meant for the window procedure. The state is registered once the
// screen has started and withdrawn before it is destroyed.
class TextInputTest : public ScreenTest
{
protected:
    TextInputTest()
    {
        StartScreen(800, 600);
        SetImeInputState(&m_Input);
    }
    ~TextInputTest() override { SetImeInputState(nullptr); }

    bool Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // Reset so that a 0 left by an earlier message cannot pass for this one's answer.
        m_Result = -1;
        return HandleImeMessage(m_Window, message, wParam, lParam, m_Result);
    }

    ImeInputState m_Input;
    LRESULT m_Result = -1;
};
}

TEST_F(TextInputTest, CompositionFollowsEachMessageAndTheResultReachesTheInputString)
{
    EXPECT_TRUE(Send(WM_IME_STARTCOMPOSITION)); // no system composition window
    EXPECT_EQ(m_Result, 0);
    // The first text is the open composition, the second the committed result.
    ImmSystemSetComposition(m_Window, u"\u306B", u"");
    EXPECT_TRUE(Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR));
    // U+306B arrives as UTF-16 and is kept as three UTF-8 bytes.
    EXPECT_EQ(m_Input.compositionString, "\xE3\x81\xAB");
    ImmSystemSetComposition(m_Window, u"", u"\u65E5\u672C");
    EXPECT_TRUE(Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR));
    EXPECT_EQ(m_Input.inputString, "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(m_Input.compositionString, "");
    // Planted by hand to show that the end message clears whatever is left, even without a result.
    m_Input.compositionString = "left over";
    EXPECT_FALSE(Send(WM_IME_ENDCOMPOSITION));
    EXPECT_EQ(m_Input.compositionString, "");
}

TEST_F(TextInputTest, SurrogatePairsArriveUnitByUnitAndLoneHalvesAreDropped)
{
    // The literal is split because c is a hexadecimal digit and would otherwise join the \xDC00
    // escape.
    ImmSystemSetComposition(m_Window, u"",
                            u"a\U0001F600b\xDC00"
                            u"c");
    Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    // The pair for U+1F600 becomes one four-byte sequence, and the lone half between b and c
    // leaves no trace.
    EXPECT_EQ(m_Input.inputString, "a\xF0\x9F\x98\x80"
                                   "bc");
}

TEST_F(TextInputTest, AClickCommitsTheCompositionBeforeItIsHandled)
{
    ImmSystemSetComposition(m_Window, u"\u306B\u307B", u"");
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN)); // the click itself goes on as usual
    EXPECT_EQ(m_Input.inputString, "\xE3\x81\xAB\xE3\x81\xBB");
    EXPECT_EQ(m_Input.compositionString, "");
    HIMC context = ImmGetContext(m_Window);
    std::u16string left;
    // The context is asked as well: text remaining there could be committed a second time.
    ImmGetCompositionString(context, GCS_COMPSTR, left);
    EXPECT_TRUE(left.empty());
    EXPECT_FALSE(ImmGetOpenStatus(context));
    EXPECT_FALSE(Send(WM_RBUTTONDOWN)); // nothing composed: nothing appended
    EXPECT_EQ(m_Input.inputString, "\xE3\x81\xAB\xE3\x81\xBB");
}

TEST_F(TextInputTest, TheCandidateListIsSuppressedOnlyInFullScreen)
{
    // In a window the notification is passed on, so the system shows its list.
    EXPECT_FALSE(Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE));
    GetWindowsScreenManager().SetResolutionImmediate(1280, 720, true, 0);
    for (WPARAM notification : {IMN_OPENCANDIDATE, IMN_CHANGECANDIDATE, IMN_CLOSECANDIDATE})
    {
        EXPECT_TRUE(Send(WM_IME_NOTIFY, notification));
        EXPECT_EQ(m_Result, 0);
    }
    ImmSystemSetConversionMode(m_Window, IME_CMODE_NATIVE);
    // Passed on even in full screen, but the mode is recorded on the way.
    EXPECT_FALSE(Send(WM_IME_NOTIFY, IMN_SETCONVERSIONMODE));
    EXPECT_TRUE(m_Input.imeNativeMode);
}

TEST_F(TextInputTest, TheCandidatePositionIsTheCompositionCursorOnScreenThirtyPixelsLower)
{
    SetWindowPos(m_Window, HWND_TOP, 100, 200, 800, 600, 0);
    m_Input.compositionCursorX = 10;
    m_Input.compositionCursorY = 20;
    IMECHARPOSITION position{sizeof(IMECHARPOSITION), 0, 0, 0, 0};
    EXPECT_TRUE(Send(WM_IME_REQUEST, IMR_QUERYCHARPOSITION, reinterpret_cast<LPARAM>(&position)));
    EXPECT_EQ(m_Result, 1);
    // Window position plus cursor: 100 + 10.
    EXPECT_EQ(position.ptX, 110);
    // 200 + 20, and the 30 pixels on top.
    EXPECT_EQ(position.ptY, 250);
}

TEST_F(TextInputTest, AWindowWithoutAContextGetsTheDefaultOneAndNoInputManagerHandlesNothing)
{
    ImmAssociateContext(m_Window, nullptr);
    ImmSystemSetComposition(m_Window, u"x", u"");
    EXPECT_TRUE(Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR));
    EXPECT_EQ(m_Input.compositionString, "x");
    SetImeInputState(nullptr);
    // The same message is consumed while a state is registered.
    EXPECT_FALSE(Send(WM_IME_STARTCOMPOSITION));
}
