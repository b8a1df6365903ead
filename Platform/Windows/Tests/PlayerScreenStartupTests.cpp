// The screen's place in the player's start-up: the player settings reaching the screen code,
// the screen manager the engine's initialisation takes from the platform table, a script's
// resolution request waiting for the frame's step on that screen manager, the device a windowed
// run gets without a drawing back-end, and the statistics report sent at graphics start-up (to
// a local server) or not at all.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "External/Win32/Cursor.h"
#include "Platform/Windows/Crash/HardwareStats.h"
#include "Platform/Windows/Screen/Cursors.h"
#include "Platform/Windows/Screen/TextInput.h"
#include "Platform/Windows/Startup/PlayerGraphicsServices.h"
#include "Platform/Windows/Startup/PlayerScreenStartup.h"
#include "Platform/Windows/Services/RegistryHelpers.h"
#include "Platform/Windows/Tests/LocalHttpServer.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Foundation/Utility/StandaloneFlags.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// Puts a program name in front, because SetupArgv takes a whole argument vector whose first entry
// is the program itself. An empty list thus still passes one argument, and the options of a test
// start at index 1.
void Argv(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "player");
    SetupArgv(static_cast<int>(arguments.size()), arguments.data());
}

// Each test begins and ends with a bare command line. The destructor also resets the graphics
// device's options, since a renderer forced by one test would otherwise decide the device of the
// next.
class PlayerScreenStartup : public ScreenTest
{
protected:
    PlayerScreenStartup() { Argv({}); }
    ~PlayerScreenStartup() override
    {
        ResetGfxDeviceCommandLine();
        Argv({});
    }
};
} // namespace

TEST(PlayerScreenSettings, AspectRatiosAreTheFourNamedShapesOrOthers)
{
    // Each shape is tried with its own flag on and with it off. A named shape does not pass as one
    // of the others: 1920x1080 is refused when only 4:3 and the others are offered. 1366/768 is
    // 1.7786 against 1.7778 for 16:9, so it counts as 16:9, while 2560/1080 is 2.37 and fits
    // neither name. A width of 0 is refused with all three flags set.
    const struct
    {
        int width, height;
        bool fourThree, sixteenNine, others;
        bool offered;
    } cases[] = {
        {1024, 768, true, false, false, true},  {1024, 768, false, true, true, false},  // 4:3 exactly
        {1920, 1080, false, true, false, true}, {1366, 768, false, true, false, true},  // 16:9 within 1%
        {1920, 1080, true, false, true, false}, {2560, 1080, false, false, true, true}, // another shape
        {2560, 1080, true, true, false, false}, {0, 768, true, true, true, false},      // no shape at all
    };
    for (const auto& c : cases)
    {
        AspectRatios offered;
        offered.fourThree = c.fourThree;
        offered.sixteenNine = c.sixteenNine;
        offered.others = c.others;
        EXPECT_EQ(IsAspectRatioOffered(offered, c.width, c.height), c.offered) << c.width << "x" << c.height;
    }
}

TEST_F(PlayerScreenStartup, ThePlayerSettingsChooseTheModesOnOfferAndTheStartupSize)
{
    m_Settings.m_SupportedAspectRatios.sixteenNine = false;
    m_Settings.defaultScreenWidth = 640;
    m_Settings.defaultScreenHeight = 480;
    m_Settings.defaultIsNativeResolution = false; // the game's own size, even in full screen
    m_Settings.resizableWindow = true;
    // The settings are applied before StartScreen here and after it in the next test; they have to
    // take effect both ways.
    ApplyPlayerSettingsToScreen(&m_Settings);
    WindowsScreenManager& screen = StartScreen();

    const std::vector<Resolution> offered = screen.GetResolutions(0);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].width, 800);
    EXPECT_EQ(screen.GetSetup().WindowedStyle(), kResizableWindowStyle);
    // The start-up size need not be a mode on offer: the only one left is 800 wide, yet the screen
    // becomes 640x480.
    ASSERT_TRUE(screen.ApplyStartupResolution());
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 480);
}

TEST_F(PlayerScreenStartup, AFirstFullScreenRunTakesTheDesktopsModeWhenTheGameAsksForTheNativeResolution)
{
    const struct
    {
        const char* name;
        bool fullScreen, native, sizeStored;
        int expectedWidth, expectedHeight;
        bool toldOfStoredSize; // the log says the preferences' size won over the game's
    } cases[] = {
        {"first full-screen run", true, true, false, 1920, 1080, false},
        {"the game's own size", true, false, false, 800, 600, false},
        {"windowed", false, true, false, 800, 600, false},
        {"a size stored by an earlier run", true, true, true, 1280, 720, true},
    };
    // One screen manager serves all four cases, so each case has to set every value it depends on.
    WindowsScreenManager& screen = StartScreen();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the 1920x1080 stored by the first case would win over the 800x600 that the
        // second expects.
        PlayerPrefsDeleteAllRegistry(); // each switch stores the size it made
        // Only the last case has a stored size. It also asks for the native resolution, so its
        // 1280x720 shows that a stored size beats both the desktop's 1920x1080 and the game's
        // 800x600.
        if (c.sizeStored)
        {
            PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", 1280);
            PlayerPrefsSetIntRegistry("Screenmanager Resolution Height", 720);
        }
        m_Settings.defaultScreenWidth = 800;
        m_Settings.defaultScreenHeight = 600;
        m_Settings.defaultIsFullScreen = c.fullScreen;
        m_Settings.defaultIsNativeResolution = c.native;
        ApplyPlayerSettingsToScreen(&m_Settings);
        // Has to exist before ApplyStartupResolution, whose message it is meant to catch.
        ConsoleCapture log;
        ASSERT_TRUE(screen.ApplyStartupResolution());
        EXPECT_EQ(screen.GetWidth(), c.expectedWidth);
        EXPECT_EQ(screen.GetHeight(), c.expectedHeight);
        // Comparing with the flag checks both directions: the message must appear in the last case
        // and must be absent from the other three.
        EXPECT_EQ(c.toldOfStoredSize,
                  log.Contains("Using the window size 1280x720 saved in this game's preferences, not the game's "
                               "default 800x600"));
    }
}

TEST_F(PlayerScreenStartup, TheInputMethodWritesIntoThePlayersTextInputFromStartUpToShutdown)
{
    StartPlayerScreen(true);
    AppendUtf16CharToInput(u'k');
    EXPECT_EQ(GetPlayerTextInput().inputString, "k");
    // Stopping cuts the input method off from the text but does not clear it, so the string stays
    // "k" instead of becoming "kx" or empty.
    StopPlayerScreen();
    AppendUtf16CharToInput(u'x'); // nothing left to write to
    EXPECT_EQ(GetPlayerTextInput().inputString, "k");
    // The text input state outlives the test, so the "k" is removed for whichever test runs next.
    GetPlayerTextInput() = ImeInputState();
}

TEST_F(PlayerScreenStartup, GraphicsStartUpAppliesThePlayerSettingsDefaultCursor)
{
    StartScreen();
    // Drops whatever cursor StartScreen may have left, so that the one found below comes from the
    // graphics services.
    DestroyCursors();
    StartPlayerGraphicsServices();
    StopPlayerGraphicsServices();
    // Checked after the services have stopped: the cursor they applied has to stay current beyond
    // them.
    EXPECT_EQ(GetCurrentCursor().handle, LoadArrowCursor());
    DestroyCursors();
}

TEST_F(PlayerScreenStartup, AResolutionRequestAppliesAtTheFramesStepAndOnlyOnce)
{
    WindowsScreenManager& screen = StartScreen(800, 600);
    // Settles the window at a known size first, so that 1024x768 below can only come from the
    // request.
    screen.SetResolutionImmediate(800, 600, false, 0);
    screen.RequestResolution(1024, 768, false, 0);
    EXPECT_EQ(screen.GetWidth(), 800); // the same frame still sees the old size

    // The frame asks the player's screen manager, which is this platform's.
    ScreenManager& frameScreen = GetScreenManager();
    ASSERT_EQ(&frameScreen, &screen);
    // The step returns true when it carried out a request and uses the request up, which is why
    // the second call further down returns false.
    EXPECT_TRUE(frameScreen.ApplyRequestedResolution());
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 768);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", 0), 1024);
    // The client area is measured, not the window with its frame, because the resolution is the
    // size of the drawing surface.
    RECT client{};
    ASSERT_TRUE(GetClientRect(m_Window, client));
    EXPECT_EQ(client.right - client.left, 1024);
    EXPECT_FALSE(frameScreen.ApplyRequestedResolution());
}

TEST_F(PlayerScreenStartup, AWindowedRunWithoutADrawingBackEndGetsTheNullDevice)
{
    const struct
    {
        const char* name;
        GfxDeviceRenderer forced;
        bool openGLBuilt;
        bool chosen;
    } cases[] = {
        {"nothing built, nothing forced", kGfxRendererNone, false, true},
        {"a renderer forced", kGfxRendererOpenGL, false, false},
        {"an OpenGL back-end built", kGfxRendererNone, true, false},
    };
    for (const auto& c : cases)
    {
        ResetGfxDeviceCommandLine();
        SetForcedGfxRenderer(c.forced);
        // A copy of the whole table, taken before the OpenGL entry may be replaced and put back at
        // the end of the case.
        const GfxBackEndCreators saved = GetGfxBackEndCreators();
        // The creator would produce no device, yet its presence alone keeps the null device from
        // being chosen.
        if (c.openGLBuilt)
            GetGfxBackEndCreators().createOpenGL = [](GfxDeviceRenderer) -> GfxDevice* { return nullptr; };
        EXPECT_EQ(ChooseNullDeviceWithoutDrawingBackEnd(), c.chosen) << c.name;
        // When the null device is chosen it becomes the forced renderer; otherwise the forced
        // value has to stay as it was.
        EXPECT_EQ(GetForcedGfxRenderer(), c.chosen ? kGfxRendererNull : c.forced) << c.name;
        GetGfxBackEndCreators() = saved;
    }
}

TEST_F(PlayerScreenStartup, GraphicsStartupSendsTheGamesReportOnlyWhenInteractive)
{
    const std::string requestFile = m_Folder.Path() + "/request.txt";
    // Batch mode goes first, while no round has yet sent a report into the shared request file or
    // had a reason to set the done flag.
    for (const bool batchMode : {true, false})
    {
        SCOPED_TRACE(batchMode ? "batch mode" : "interactive");
        batchMode ? Argv({"-batchmode"}) : Argv({});
        LocalHttpServer server(requestFile);
        ASSERT_GT(server.Port(), 0);
        // Points the report at the local server, and has to be stored before the graphics services
        // start and send it.
        ASSERT_TRUE(SetRegistryStringValue("Software\\Kavri\\KavriStandalone", "StatsEndpoint",
                                           ("http://127.0.0.1:" + std::to_string(server.Port())).c_str()));
        m_Settings.submitAnalytics = true;
        StartScreen();
        StartPlayerGraphicsServices();
        StopPlayerGraphicsServices(); // waits for the transfer
        const std::string request = TemporaryFolder::ReadFile(requestFile);
        if (batchMode)
        {
            EXPECT_TRUE(request.empty()) << request;
            EXPECT_FALSE(GetStandaloneFlag("StandaloneStatsDone", false));
            // The loop starts a screen again in the next round, so this round's manager, device
            // and window are taken down here, and the handle is cleared so that nothing uses the
            // destroyed window.
            DestroyScreenManager();
            DestroyGfxDevice();
            DestroyWindow(m_Window);
            m_Window = nullptr;
            continue;
        }
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the request begins with the path.
        EXPECT_EQ(request.rfind("/HWStats.cgi\n", 0), 0u) << request;
        // The values are form-encoded, with "+" for a space. The "&" on both sides of the screen
        // and appId fields pins the whole value, not just its beginning.
        for (const char* part : {"&screen=1920+x+1080&", "&appId=Kavri+Tests.Screen+Game&", "&build=0.0.0"})
            EXPECT_NE(request.find(part), std::string::npos) << part << "\n" << request;
    }
}
