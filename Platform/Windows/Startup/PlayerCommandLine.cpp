#include "Platform/Windows/Startup/PlayerCommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Startup/SingleInstance.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/ApplicationPaths.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/VideoCapture/VideoCaptureBackend.h"

namespace
{
std::unique_ptr<SingleInstance>& SingleInstanceGuard()
{
    static std::unique_ptr<SingleInstance> guard;
    return guard;
}

// The option's value as a whole decimal number; false when absent or not a number.
bool GetIntOption(const char* name, int& value)
{
    if (!HasARGV(name))
        return false;
    const KavriStr text = GetFirstValueForARGV(name);
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Writes the option's value into target when it is at least minimum.
void ReadIntOption(const char* name, int minimum, int& target)
{
    int value;
    if (GetIntOption(name, value) && value >= minimum)
        target = value;
}

// Every option some part of the player reads: this file, the log file choice, the window, the
// configuration dialog, the command-line store itself, the device layer and the capture layer.
const char* const kKnownPlayerOptions[] = {
    "adapter",           "automated",       "batchmode",         "cleanedLogFile",   "dbgbreak",
    "force-d3d11",       "force-d3d9",      "force-d3d9-ref",    "force-gfx-direct", "force-gfx-mt",
    "force-gfx-st",      "force-gles20",    "force-gles30",      "force-opengl",     "logfile",
    "measure-frames",    "monitor",         "multidisplay",      "no-dialogs",       "nolog",
    "nscreenid",         "popupwindow",     "replay-input",      "runUnitTests",     "screenshot",
    "screen-fullscreen", "screen-height",   "screen-quality",    "screen-width",     "show-screen-selector",
    "silent-crashes",    "single-instance", "webcam-test-source"};

bool IsKnownPlayerOption(const KavriStr& option)
{
    for (const char* known : kKnownPlayerOptions)
    {
        if (CompareCaseInsensitiveASCII(option.c_str() + 1, known) == 0)
            return true;
    }
    return false;
}

void WarnAboutUnknownOptions()
{
    const std::vector<KavriStr> unknown = FindUnknownPlayerOptions();
    if (unknown.empty())
        return;
    KavriStr line("Unknown command-line options, ignored:");
    for (const KavriStr& option : unknown)
    {
        line += " ";
        line += option;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void OpenCleanedLogFile(PlayerStartupValues& values)
{
    const KavriStr path = GetFirstValueForARGV("cleanedLogFile");
    if (path.empty())
        return;
    FILE* stream = std::fopen(path.c_str(), "w");
    if (stream == nullptr)
    {
        printf_console("Failed to open the cleaned log file %s\n", path.c_str());
        return;
    }
    CloseCleanedLogFile();
    values.cleanedLogFile = stream;
    SetCleanedLogFile(stream);
}
} // namespace

PlayerStartupValues& GetPlayerStartupValues()
{
    static PlayerStartupValues values;
    return values;
}

bool ParsePlayerCommandLine()
{
    BreakIntoDebuggerIfRequested();
    PlayerStartupValues& values = GetPlayerStartupValues();
    values.batchMode = IsBatchModeFlag();

    ReadIntOption("screen-fullscreen", INT_MIN, values.screenFullscreenOverride);
    ReadIntOption("screen-width", 300, values.screenWidthOverride);
    ReadIntOption("screen-height", 200, values.screenHeightOverride);
    ReadIntOption("screen-quality", 1, values.screenQualityOverride);
    int adapter;
    if (GetIntOption("adapter", adapter))
    {
        values.adapterIndexD3D9 = adapter;
        values.adapterIndexD3D11 = adapter;
    }
    int monitor;
    if (GetIntOption("monitor", monitor))
        values.monitorIndex = monitor - 1;

    ParseGfxDeviceCommandLine();
    if (values.batchMode)
        SetForcedGfxRenderer(kGfxRendererNull);

    if (HasARGV("multidisplay"))
        values.multiDisplayRequested = true;
    if (HasARGV("silent-crashes") || HasARGV("no-dialogs"))
    {
        values.noDialogs = true;
        SetDialogsSuppressed(true);
    }

    bool result = true;
    if (HasARGV("single-instance") && GetSingleInstanceGuard().IsAnotherInstanceRunning())
        result = false;
    if (HasARGV("cleanedLogFile"))
        OpenCleanedLogFile(values);
    if (HasARGV("popupwindow"))
        values.popupWindowRequested = true;
    // "-webcam-test-source": the capture layer lists its test source among the web cameras, so a
    // game's camera texture can be tried where no camera exists.
    if (HasARGV("webcam-test-source"))
        EnableV4L2TestSource();
    WarnAboutUnknownOptions();
    return result;
}

std::vector<KavriStr> FindUnknownPlayerOptions()
{
    std::vector<KavriStr> unknown;
    for (const KavriStr& option : GetARGVOptions())
    {
        if (!IsKnownPlayerOption(option))
            unknown.push_back(option);
    }
    return unknown;
}

void CloseCleanedLogFile()
{
    PlayerStartupValues& values = GetPlayerStartupValues();
    if (values.cleanedLogFile == nullptr)
        return;
    SetCleanedLogFile(nullptr);
    std::fclose(values.cleanedLogFile);
    values.cleanedLogFile = nullptr;
}

SingleInstance& GetSingleInstanceGuard()
{
    std::unique_ptr<SingleInstance>& guard = SingleInstanceGuard();
    if (!guard)
        guard.reset(new SingleInstance(SingleInstance::MakeBaseName(GetApplicationPath().c_str()).c_str()));
    return *guard;
}

SingleInstance* GetSingleInstanceGuardPtr() { return SingleInstanceGuard().get(); }

LRESULT AnswerSingleInstanceMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SingleInstance* guard = GetSingleInstanceGuardPtr();
    return guard != nullptr ? guard->AnswerIdentityMessage(window, message, wParam, lParam) : 0;
}
