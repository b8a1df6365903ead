// Start-up error messages: the gathered text, where it is shown, and the fatal exit.
#include <gtest/gtest.h>
#include <string>
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
std::string g_BoxText;
std::string g_BoxCaption;
int g_Boxes = 0;

int RecordingMessageBox(HWND, const char* text, const char* caption, UINT)
{
    ++g_Boxes;
    g_BoxText = text;
    g_BoxCaption = caption;
    return IDOK;
}

bool NoClipboardText(std::u16string&) { return false; }

bool IgnoreClipboardText(const std::u16string&) { return true; }

const WindowSystemBackend kRecordingBackend = {"recording", RecordingMessageBox, IgnoreClipboardText, NoClipboardText};

class ErrorMessages : public ::testing::Test
{
protected:
    ErrorMessages()
    {
        ClearAccumulatedErrorText();
        SetDialogsSuppressed(false);
        g_Boxes = 0;
    }
    ~ErrorMessages() override
    {
        SetWindowSystemBackend(nullptr);
        SetDialogsSuppressed(false);
        ClearAccumulatedErrorText();
    }
};
}

TEST_F(ErrorMessages, GathersLinesSeparatedByCrLfAndCutsLongOnes)
{
    ConsoleCapture log;
    AddErrorMessage("first %d", 1);
    AddErrorMessage("%s", "second");
    EXPECT_EQ(GetAccumulatedErrorText(), "first 1\r\nsecond");
    EXPECT_TRUE(log.Contains("first 1\n"));

    ClearAccumulatedErrorText();
    const std::string longText(5000, 'x');
    AddErrorMessage("%s", longText.c_str());
    EXPECT_EQ(GetAccumulatedErrorText().size(), 2047u);
}

TEST_F(ErrorMessages, ShowsABoxOnlyWhenAWindowSystemIsUpAndDialogsAreAllowed)
{
    EXPECT_FALSE(ShowErrorDialog("Data folder not found")); // headless
    SetWindowSystemBackend(&kRecordingBackend);

    EXPECT_TRUE(ShowErrorDialog("Failed to switch resolution"));
    EXPECT_EQ(g_BoxCaption, "Fatal error");
    EXPECT_EQ(g_BoxText, "Failed to switch resolution");

    AddErrorMessage("line one");
    AddErrorMessage("line two");
    EXPECT_TRUE(ShowErrorDialog("Failed to initialize player"));
    EXPECT_EQ(g_BoxCaption, "Error");
    EXPECT_EQ(g_BoxText, "Failed to initialize player\n\nDetails:\nline one\r\nline two");

    SetDialogsSuppressed(true);
    EXPECT_FALSE(ShowErrorDialog("quiet"));
    EXPECT_EQ(g_Boxes, 2);
}

// The details went through the console when they were added; standard error gets the message
// once, without repeating them.
TEST_F(ErrorMessages, FatalErrorWritesToStandardErrorAndExitsWithOne)
{
    AddErrorMessage("There should be 'Game_Data'\r\nfolder next to the executable");
    EXPECT_EXIT(FatalError("Data folder not found"), ::testing::ExitedWithCode(1), "^Data folder not found\n$");
}

TEST_F(ErrorMessages, AFailedClassRegistrationOnlyPrints)
{
    ConsoleCapture log;
    auto procedure = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    ASSERT_NE(RegisterWindowClass("ErrorMessagesTestClass", procedure, 0x2B), 0);
    EXPECT_EQ(RegisterWindowClass("ErrorMessagesTestClass", procedure, 0x2B), 0);
    EXPECT_TRUE(log.Contains("Failed to register window class ErrorMessagesTestClass: File exists")) << log.Text();
}
