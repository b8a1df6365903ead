#pragma once
// A fixture that builds a test game, starts the real player on it in a 320 x 240 window of a
// virtual X server and finds that window for xdotool; the player, the server and (when the test
// passed) the game's folder go at the end. Skips where Xvfb, xwininfo or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/VirtualXServer.h"

class WindowedGameTest : public testing::Test
{
protected:
    // title: the player's name and window title; game: the description in Tests/EndToEnd/Games,
    // or the absolute path of one elsewhere.
    WindowedGameTest(const char* title, const char* game) : m_Title(title), m_Game(game) {}

    // More of the player's command line, asked for once the game's folder (m_Folder) is known.
    virtual std::vector<std::string> ExtraArguments() { return {}; }
    // The size of a second screen of the server (none when 0), which the window system reports
    // as a second monitor.
    virtual void SecondScreenSize(int& width, int& height) { width = height = 0; }

    void SetUp() override
    {
        namespace fs = std::filesystem;
        if (!VirtualXServer::Available())
            GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
        m_Folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (m_Title + "-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        m_PlayerPath = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), m_Title);
        ASSERT_FALSE(m_PlayerPath.empty());
        std::string output;
        const std::string description =
            m_Game[0] == '/' ? std::string(m_Game) : std::string(KAVRI_END_TO_END_GAMES "/") + m_Game;
        ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, description, (m_Folder / (m_Title + "_Data")).string(),
                                  output))
            << output;
        int secondWidth = 0, secondHeight = 0;
        SecondScreenSize(secondWidth, secondHeight);
        m_Server = std::make_unique<VirtualXServer>(640, 480, secondWidth, secondHeight);
        ASSERT_TRUE(m_Server->Started());
        setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
        setenv("DISPLAY", m_Server->Display().c_str(), 1);
        std::vector<std::string> arguments = {"-screen-width", "320", "-screen-height", "240", "-nolog"};
        for (std::string& argument : ExtraArguments())
            arguments.push_back(std::move(argument));
        ASSERT_TRUE(m_Player.Start(m_PlayerPath, arguments)) << m_Player.Output();
        ASSERT_TRUE(m_Player.WaitForOutput("First frame completed", std::chrono::seconds(60))) << m_Player.Output();
        for (int i = 0; i < 250 && !m_Server->IsWindowShown(m_Title); ++i)
            usleep(20 * 1000);
        m_Window = Xdotool("search --name " + m_Title);
        m_Window = m_Window.substr(0, m_Window.find('\n'));
        ASSERT_FALSE(m_Window.empty());
    }

    void TearDown() override
    {
        if (m_Player.IsRunning())
        {
            m_Player.Signal(SIGTERM);
            m_Player.WaitForExit(std::chrono::seconds(30));
        }
        unsetenv("DISPLAY");
        unsetenv("XDG_CONFIG_HOME");
        m_Server.reset();
        if (!HasFailure())
            std::filesystem::remove_all(m_Folder);
    }

    std::string Xdotool(const std::string& arguments)
    {
        return VirtualXServer::RunCommand("DISPLAY=" + m_Server->Display() + " xdotool " + arguments);
    }

    std::string m_Title;
    const char* m_Game;
    std::filesystem::path m_Folder;
    std::string m_PlayerPath;
    std::unique_ptr<VirtualXServer> m_Server;
    PlayerProcess m_Player;
    std::string m_Window;
};
