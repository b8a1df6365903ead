#pragma once
// A screen on the headless back-end for the screen tests: preferences in a temporary folder,
// player settings, a fixed monitor table, the player's platform table, the null graphics device
// and a fresh screen manager (made by the platform table, as engine initialisation makes it)
// with a main window. Everything is put back afterwards.
#include <gtest/gtest.h>
#include <vector>
#include "External/Win32/Display.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Screen/DisplayActivation.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Platform/Windows/Screen/ScreenSettings.h"
#include "Platform/Windows/Startup/WindowsPlatformServices.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

inline MonitorRecord TestMonitor(const char* name, int left, int top, int width, int height, bool hasMonitor = true)
{
    return MakeMonitorRecord(name, left, top, width, height, hasMonitor);
}

class ScreenTest : public ::testing::Test
{
protected:
    ScreenTest() : m_Config("XDG_CONFIG_HOME", m_Folder.Path().c_str())
    {
        m_Settings.companyName = "Kavri Tests";
        m_Settings.productName = "Screen Game";
        SetPlayerSettings(&m_Settings);
        GetScreenSettings() = ScreenSettings{};
        InstallPlatformServices(&m_Platform);
        UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080)},
                    {{800, 600, 60, 32}, {1280, 720, 60, 32}, {1920, 1080, 60, 32}});
    }
    ~ScreenTest() override
    {
        DestroyScreenManager();
        if (m_Window != nullptr)
            DestroyWindow(m_Window);
        UnregisterClass("KavriScreenTest");
        DestroyGfxDevice();
        SetHeadlessDisplays(nullptr, 0, nullptr, 0);
        GetScreenSettings() = ScreenSettings{};
        InstallPlatformServices(nullptr);
        PlayerPrefsDeleteAllRegistry();
        SetPlayerSettings(nullptr);
    }

    void UseMonitors(const std::vector<MonitorRecord>& monitors, const std::vector<DisplayModeRecord>& modes)
    {
        SetHeadlessDisplays(monitors.data(), static_cast<int>(monitors.size()), modes.data(),
                            static_cast<int>(modes.size()));
        EnumerateDisplays();
    }

    // The screen manager over a main window of the size, with the null device.
    WindowsScreenManager& StartScreen(int width = 800, int height = 600)
    {
        SetGfxDevice(CreateNullGfxDevice());
        WNDCLASS windowClass{};
        windowClass.procedure = DefWindowProc;
        windowClass.className = "KavriScreenTest";
        RegisterClass(windowClass);
        m_Window =
            CreateWindowEx(0, "KavriScreenTest", "Screen", kFixedWindowStyle, 0, 0, width, height, nullptr, nullptr);
        CreateScreenManager();
        GetWindowsScreenManager().SetWindow(m_Window);
        return GetWindowsScreenManager();
    }

    TemporaryFolder m_Folder;
    ScopedEnvironmentVariable m_Config;
    PlayerSettings m_Settings;
    WindowsPlatformServices m_Platform;
    HWND m_Window = nullptr;
};
