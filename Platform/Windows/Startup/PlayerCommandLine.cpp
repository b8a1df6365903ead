/*
 * Turns the command line into start-up values that the rest of the player reads through one shared
 * object, and passes some switches straight on to the graphics device, dialog, log and capture
 * code. Numeric options go through a strict parser and a lower limit, so a bad value leaves the
 * default in place. A single table of options feeds both the help text and the warning about
 * unknown ones. The single-instance guard also lives here; it is created on demand, and the window
 * message answer uses it only if it exists.
 */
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
// Holds the guard for the rest of the run. It stays null until GetSingleInstanceGuard fills it,
// which lets GetSingleInstanceGuardPtr look without creating one.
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
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be a number: "12px" stops at 'p' and is refused. The int limits matter
    // where long is wider than int, since the cast below would otherwise change the value. On
    // failure the caller's variable is not written.
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Writes the option's value into target when it is at least minimum.
void ReadIntOption(const char* name, int minimum, int& target)
{
    int value;
    // The order matters: value is set only when GetIntOption succeeds. With a minimum of 300,
    // "-screen-width 200" leaves the target at -1.
    if (GetIntOption(name, value) && value >= minimum)
        target = value;
}

// Every option some part of the player reads (this file, the log file choice, the window, the
// configuration dialog, the command-line store itself, the device layer, the capture layer, the
// audio manager and the frame loop), with what "-help" says of it. One table serves both, so an
// option the help names is never reported as unknown.
struct PlayerOption
{
    // Spelled without the leading dash, which PrintPlayerOptions adds and IsKnownPlayerOption
    // skips.
    const char* name;
    const char* value; // what follows the option, or "" for a switch
    const char* help;
};

// An option newly read somewhere in the player needs a row here too, or WarnAboutUnknownOptions
// reports it as ignored.
const PlayerOption kPlayerOptions[] = {
    {"help", "", "print these options and quit"},
    {"batchmode", "", "run without a window or graphics (the null device), e.g. for servers and tests"},
    {"nolog", "", "write no log file"},
    {"logfile", "<file>", "write the log to <file> instead of <data folder>/output_log.txt"},
    {"cleanedLogFile", "<file>", "also write the log without its stack traces to <file>"},
    {"screen-width", "<pixels>", "window width, 300 or more (overrides the saved preference)"},
    {"screen-height", "<pixels>", "window height, 200 or more (overrides the saved preference)"},
    {"screen-fullscreen", "<0|1>", "windowed (0) or full screen (1)"},
    {"screen-quality", "<level>", "quality level, 1 or more, as numbered in the game's quality settings"},
    {"show-screen-selector", "", "show the resolution and quality dialog before starting"},
    {"popupwindow", "", "open a window without borders"},
    {"monitor", "<n>", "open the window on monitor <n> (from 1)"},
    {"multidisplay", "", "allow the game to activate secondary displays"},
    {"adapter", "<n>", "use graphics adapter <n>"},
    {"force-opengl", "", "render through OpenGL"},
    {"force-gles20", "", "render through OpenGL ES 2.0"},
    {"force-gles30", "", "render through OpenGL ES 3.0"},
    {"force-d3d9", "", "render through Direct3D 9 (the Winelib player; others use OpenGL)"},
    {"force-d3d9-ref", "", "render through the Direct3D 9 reference device (the Winelib player; others use OpenGL)"},
    {"force-d3d11", "", "accepted for compatibility; OpenGL is used"},
    {"force-gfx-st", "", "render on the main thread"},
    {"force-gfx-mt", "", "render on a render thread"},
    {"force-gfx-direct", "", "render on the main thread, without the command recorder"},
    {"enable-stereoscopic3d", "", "ask the OpenGL device for a stereo context"},
    {"screenshot", "<file> <frame>", "save frame <frame> as a PNG image"},
    {"measure-frames", "<count>", "print the times of the first <count> frames"},
    {"replay-input", "<file>", "feed the key presses of <file> to the game's input, as the samples' demos do"},
    {"webcam-test-source", "", "list a test camera (moving colour bars) among the web cameras"},
    {"audio-output-wav", "<file>", "record the game's sound to a WAV file, by game time, instead of playing it"},
    {"audio-output-wav-limit", "<MB>", "stop the recording at this size (512 by default)"},
    {"audio-record-test-wav", "<file>", "give the microphone the sound of a WAV file"},
    {"fmoddebuglevel", "<n>", "the audio kit's debug log level"},
    {"fmodprofiler", "", "start the audio kit with profiling"},
    {"single-instance", "", "quit when another copy of the game is running"},
    {"silent-crashes", "", "show no dialogs (errors go to the log)"},
    {"no-dialogs", "", "show no dialogs (errors go to the log)"},
    {"dbgbreak", "", "stop in the debugger at start-up"},
    {"automated", "", "run for automated tests"},
    {"runUnitTests", "", "accepted and ignored"},
    {"nscreenid", "<n>", "accepted and ignored"},
};

bool IsKnownPlayerOption(const KavriStr& option)
{
    for (const PlayerOption& known : kPlayerOptions)
    {
        // Skips the option's leading dash, so the text must hold at least that character. Case
        // does not matter: "-BatchMode" matches "batchmode".
        if (CompareCaseInsensitiveASCII(option.c_str() + 1, known.name) == 0)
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

// Opens the new file before closing the previous one, so a failed open leaves an earlier cleaned
// log in use. The values passed in must be the shared ones, because CloseCleanedLogFile works on
// those.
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

// Created on the first call and kept until the program ends, so callers may hold on to the
// reference.
PlayerStartupValues& GetPlayerStartupValues()
{
    static PlayerStartupValues values;
    return values;
}

void PrintPlayerOptions(FILE* stream)
{
    std::fprintf(stream, "Usage: %s [options]\n\nOptions (a value follows its option as the next argument):\n",
                 GetApplicationPath().empty() ? "kavri-player" : GetApplicationPath().c_str());
    for (const PlayerOption& option : kPlayerOptions)
    {
        char left[64];
        // Name and value are joined first so that they can be padded as one column; a text longer
        // than 63 characters would be cut.
        std::snprintf(left, sizeof(left), "-%s %s", option.name, option.value);
        std::fprintf(stream, "  %-36s %s\n", left, option.help);
    }
    std::fflush(stream);
}

// Help ends the function before any value is set or any switch applied. The remaining steps run in
// a fixed order, and running as a second copy changes only the returned result.
bool ParsePlayerCommandLine()
{
    // "-help", and "--help" as people type it from other programs.
    if (HasARGV("help") || HasARGV("-help"))
    {
        PrintPlayerOptions(stdout);
        return false;
    }
    BreakIntoDebuggerIfRequested();
    PlayerStartupValues& values = GetPlayerStartupValues();
    values.batchMode = IsBatchModeFlag();

    // INT_MIN as the minimum means this option has no lower limit, unlike the three below.
    ReadIntOption("screen-fullscreen", INT_MIN, values.screenFullscreenOverride);
    ReadIntOption("screen-width", 300, values.screenWidthOverride);
    ReadIntOption("screen-height", 200, values.screenHeightOverride);
    ReadIntOption("screen-quality", 1, values.screenQualityOverride);
    int adapter;
    if (GetIntOption("adapter", adapter))
    {
        // One option serves both device kinds, and its number is taken without a range check here.
        values.adapterIndexD3D9 = adapter;
        values.adapterIndexD3D11 = adapter;
    }
    int monitor;
    // Users count monitors from 1 and the stored index starts at 0, so "-monitor 2" gives 1.
    if (GetIntOption("monitor", monitor))
        values.monitorIndex = monitor - 1;

    ParseGfxDeviceCommandLine();
    // Has to follow the device layer's own switches, so that batch mode has the last word over a
    // renderer chosen there.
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
    // The guard is made here only when the option is given, because the second test is skipped
    // otherwise. The result is just noted, so the options below still take effect before false is
    // returned.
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
    // Only a message: unknown options do not change the result.
    WarnAboutUnknownOptions();
    return result;
}

// An unknown option given twice is listed twice.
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
    // The log has to let go of the stream before it is closed, or it could write to a closed file.
    // Clearing the pointer afterwards makes a second call do nothing.
    SetCleanedLogFile(nullptr);
    std::fclose(values.cleanedLogFile);
    values.cleanedLogFile = nullptr;
}

SingleInstance& GetSingleInstanceGuard()
{
    std::unique_ptr<SingleInstance>& guard = SingleInstanceGuard();
    // The name is fixed at this first call, so the application path has to be known by then.
    if (!guard)
        guard.reset(new SingleInstance(SingleInstance::MakeBaseName(GetApplicationPath().c_str()).c_str()));
    return *guard;
}

// The guard still belongs to this file's static pointer; callers must not delete it.
SingleInstance* GetSingleInstanceGuardPtr() { return SingleInstanceGuard().get(); }

// Does not create a guard, so a message arriving before one exists is answered with 0.
LRESULT AnswerSingleInstanceMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SingleInstance* guard = GetSingleInstanceGuardPtr();
    return guard != nullptr ? guard->AnswerIdentityMessage(window, message, wParam, lParam) : 0;
}
