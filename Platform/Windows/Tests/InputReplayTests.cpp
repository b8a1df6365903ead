// The input replay's file: entries by level and time with their keys, the refusals naming the
// file and the line, and the pump that sends each due entry once to the window's procedure.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "External/Win32/Keyboard.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Input/InputReplay.h"
#include "Tests/Support/TemporaryFolder.h"

// Checks the replay at two depths: the parser alone, on text in memory, then the whole way from a
// file on disk to a window procedure. ParseInputReplay hands its entries or its error to the
// caller, so those tests leave nothing behind. LoadInputReplay, PumpInputReplay,
// IsInputReplayLoaded and UnloadInputReplay pass no replay object between them and share one
// loaded replay, so a test that loads must also unload.
TEST(InputReplay, EntriesTakeTheLevelAboveThemAndTheKeysOfTheirNames)
{
    std::vector<InputReplayEntry> entries;
    std::string error;
    // Six lines give three entries: the comment, the blank line and "level 2" add none. The first
    // entry comes before any level line and so gets level 0. In "up up" the first word is the key,
    // the second its state.
    ASSERT_TRUE(ParseInputReplay("# a comment\n0.5 space down\n\nlevel 2\n1 up down  # held\n1.25 up up\n", "demo",
                                 entries, error))
        << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, 0);
    EXPECT_FLOAT_EQ(entries[0].seconds, 0.5f);
    EXPECT_EQ(entries[0].virtualKey, VK_SPACE);
    EXPECT_TRUE(entries[0].down);
    EXPECT_EQ(entries[1].level, 2);
    EXPECT_EQ(entries[1].virtualKey, VK_UP);
    EXPECT_FALSE(entries[2].down);
}

TEST(InputReplay, BadLinesAreRefusedWithTheFileAndLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 up\n", "-replay-input: 'demo' line 1: expected \"<seconds> <key> down|up\""},
        {"\nsoon up down\n", "-replay-input: 'demo' line 2: 'soon' is not a time in seconds"},
        {"-1 up down\n", "-replay-input: 'demo' line 1: '-1' is not a time in seconds"},
        {"nan up down\n", "-replay-input: 'demo' line 1: 'nan' is not a time in seconds"},
        {"1 up pressed\n", "-replay-input: 'demo' line 1: 'pressed' is neither down nor up"},
        {"1 upp down\n", "-replay-input: 'demo' line 1: 'upp' is not a key of the keyboard"},
        {"2 up down\n1 up up\n", "-replay-input: 'demo' line 2: the times of a level must not go back"},
        {"level one\n", "-replay-input: 'demo' line 1: expected \"level <index>\""},
    };
    for (const auto& [text, message] : cases)
    {
        std::vector<InputReplayEntry> entries;
        std::string error;
        EXPECT_FALSE(ParseInputReplay(text, "demo", entries, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
    std::string error;
    EXPECT_FALSE(LoadInputReplay("/nonexistent/demo-keys.txt", error));
    EXPECT_EQ(error, "-replay-input: cannot read '/nonexistent/demo-keys.txt'");
    // A failed load must leave no replay loaded.
    EXPECT_FALSE(IsInputReplayLoaded());
}

namespace
{
// At file scope because a window procedure has no parameter for a test's own state.
std::vector<std::pair<UINT, WPARAM>> s_Received;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP)
    {
        s_Received.push_back({message, wParam});
        // A release is marked as the keyboard marks it; a press is not.
        EXPECT_EQ((uint32_t(lParam) & kKeyTransitionBit) != 0, message == WM_KEYUP);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
} // namespace

TEST(InputReplay, ThePumpSendsEachDueEntryOnceInItsLevel)
{
    TemporaryFolder folder;
    const std::string path = folder / "keys.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("level 1\n1.0 up down\n2.0 up up\n", file);
    // Closing flushes the buffered text, which the load below has to find on disk.
    std::fclose(file);
    std::string error;
    ASSERT_TRUE(LoadInputReplay(path, error)) << error;

    WNDCLASS windowClass;
    windowClass.procedure = &RecordingProc;
    windowClass.className = "Kavri.InputReplayTest";
    ASSERT_NE(RegisterClass(windowClass), 0);
    HWND window = CreateWindowEx(0, "Kavri.InputReplayTest", "", 0, 0, 0, 10, 10, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    s_Received.clear();
    PumpInputReplay(window, 0, 5.0f); // another level: nothing
    PumpInputReplay(window, 1, 0.5f); // too early
    EXPECT_TRUE(s_Received.empty());
    // An entry is due at exactly its own time: 1.0 sends the press, while the release at 2.0
    // waits.
    PumpInputReplay(window, 1, 1.0f);
    PumpInputReplay(window, 1, 1.5f); // sent once only
    ASSERT_EQ(s_Received.size(), 1u);
    EXPECT_EQ(s_Received[0], std::make_pair(UINT(WM_KEYDOWN), WPARAM(VK_UP)));
    // The release goes out although 2.0 has passed, and the press is not repeated.
    PumpInputReplay(window, 1, 3.0f);
    ASSERT_EQ(s_Received.size(), 2u);
    EXPECT_EQ(s_Received[1], std::make_pair(UINT(WM_KEYUP), WPARAM(VK_UP)));
    // The window goes before its class, which cannot be unregistered while a window uses it.
    DestroyWindow(window);
    UnregisterClass("Kavri.InputReplayTest");
    UnloadInputReplay();
}
