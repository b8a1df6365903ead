// The start-up configuration dialog of the real kavri-player on a virtual X server, driven with
// xdotool: "Play!" after choosing another resolution and "Windowed" stores the choices and starts
// the game windowed at that size; "Quit" ends the player before its first scene. The game asks
// for the dialog only when Shift, Ctrl or Alt is held at start-up (or the option is given): Shift
// held shows it, and its tabs switch between the pages; with neither the game starts at once. A
// quality level chosen in it is the level the game starts with.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "External/Win32/Registry.h"
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kStartBound(60);
constexpr std::chrono::seconds kExitBound(30);
// The game's product name + " Configuration", quoted for the command lines that look for it.
const char* const kDialogTitle = "'Chooser Configuration'";
const char* const kWindowTitle = "Chooser";
const int kScreenWidth = 1280, kScreenHeight = 1024;

// Places in the dialog (client pixels), as its window lays them out: the resolution choice's
// next arrow, the "Windowed" check box, and the buttons.
struct Point
{
    int x, y;
};
const Point kNextResolution{438, 162};
const Point kWindowed{198, 194};
const Point kPlay{317, 393};
const Point kQuit{422, 393};
// The tab items "Graphics" and "Input" (90 x 24 each, from 2 pixels into the tab control at
// (10, 110)).
// The quality choice's previous and next arrows.
const Point kPreviousQuality{202, 234};
const Point kNextQuality{438, 234};
const Point kGraphicsTab{57, 124};
const Point kBanner{240, 50};
const Point kInputTab{147, 124};

class PlayerDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualXServer::Available())
            GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_Folder =
            fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        m_Player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), "Chooser");
        ASSERT_FALSE(m_Player.empty());
        std::string output;
        ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAMES "/ConfigurationDialog.json",
                                  (m_Folder / "Chooser_Data").string(), output))
            << output;
        m_Server = std::make_unique<VirtualXServer>(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(m_Server->Started());
        setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
        setenv("DISPLAY", m_Server->Display().c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("DISPLAY");
        unsetenv("XDG_CONFIG_HOME");
        m_Server.reset();
        if (!HasFailure())
            fs::remove_all(m_Folder);
    }

    // Waits until the dialog shows and answers its X window id; empty when it never does. The
    // first click on the new window only gives it the focus, so that click lands on the banner.
    std::string WaitForDialog(PlayerProcess& player)
    {
        for (int i = 0; i < 600 && player.IsRunning(); ++i)
        {
            if (m_Server->IsWindowShown(kDialogTitle))
            {
                std::string id = VirtualXServer::RunCommand("xdotool search --name " + std::string(kDialogTitle));
                id = id.substr(0, id.find('\n'));
                if (!id.empty())
                {
                    Click(id, kBanner);
                    return id;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    void Click(const std::string& window, Point at)
    {
        VirtualXServer::RunCommand("DISPLAY=" + m_Server->Display() + " xdotool mousemove --window " + window + " " +
                                   std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
        // Apart in time too, so two clicks never read as a double click.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }

    void Key(const char* action, const char* key)
    {
        VirtualXServer::RunCommand("DISPLAY=" + m_Server->Display() + " xdotool " + action + " " + key);
    }

    // A number the player stored in its preferences; -1 when there is none.
    static int StoredNumber(const std::string& key)
    {
        const char* keyPath = "Software\\Kavri Tests\\Chooser";
        for (const std::string& name : RegistryGetValueNames(keyPath))
        {
            RegistryValue value;
            if (name.rfind(key + "_h", 0) == 0 && RegistryGetValue(keyPath, name.c_str(), value) &&
                value.data.size() == 4)
                return int(value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (value.data[3] << 24));
        }
        return -1;
    }

    fs::path m_Folder;
    std::string m_Player;
    std::unique_ptr<VirtualXServer> m_Server;
};
} // namespace

TEST_F(PlayerDialogTest, PlayStoresTheChoicesAndStartsWindowedAtTheChosenSize)
{
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-show-screen-selector", "-nolog"})) << player.Output();
    const std::string dialog = WaitForDialog(player);
    ASSERT_FALSE(dialog.empty()) << player.Output();
    // The mode selected at first, as the player reports it ("resolution 1280 x 1024"): the one
    // nearest the stored 640 x 480 of the first run. A virtual X server offers its screen's mode
    // only, so the next arrow stays on it (stepping through longer lists is a unit test's).
    ASSERT_TRUE(player.WaitForOutput("; resolution ", kStartBound)) << player.Output();
    int offeredWidth = 0, offeredHeight = 0;
    const size_t reported = player.Output().find("; resolution ");
    ASSERT_EQ(std::sscanf(player.Output().c_str() + reported, "; resolution %d x %d", &offeredWidth, &offeredHeight),
              2);
    Click(dialog, kNextResolution);
    Click(dialog, kWindowed);
    Click(dialog, kPlay);
    ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();

    const int width = StoredNumber("Screenmanager Resolution Width");
    const int height = StoredNumber("Screenmanager Resolution Height");
    EXPECT_EQ(width, offeredWidth) << player.Output();
    EXPECT_EQ(height, offeredHeight) << player.Output();
    EXPECT_NE(width * height, 640 * 480); // the dialog's choice replaced the stored default
    EXPECT_EQ(StoredNumber("Screenmanager Is Fullscreen mode"), 0);
    const VirtualXServer::Geometry expected{(kScreenWidth - width) / 2, (kScreenHeight - height) / 2, width, height};
    VirtualXServer::Geometry seen;
    for (int i = 0; i < 250 && !(seen == expected); ++i)
    {
        seen = m_Server->WindowGeometry(kWindowTitle);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(seen, expected) << player.Output();
    EXPECT_FALSE(m_Server->IsWindowShown(kDialogTitle));
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
}

TEST_F(PlayerDialogTest, QuitEndsThePlayerBeforeItsFirstScene)
{
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-show-screen-selector", "-nolog"})) << player.Output();
    const std::string dialog = WaitForDialog(player);
    ASSERT_FALSE(dialog.empty()) << player.Output();
    Click(dialog, kWindowed); // a choice, then "Quit": nothing is stored
    Click(dialog, kQuit);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
    EXPECT_EQ(player.Output().find("First frame completed"), std::string::npos) << player.Output();
    EXPECT_EQ(StoredNumber("Screenmanager Is Fullscreen mode"), 1); // created at first run, not changed
}

TEST_F(PlayerDialogTest, ShiftHeldAtStartShowsTheDialogWhoseTabsSwitchPages)
{
    Key("keydown", "shift");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-nolog"})) << player.Output();
    const std::string dialog = WaitForDialog(player);
    Key("keyup", "shift");
    ASSERT_FALSE(dialog.empty()) << player.Output();
    // On the Input page the place of "Windowed" is a row of the input list, which a single click
    // leaves alone; back on the Graphics page the same click checks "Windowed". Pages that did
    // not switch would check it twice (never leaving Graphics) or not at all (never returning).
    Click(dialog, kInputTab);
    Click(dialog, kWindowed);
    Click(dialog, kGraphicsTab);
    Click(dialog, kWindowed);
    Click(dialog, kPlay);
    ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();
    EXPECT_EQ(StoredNumber("Screenmanager Is Fullscreen mode"), 0) << player.Output();
    const int width = StoredNumber("Screenmanager Resolution Width");
    const int height = StoredNumber("Screenmanager Resolution Height");
    const VirtualXServer::Geometry expected{(kScreenWidth - width) / 2, (kScreenHeight - height) / 2, width, height};
    VirtualXServer::Geometry seen;
    for (int i = 0; i < 250 && !(seen == expected); ++i)
    {
        seen = m_Server->WindowGeometry(kWindowTitle);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(seen, expected) << player.Output(); // windowed, at the stored size
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
}

TEST_F(PlayerDialogTest, WithoutAHeldKeyOrTheOptionTheGameStartsAtOnce)
{
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-nolog"})) << player.Output();
    ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();
    EXPECT_EQ(player.Output().find("Configuration dialog"), std::string::npos) << player.Output();
    EXPECT_FALSE(m_Server->IsWindowShown(kDialogTitle));
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
}

TEST_F(PlayerDialogTest, TheChosenQualityLevelIsTheOneTheGameStartsWith)
{
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-show-screen-selector", "-nolog"})) << player.Output();
    const std::string dialog = WaitForDialog(player);
    ASSERT_FALSE(dialog.empty()) << player.Output();
    // The levels offered and the one selected at first, as the player reports them.
    ASSERT_TRUE(player.WaitForOutput("; quality level ", kStartBound)) << player.Output();
    const std::string& output = player.Output();
    const size_t offeredAt = output.find("Configuration dialog: "), selectedAt = output.find("; quality level ");
    int resolutions = 0, levels = 0, initial = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + offeredAt, "Configuration dialog: %d resolutions, %d quality levels",
                          &resolutions, &levels),
              2);
    ASSERT_EQ(std::sscanf(output.c_str() + selectedAt, "; quality level %d", &initial), 1);
    ASSERT_GE(levels, 2) << output;
    const bool up = initial + 1 < levels;
    const int chosen = up ? initial + 1 : initial - 1;
    Click(dialog, up ? kNextQuality : kPreviousQuality);
    Click(dialog, kPlay);
    ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();
    EXPECT_EQ(StoredNumber("KavriGraphicsQuality"), chosen) << player.Output();
    EXPECT_NE(player.Output().find("Graphics quality: level " + std::to_string(chosen) + " "), std::string::npos)
        << player.Output();
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
}
