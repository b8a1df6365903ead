#include "Platform/Windows/Startup/PlayerWinMain.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <unistd.h>
#include <vector>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Input/InputDevices.h"
#include "Platform/Windows/Input/InputReplay.h"
#include "Platform/Windows/Startup/BatchModeWindow.h"
#include "Platform/Windows/Startup/ConfigurationDialog.h"
#include "Platform/Windows/Startup/FrameMeasurement.h"
#include "Platform/Windows/Crash/CrashHandler.h"
#include "Platform/Windows/Crash/CrashReporter.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Screen/Screenshot.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Services/NativePlugins.h"
#include "Platform/Windows/Startup/PlayerCommandLine.h"
#include "Platform/Windows/Startup/PlayerDataFolder.h"
#include "Platform/Windows/Startup/PlayerGraphicsServices.h"
#include "Platform/Windows/Startup/PlayerMainLoop.h"
#include "Platform/Windows/Startup/PlayerMainWindow.h"
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Platform/Windows/Startup/PlayerScreenStartup.h"
#include "Platform/Windows/Startup/ProcessHeap.h"
#include "Platform/Windows/Screen/ScreenSettings.h"
#include "Platform/Windows/Startup/SingleInstance.h"
#include "Platform/Windows/Startup/WindowsPlatformServices.h"
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Threads/ProcessorFeatures.h"
#include "Runtime/Foundation/Utility/ApplicationPaths.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Player/RuntimeInitialization.h"

namespace
{
bool s_StartedUp = false;
bool s_CleanedUp = false;
CrashReporting* s_CrashReporting = nullptr;

// Command-line overrides of the screen become the preferences the start-up switch reads.
void WriteScreenOverridesToPreferences()
{
    const PlayerStartupValues& values = GetPlayerStartupValues();
    if (values.screenWidthOverride > 0)
        PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", values.screenWidthOverride);
    if (values.screenHeightOverride > 0)
        PlayerPrefsSetIntRegistry("Screenmanager Resolution Height", values.screenHeightOverride);
    if (values.screenQualityOverride >= 0)
        PlayerPrefsSetIntRegistry("KavriGraphicsQuality", values.screenQualityOverride);
    if (values.screenFullscreenOverride >= 0)
        PlayerPrefsSetIntRegistry("Screenmanager Is Fullscreen mode", values.screenFullscreenOverride);
}

void LoadScriptingRuntimeOrFail(const KavriStr& dataFolder)
{
    if (LoadScriptingRuntimeFromDataFolder(dataFolder))
    {
        // The runtime's start-up installs signal handlers of its own: the crash handler goes
        // back in front of them, and still passes faults of managed code on to the runtime.
        InstallCrashHandler();
        return;
    }
    const KavriStr& reasons = GetScriptingRuntimeErrorText();
    if (!reasons.empty())
        AddErrorMessage("%s", reasons.c_str());
    FatalError("Failed to load mono");
}

// Steps after the engine without graphics: true when the main loop ran, false when the
// configuration dialog was cancelled.
bool RunWindowAndMainLoop(bool batchMode)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    RegisterWindowClass(kPlayerWindowClassName, &PlayerMainWndProc, kPlayerWindowClassStyle);

    BatchModeWindow* batchWindow = nullptr;
    HWND window;
    if (batchMode)
    {
        batchWindow = CreateBatchModeWindow(settings != nullptr ? settings->productName.c_str() : "");
        if (batchWindow == nullptr)
            FatalError("Failed to create batch mode window.");
        if (GetWindowsScreenManagerPtr() == nullptr)
            FatalError("Failed to set screen manager window.");
        window = batchWindow->window;
        GetWindowsScreenManager().SetWindow(window);
    }
    else
    {
        ChooseNullDeviceWithoutDrawingBackEnd();
        window = CreateMainWindow();
    }
    if (SingleInstance* guard = GetSingleInstanceGuardPtr())
        guard->SetMainWindow(window);
    InitializeWindowsInput(window);
    // SIGTERM and SIGINT close this window, which runs the quit path.
    SetCloseRequestWindow(window);
    InstallCloseSignalHandlers();

    if (!PlayerInitEngineGraphics(false))
        FatalError("Failed to initialize player");
    StartPlayerGraphicsServices();
    RecreateManagedDisplayList();

    if (!batchMode)
    {
        if (!ShowConfigurationDialog(IsConfigurationModifierKeyHeld()))
            return false;
        WriteScreenOverridesToPreferences();
        ApplyStoredQualityLevel();
        if (!PlayerSwitchToStartupResolution())
            FatalError("Failed to switch resolution");
    }
    PlayerLoadFirstScene();
    SendInitialPauseAndFocus();
    if (!batchMode)
        GetScreenManager().SetIsFocused(true);
    SetFrameMayRun(true);
    // "-screenshot <file> [<frame>]": that frame (the first by default) is written as a PNG file,
    // so what a game draws can be looked at or compared without a screen grabber.
    // Batch mode draws nothing to read back: said once here instead of a failed capture.
    const std::vector<KavriStr> screenshot = GetValuesForARGV("screenshot");
    if (!screenshot.empty() && batchMode)
        printf_console("-screenshot: batch mode has no screen to capture; '%s' is not written\n",
                       screenshot[0].c_str());
    else if (!screenshot.empty())
        SetPlayerScreenshotFrame(screenshot[0].c_str(), screenshot.size() > 1 ? atoi(screenshot[1].c_str()) : 1);

    SetupFrameMeasurement();

    if (!batchMode && !GetScreenSettings().remoteScreen)
        ShowWindow(window, SW_SHOW);
    PlayerMainLoop();
    ReportScreenshotFrameNotReached();
    ShutdownWindowsInput();
    SetCloseRequestWindow(nullptr);
    DestroyBatchModeWindow(batchWindow);
    return true;
}

void ShutdownAfterRun()
{
    UninstallCloseSignalHandlers();
    // The last requested screenshot is written before the engine goes.
    WaitForScreenshotThread();
    ShutdownPlayer();
    StopPlayerGraphicsServices();
    StopPlayerScreen();
    UnloadScriptingRuntime();
    CloseCleanedLogFile();
    CloseLogFile();
    if (s_CrashReporting != nullptr)
    {
        s_CrashReporting->Uninstall();
        delete s_CrashReporting;
        s_CrashReporting = nullptr;
    }
}
} // namespace

void PlayerStartupOnce(int argc, const char* const* argv)
{
    if (s_StartedUp)
        return;
    s_StartedUp = true;
    SetupArgv(argc, argv);
    InitializeRuntime();
}

void PlayerCleanupOnce()
{
    if (s_CleanedUp || !s_StartedUp)
        return;
    s_CleanedUp = true;
    CleanupRuntime();
}

void OnPlayerCrash(const char* crashFolder)
{
    // Only async-signal-safe calls: this runs on the crashing thread.
    static const char kCrashLine[] = "**** Crash! ****\n";
    ssize_t written = ::write(STDOUT_FILENO, kCrashLine, sizeof(kCrashLine) - 1);
    (void)written;
    CopyLogFileToCrashFolder(crashFolder);
}

void SetupCrashReporting(const KavriStr& logPath)
{
    s_CrashReporting =
        new CrashReporting("Kavri Player", GetCrashReporterVersionText().c_str(), GetApplicationFolder().c_str());
    s_CrashReporting->SetCrashCallback(&OnPlayerCrash, GetPlayerStartupValues().noDialogs);
    s_CrashReporting->Install();
    if (!logPath.empty())
        s_CrashReporting->AddAttachment(logPath.c_str(), "Output log file");
    InstallCrashHandler();
}

bool PlayerSwitchToStartupResolution()
{
    WindowsScreenManager* screen = GetWindowsScreenManagerPtr();
    return screen != nullptr && screen->ApplyStartupResolution();
}

int PlayerWinMain(int argc, const char* const* argv)
{
    TuneProcessHeap();
    const std::locale previousLocale = std::locale::global(std::locale::classic());
    EnableDpiAwareness();
    // Before any thread starts: a close request during start-up waits for the main loop's
    // handlers (the runtime and the engine load for seconds on a busy machine).
    HoldCloseSignals();
    PlayerStartupOnce(argc, argv);
    InstallPlayerPlatformServices();
    // A standalone game asks nobody: the web camera and the microphone are granted from the start.
    GetUserAuthorizationManager().GrantWithoutRequest(kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
    if (!HasSSE2())
    {
        AddErrorMessage("This product requires a SSE2 capable CPU to run.");
        FatalError("SSE2 required");
    }
    if (!ParsePlayerCommandLine())
    {
        PlayerCleanupOnce();
        std::locale::global(previousLocale);
        return 0;
    }
    const bool batchMode = GetPlayerStartupValues().batchMode;
    // "-replay-input <file>": read before anything starts, so a bad file ends the run at once.
    const std::vector<KavriStr> replay = GetValuesForARGV("replay-input");
    if (HasARGV("replay-input"))
    {
        std::string error = "-replay-input: expected a file";
        if (replay.empty() || !LoadInputReplay(replay[0].c_str(), error))
        {
            printf_console("%s\n", error.c_str());
            PlayerCleanupOnce();
            std::locale::global(previousLocale);
            return 1;
        }
    }

    const KavriStr dataFolder = GetDataFolder();
    if (dataFolder.empty())
    {
        AddErrorMessage("%s", MakeMissingDataFolderMessage(GetApplicationPath()).c_str());
        FatalError("Data folder not found");
    }
    const KavriStr logPath = ChooseLogFilePath(dataFolder);
    // Said on the terminal, where a player started by hand looks first.
    if (logPath.empty())
        std::printf("No log file (-nolog)\n");
    else
        std::printf("Log file: %s\n", logPath.c_str());
    std::fflush(stdout);
    SetupCrashReporting(logPath);
    LoadScriptingRuntimeOrFail(dataFolder);
    SetNativePluginDataFolder(dataFolder);

    StartPlayerScreen(batchMode);
    if (!PlayerInitEngineNoGraphics(dataFolder, dataFolder))
        FatalError("Failed to initialize player");
    ApplyPlayerSettingsToScreen(GetPlayerSettingsPtr());

    int exitCode = 0;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && settings->forceSingleInstance && GetSingleInstanceGuard().IsAnotherInstanceRunning())
    {
        ShowErrorDialog("Player is already running");
        GetSingleInstanceGuard().ActivateOtherInstance();
        exitCode = 1;
    }
    else
    {
        RunWindowAndMainLoop(batchMode);
    }

    ShutdownAfterRun();
    UnloadInputReplay();
    std::locale::global(previousLocale);
    PlayerCleanupOnce();
    return exitCode;
}
