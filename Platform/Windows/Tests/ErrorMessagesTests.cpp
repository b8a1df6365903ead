// Start-up error messages: the gathered text, where it is shown (the error dialog's window and
// layout), the fatal exit and DPI awareness.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include "External/Win32/Display.h"
#include "External/Win32/SdlWindowSystem.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Dialog/ErrorDialog.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/VirtualXServer.h"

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
    // The child starts afresh: suites sharing this process may have left threads running, whose
    // reports in a forked child would follow the message on standard error.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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

// The error dialog's controls at their dialog-unit places (a horizontal unit is 6 / 4 pixels, a
// vertical one 13 / 8), all inside the 256 x 121 unit dialog.
TEST(ErrorDialog, ControlsSitAtTheirDialogUnitPlaces)
{
    const ErrorDialogLayout layout = GetErrorDialogLayout();
    EXPECT_EQ(layout.width, 384);
    EXPECT_EQ(layout.height, 196);
    struct Case
    {
        const char* what;
        ErrorDialogBox box;
        int x, y, width, height; // dialog units
    };
    const Case cases[] = {{"icon", layout.icon, 7, 7, 20, 20},
                          {"message", layout.message, 36, 14, 213, 8},
                          {"details label", layout.detailsLabel, 7, 31, 50, 8},
                          {"details", layout.details, 7, 40, 242, 53},
                          {"OK", layout.ok, 102, 100, 50, 14}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.box.x, c.x * 6 / 4) << c.what;
        EXPECT_EQ(c.box.y, c.y * 13 / 8) << c.what;
        EXPECT_EQ(c.box.width, c.width * 6 / 4) << c.what;
        EXPECT_EQ(c.box.height, c.height * 13 / 8) << c.what;
        EXPECT_LE(c.box.x + c.box.width, layout.width) << c.what;
        EXPECT_LE(c.box.y + c.box.height, layout.height) << c.what;
    }
}

TEST(ErrorDialog, DpiAwarenessIsDeclared)
{
    EnableDpiAwareness();
    EXPECT_TRUE(IsProcessDPIAware());
}

namespace
{
// Presses the key on the window captioned "Error" until answered is set (a press that reaches a
// window before it takes keys, or an earlier dialog still going away, is tried again); the place
// and size the server gave the dialog go to seen.
void AnswerErrorDialog(const VirtualXServer& server, const char* key, const std::atomic<bool>& answered,
                       VirtualXServer::Geometry& seen)
{
    for (int i = 0; i < 500 && !answered; ++i)
    {
        // Pressed once the server reports the dialog's place (not one that went away meanwhile).
        const VirtualXServer::Geometry geometry = server.WindowGeometry("Error");
        if (server.IsWindowShown("Error") && geometry.width > 0)
        {
            seen = geometry;
            VirtualXServer::RunCommand("DISPLAY=" + server.Display() +
                                       " xdotool search --name '^Error$' windowfocus --sync key " + key);
        }
        usleep(50 * 1000);
    }
}
} // namespace

// On a real window system: the fatal path's dialog is a window captioned "Error", centred on the
// desktop at the dialog's size, that Return answers with OK and Escape with Cancel.
TEST_F(ErrorMessages, TheErrorDialogIsAWindowCentredOnTheDesktop)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    VirtualXServer server(640, 480);
    ASSERT_TRUE(server.Started());
    setenv("DISPLAY", server.Display().c_str(), 1);
    ASSERT_TRUE(InstallSdlWindowSystem());
    const ErrorDialogLayout layout = GetErrorDialogLayout();
    struct Case
    {
        const char* key;
        int answer;
    };
    for (const Case& c : {Case{"Return", kErrorDialogOK}, Case{"Escape", kErrorDialogCancel}})
    {
        std::atomic<bool> answered{false};
        VirtualXServer::Geometry seen;
        std::thread answerer([&] { AnswerErrorDialog(server, c.key, answered, seen); });
        const int answer = ShowErrorDialogWindow(nullptr, "Data folder not found", "first line\r\nsecond line");
        answered = true;
        answerer.join();
        EXPECT_EQ(answer, c.answer) << c.key;
        EXPECT_EQ(seen, (VirtualXServer::Geometry{(640 - layout.width) / 2, (480 - layout.height) / 2, layout.width,
                                                  layout.height}))
            << c.key;
    }
    AddErrorMessage("line one");
    std::atomic<bool> answered{false};
    VirtualXServer::Geometry seen;
    std::thread closer([&] { AnswerErrorDialog(server, "Return", answered, seen); });
    EXPECT_TRUE(ShowErrorDialog("Failed to initialize player")) << "the dialog, not a message box";
    answered = true;
    closer.join();
    UninstallSdlWindowSystem();
    unsetenv("DISPLAY");
}
