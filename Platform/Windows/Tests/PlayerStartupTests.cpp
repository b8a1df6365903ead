// Start-up: which data folder is chosen, where the log goes, what each command-line option does,
// and the exit code of a start-up that cannot find its game.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Startup/PlayerCommandLine.h"
#include "Platform/Windows/Startup/PlayerDataFolder.h"
#include "Platform/Windows/Startup/PlayerWinMain.h"
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Sets the process's arguments for one test and puts a bare command line back afterwards.
class ScopedArguments
{
public:
    // The list holds pointers only, so the strings behind them have to live as long as the
    // arguments are in use.
    explicit ScopedArguments(std::vector<const char*> arguments)
    {
        arguments.insert(arguments.begin(), "kavri-player");
        SetupArgv(static_cast<int>(arguments.size()), arguments.data());
    }
    ~ScopedArguments()
    {
        const char* bare[] = {"kavri-player"};
        SetupArgv(1, bare);
    }
    // A copy would put the bare command line back when it died, while the original was still meant
    // to be in force.
    ScopedArguments(const ScopedArguments&) = delete;
    ScopedArguments& operator=(const ScopedArguments&) = delete;
};

// The file system the player's file queries go through, for one test.
class ScopedFileSystem
{
public:
    // Asks whether a file system exists before creating one, so the object can be used inside code
    // that already has its own.
    ScopedFileSystem() : m_Created(!IsFileSystemCreated())
    {
        if (m_Created)
            CreateFileSystem();
    }
    // Destroys only what this object created; a file system that was there before stays for its
    // owner.
    ~ScopedFileSystem()
    {
        if (m_Created)
            DestroyFileSystem();
    }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    bool m_Created;
};

// Makes one level only, so a parent folder has to exist before its child. The mode gives access to
// the owner alone.
void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0700); }

// The file's content does not matter to the search for a data folder; its presence is what makes
// the folder count.
void MakeDataFolder(const std::string& path)
{
    MakeFolder(path);
    TemporaryFolder::WriteFile(path + "/mainData", "x");
}
} // namespace

TEST(PlayerDataFolder, TheFolderNamedAfterTheExecutableWinsAndOnlyFoldersWithMainDataCount)
{
    struct Case
    {
        const char* description;
        std::vector<std::string> dataFolders;  // made with "mainData"
        std::vector<std::string> emptyFolders; // made without
        const char* executable;
        const char* expected; // relative to the test folder; "" for none
    };
    // The folder's name is the executable's without its extension, plus "_Data": "Game.x86_64"
    // gives "Game_Data". The last row guards the cut at the dot: "my.dir/Game" has no extension,
    // and cutting at the last dot of the whole path would look for "my_Data".
    const Case cases[] = {
        {"both hold mainData", {"Game_Data", "Data"}, {}, "Game.x86_64", "Game_Data"},
        {"only Data", {"Data"}, {}, "Game.x86_64", "Data"},
        {"named folder without mainData", {"Data"}, {"Game_Data"}, "Game.x86_64", "Data"},
        {"no extension", {"Game_Data"}, {}, "Game", "Game_Data"},
        {"empty folders only", {}, {"Game_Data", "Data"}, "Game.x86_64", ""},
        {"nothing", {}, {}, "Game.x86_64", ""},
        {"dotted folder name", {"my.dir/Game_Data"}, {"my.dir"}, "my.dir/Game", "my.dir/Game_Data"},
    };
    ScopedFileSystem fileSystem;
    for (const Case& c : cases)
    {
        // A new folder for each case, so that folders made for one row cannot satisfy the next.
        TemporaryFolder folder;
        // The folders without mainData come first because one of them can be a parent: "my.dir"
        // has to exist before "my.dir/Game_Data" is made in it.
        for (const std::string& name : c.emptyFolders)
            MakeFolder(folder / name);
        for (const std::string& name : c.dataFolders)
            MakeDataFolder(folder / name);
        // An empty expectation stays empty; joined to the test folder it would become a path and
        // never equal the "nothing found" result.
        const std::string expected = std::string(c.expected).empty() ? "" : folder / c.expected;
        // No executable is ever created here: the search works from the path's text and from the
        // folders beside it.
        EXPECT_EQ(expected, FindDataFolder(KavriStr((folder / c.executable).c_str())).c_str()) << c.description;
    }
    // An empty executable path gives an empty result too.
    EXPECT_EQ("", std::string(FindDataFolder(KavriStr()).c_str()));
}

TEST(PlayerDataFolder, TheMissingFolderMessageNamesTheExecutable)
{
    // The executable's directory holds a dot as well; only "Game" may remain from
    // "/opt/my.games/Game.x86_64".
    EXPECT_EQ("There should be 'Game_Data'\r\nfolder next to the executable (or one named 'Data'), holding the game's "
              "'mainData'",
              std::string(MakeMissingDataFolderMessage("/opt/my.games/Game.x86_64").c_str()));
}

TEST(PlayerLogFile, TheLogPathFollowsTheOptionsAndTheEnvironment)
{
    TemporaryFolder folder;
    const std::string data = folder / "Game_Data";
    MakeDataFolder(data);
    const std::string custom = folder / "custom.log";
    const std::string fromEnvironment = folder / "environment.log";
    struct Case
    {
        std::vector<const char*> arguments;
        const char* environment; // KAVRI_LOG_FILE, or null
        std::string expected;
    };
    // An empty expected path stands for no log at all. The option is accepted as "-logFile" and as
    // "-logfile", and without a value it falls back to the environment's path if there is one,
    // else to output_log.txt in the data folder.
    const Case cases[] = {
        {{}, nullptr, data + "/output_log.txt"},
        {{"-logFile", custom.c_str()}, nullptr, custom},
        {{"-logfile"}, nullptr, data + "/output_log.txt"}, // no value: the default
        {{"-logfile"}, fromEnvironment.c_str(), fromEnvironment},
        {{"-nolog"}, nullptr, ""},
        {{"-nolog"}, fromEnvironment.c_str(), ""}, // no log, even with the environment
    };
    for (const Case& c : cases)
    {
        ScopedArguments arguments(c.arguments);
        ScopedEnvironmentVariable environment("KAVRI_LOG_FILE", c.environment);
        // Leaves an old log at the expected place. It is written anew for each case, as several
        // rows share a path and each choice removes the file.
        if (!c.expected.empty())
            TemporaryFolder::WriteFile(c.expected, "the previous run");
        EXPECT_EQ(c.expected, ChooseLogFilePath(KavriStr(data.c_str())).c_str());
        // Every run begins a new log.
        if (!c.expected.empty())
        {
            // A non-zero result means the file is gone: choosing the path already deletes the old
            // log, before anything is written to the new one.
            EXPECT_NE(0, access(c.expected.c_str(), F_OK)) << c.expected;
        }
        CloseLogFile();
    }
}

TEST(PlayerLogFile, ALogPathNamingAFolderDeletesNothing)
{
    TemporaryFolder folder;
    MakeDataFolder(folder / "Data");
    ScopedArguments arguments({"-logFile", (folder / "Data").c_str()});
    ChooseLogFilePath(KavriStr((folder / "Data").c_str()));
    CloseLogFile();
    // Choosing a log path deletes the file found there, as the test above shows. When the path
    // names a folder, that step must leave the folder's contents alone.
    EXPECT_EQ(0, access((folder / "Data/mainData").c_str(), F_OK));
}

TEST(PlayerCommandLine, EachOptionSetsItsValueWithinItsRange)
{
    struct Case
    {
        std::vector<const char*> arguments;
        PlayerStartupValues expected;
    };
    // Starts from the default values and applies one change, so a row states only what its option
    // alters and every other field is still compared with its default.
    auto values = [](auto change) {
        PlayerStartupValues result;
        change(result);
        return result;
    };
    // The limits are tested from both sides: a width of 299 is ignored and 300 taken, a height of
    // 199 ignored and 200 taken. A bad value leaves the default in place: "12abc" is not read as
    // 12, and 99999999999 does not fit a 32-bit int. Monitors count from 1 on the command line and
    // from 0 in the values, so "-monitor 3" gives 2. One "-adapter" sets the index for both
    // Direct3D versions.
    const Case cases[] = {
        {{}, PlayerStartupValues()},
        {{"-screen-width", "299"}, PlayerStartupValues()},
        {{"-screen-width", "300"}, values([](PlayerStartupValues& v) { v.screenWidthOverride = 300; })},
        {{"-screen-height", "199"}, PlayerStartupValues()},
        {{"-screen-height", "200"}, values([](PlayerStartupValues& v) { v.screenHeightOverride = 200; })},
        {{"-screen-quality", "0"}, PlayerStartupValues()},
        {{"-screen-quality", "2"}, values([](PlayerStartupValues& v) { v.screenQualityOverride = 2; })},
        {{"-screen-fullscreen", "0"}, values([](PlayerStartupValues& v) { v.screenFullscreenOverride = 0; })},
        {{"-screen-fullscreen", "1"}, values([](PlayerStartupValues& v) { v.screenFullscreenOverride = 1; })},
        {{"-screen-width", "12abc"}, PlayerStartupValues()}, // not a number
        {{"-screen-width", "99999999999"}, PlayerStartupValues()},
        {{"-screen-width"}, PlayerStartupValues()}, // no value
        {{"-adapter", "2"}, values([](PlayerStartupValues& v) { v.adapterIndexD3D9 = v.adapterIndexD3D11 = 2; })},
        {{"-monitor", "1"}, values([](PlayerStartupValues& v) { v.monitorIndex = 0; })},
        {{"-monitor", "3"}, values([](PlayerStartupValues& v) { v.monitorIndex = 2; })},
        {{"-multidisplay"}, values([](PlayerStartupValues& v) { v.multiDisplayRequested = true; })},
        {{"-popupwindow"}, values([](PlayerStartupValues& v) { v.popupWindowRequested = true; })},
        {{"-no-dialogs"}, values([](PlayerStartupValues& v) { v.noDialogs = true; })},
        {{"-silent-crashes"}, values([](PlayerStartupValues& v) { v.noDialogs = true; })},
        {{"-batchmode"}, values([](PlayerStartupValues& v) { v.batchMode = true; })},
        {{"-SCREEN-WIDTH", "1024", "-screen-height", "768"}, values([](PlayerStartupValues& v) {
             // Both sizes come from one command line, and the upper-case spelling of the first
             // option is recognised as well.
             v.screenWidthOverride = 1024;
             v.screenHeightOverride = 768;
         })},
    };
    for (const Case& c : cases)
    {
        // The values are shared by the whole process, so an option from the previous row would
        // otherwise show up in this one.
        GetPlayerStartupValues() = PlayerStartupValues();
        SetDialogsSuppressed(false);
        ScopedArguments arguments(c.arguments);
        // A value that is out of range or malformed does not make parsing fail; the result is true
        // for every row here.
        EXPECT_TRUE(ParsePlayerCommandLine());
        const PlayerStartupValues& v = GetPlayerStartupValues();
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(c.expected.batchMode, v.batchMode) << label;
        EXPECT_EQ(c.expected.screenWidthOverride, v.screenWidthOverride) << label;
        EXPECT_EQ(c.expected.screenHeightOverride, v.screenHeightOverride) << label;
        EXPECT_EQ(c.expected.screenQualityOverride, v.screenQualityOverride) << label;
        EXPECT_EQ(c.expected.screenFullscreenOverride, v.screenFullscreenOverride) << label;
        EXPECT_EQ(c.expected.adapterIndexD3D9, v.adapterIndexD3D9) << label;
        EXPECT_EQ(c.expected.adapterIndexD3D11, v.adapterIndexD3D11) << label;
        EXPECT_EQ(c.expected.monitorIndex, v.monitorIndex) << label;
        EXPECT_EQ(c.expected.multiDisplayRequested, v.multiDisplayRequested) << label;
        EXPECT_EQ(c.expected.popupWindowRequested, v.popupWindowRequested) << label;
        EXPECT_EQ(c.expected.noDialogs, v.noDialogs) << label;
        // The option has to reach the dialog code as well as the start-up values. The two are
        // stored separately, which is why each is also reset separately.
        EXPECT_EQ(c.expected.noDialogs, AreDialogsSuppressed()) << label;
    }
    GetPlayerStartupValues() = PlayerStartupValues();
    SetDialogsSuppressed(false);
}

TEST(PlayerCommandLine, UnknownOptionsAreNamedOnceOnStandardError)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* expected; // the whole of standard error
    };
    // Unknown options are listed in their order and with the spelling given, on a single line.
    // Words without a leading "-" are not reported, whether they follow an unknown option, like
    // "3" and "value", or stand alone, like "stray".
    const Case cases[] = {
        {{"-batchmode", "-LOGFILE", "x.txt", "-force-gfx-st", "-screen-width", "800"}, ""},
        {{"-batchmode", "-frobnicate", "3", "-screen-width", "800", "-Verbose", "value", "stray"},
         "Unknown command-line options, ignored: -frobnicate -Verbose\n"},
        {{"-screen-fullscreen", "-1"},
         "Unknown command-line options, ignored: -1\n"}, // a value must not begin with "-"
        {{"-screen-width", "800", "-webcam-test-source"}, ""},
        // Options the audio manager and the OpenGL device read are the player's own too.
        {{"-batchmode", "-audio-output-wav", "x.wav", "-audio-output-wav-limit", "4", "-enable-stereoscopic3d"}, ""},
    };
    for (const Case& c : cases)
    {
        ScopedArguments arguments(c.arguments);
        testing::internal::CaptureStderr();
        ParsePlayerCommandLine();
        // The second argument serves as the label, so each row needs at least two arguments.
        // Reading the captured text also ends the capture, which lets the next row start its own.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.arguments[1];
    }
    // The rows with "-batchmode" force the null renderer, which would otherwise carry over into
    // later tests.
    ResetGfxDeviceCommandLine();
    GetPlayerStartupValues() = PlayerStartupValues();
}

TEST(PlayerCommandLine, HelpPrintsEveryOptionAndAsksToQuit)
{
    for (const char* spelling : {"-help", "--help"})
    {
        // "-batchmode" is added so that the check at the end of the loop can tell whether parsing
        // went on after the help.
        ScopedArguments arguments({spelling, "-batchmode"});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // False is the request to quit; the tests above get true from an ordinary command line.
        EXPECT_FALSE(ParsePlayerCommandLine()) << spelling;
        // Options are looked for after a line break and two spaces, so a mention inside another
        // option's description does not count. The space that ends "-batchmode " and "-help "
        // keeps a longer name with the same beginning from matching.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << spelling;
        // The options the player reads, whichever layer reads them, each on a line of its own.
        for (const char* option :
             {"-batchmode ", "-logfile <file>", "-screen-width <pixels>", "-screenshot <file> <frame>",
              "-replay-input <file>", "-audio-output-wav <file>", "-force-gles30 ", "-help "})
            EXPECT_NE(std::string::npos, printed.find("\n  " + std::string(option))) << spelling << ": " << option;
        // Help is answered before anything else is read: batch mode is not set.
        EXPECT_FALSE(GetPlayerStartupValues().batchMode);
    }
    GetPlayerStartupValues() = PlayerStartupValues();
}

TEST(PlayerCommandLine, BatchModeForcesTheNullDeviceOverEveryRendererSwitch)
{
    {
        // The renderer switch comes first and is valid by itself, yet batch mode overrides it.
        ScopedArguments arguments({"-force-opengl", "-batchmode"});
        ParsePlayerCommandLine();
        EXPECT_EQ(kGfxRendererNull, GetForcedGfxRenderer());
    }
    {
        // The same switch without batch mode is honoured. Nothing is reset between the two blocks,
        // so parsing itself has to replace the null renderer left by the first.
        ScopedArguments arguments({"-force-opengl"});
        ParsePlayerCommandLine();
        EXPECT_EQ(kGfxRendererOpenGL, GetForcedGfxRenderer());
    }
    ResetGfxDeviceCommandLine();
    GetPlayerStartupValues() = PlayerStartupValues();
}

TEST(PlayerCommandLine, TheCleanedLogReceivesEveryMessage)
{
    TemporaryFolder folder;
    // Kept in a named string because the arguments refer to its characters until the block below
    // ends.
    const std::string path = folder / "clean.log";
    {
        ScopedArguments arguments({"-cleanedLogFile", path.c_str()});
        ParsePlayerCommandLine();
        ErrorString("a message for the cleaned log");
        // Closed before the file is read, so that the message has reached it and is not waiting in
        // a buffer.
        CloseCleanedLogFile();
    }
    EXPECT_NE(std::string::npos, TemporaryFolder::ReadFile(path).find("a message for the cleaned log"));
    GetPlayerStartupValues() = PlayerStartupValues();
}

TEST(PlayerWinMainDeathTest, NoDataFolderEndsWithExitCodeOneAndSaysWhatIsMissing)
{
    // In this style the child process runs the test program again from its start instead of
    // continuing from a fork, which matters when other threads may be running. It has to be set
    // before the EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The test program has no "<name>_Data" or "Data" folder beside it.
    const char* arguments[] = {"PlatformWindowsTests", "-batchmode", "-nolog"};
    // PlayerWinMain runs in the child, so its exit does not end the test program. The last
    // argument is a pattern searched for in the child's standard error, so the message has to
    // appear there even with "-nolog".
    EXPECT_EXIT(PlayerWinMain(3, arguments), ::testing::ExitedWithCode(1), "Data folder not found");
}
