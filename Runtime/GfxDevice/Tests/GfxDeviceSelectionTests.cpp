// Device selection: which back-ends are tried, in which order, with which creation flags, and
// what is installed, for combinations of command-line switches and machines.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// What the fake back-ends can do and what they were asked.
struct FakeMachine
{
    std::string available; // letters of the back-ends that start: G OpenGL, 9 D3D9, R D3D9 reference, X D3D11
    int processors = 4;
    bool interactive = true;
    std::string attempts; // "real:<renderer> " per real creation, "client:<renderer>/<flags> " per client
};
// The creators are plain function pointers without a context argument, so the fakes share this
// global. SetUp replaces it with a fresh value for each fixture test.
FakeMachine s_Machine;

// The machine as the platform reports it to selection.
class FakeMachinePlatform : public PlatformServices
{
public:
    int GetProcessorCount() const override { return s_Machine.processors; }
    // The leading :: selects the free function. Without it the name would find this member, which
    // would then call itself.
    bool IsInteractiveSession() const override { return ::IsInteractiveSession(); }
};

// A listed letter yields a null device in place of the real back-end, and a missing one yields
// nullptr, which selection treats as a failed start. An empty list therefore means that nothing
// starts.
GfxDevice* StartIf(char backEnd)
{
    return s_Machine.available.find(backEnd) != std::string::npos ? KAVRI_NEW(NullGfxDevice, kMemGfxDevice)() : nullptr;
}
GfxDevice* FakeOpenGL(GfxDeviceRenderer renderer)
{
    // The attempt is recorded before the outcome is known, so failed starts appear in the list
    // too. The renderer number is kept because several OpenGL renderers come through here, such as
    // 0 and 11, and all of them depend on the letter G.
    s_Machine.attempts += "real:" + std::to_string(renderer) + " ";
    return StartIf('G');
}
GfxDevice* FakeD3D9(bool reference)
{
    s_Machine.attempts += reference ? "real:1ref " : "real:1 ";
    return StartIf(reference ? 'R' : '9');
}
GfxDevice* FakeD3D11()
{
    s_Machine.attempts += "real:2 ";
    return StartIf('X');
}
// The client creates its real device with the same factory and wraps nothing: enough to see
// that selection went through it.
GfxDevice* FakeClient(GfxDeviceRenderer renderer, uint32_t flags)
{
    // The client entry is written first, and the call below then adds the real one through the
    // installed creators. Renderer 1 with flags 1 thus leaves "client:1/1 real:1 ". If the real
    // device fails, the null result is passed on and selection continues.
    s_Machine.attempts += "client:" + std::to_string(renderer) + "/" + std::to_string(flags) + " ";
    return CreateRealGfxDevice(renderer, (flags & kGfxCreateReferenceDevice) != 0);
}

// One row of the table: the switches and machine that go in, and the result, attempts, threading
// mode and log text that must come out. The strings are held as pointers, so they need to be
// literals or to live as long as the table.
struct SelectionCase
{
    const char* description;
    std::vector<const char*> arguments;
    const char* available;
    int processors;
    bool useDX11;
    bool expectDevice;
    // The complete list in order, including the space after the last entry. An extra, missing or
    // reordered attempt fails the comparison.
    const char* expectAttempts;
    // 0 is direct mode, 1 a client with a worker thread and 2 a client without one. When every
    // client fails, the mode must be back at 0.
    int expectThreadingMode;
    const char* expectLog; // a fragment of what was logged, or null
};

class GfxDeviceSelection : public testing::TestWithParam<SelectionCase>
{
protected:
    void SetUp() override
    {
        s_Machine = FakeMachine();
        GfxBackEndCreators& creators = GetGfxBackEndCreators();
        // The reference below names the global table itself, so the copy has to be taken before
        // the fakes are written into it.
        m_SavedCreators = creators;
        creators.createOpenGL = &FakeOpenGL;
        creators.createD3D9 = &FakeD3D9;
        creators.createD3D11 = &FakeD3D11;
        creators.createClient = &FakeClient;
        InstallPlatformServices(&m_Platform);
        // Parsed switches and the threading mode are process-wide and would otherwise carry over
        // from an earlier test.
        ResetGfxDeviceCommandLine();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        m_SavedSettings = GetPlayerSettingsPtr();
        SetPlayerSettings(&m_Settings);
    }
    void TearDown() override
    {
        SetPlayerSettings(m_SavedSettings);
        // Also runs when selection failed or the test has already destroyed its device; destroying
        // without a device does nothing.
        DestroyGfxDevice();
        ResetGfxDeviceCommandLine();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        GetGfxBackEndCreators() = m_SavedCreators;
        InstallPlatformServices(nullptr);
        // Leaves an argument list with just a program name, so that later tests do not parse the
        // switches of this one.
        const char* program[] = {"player"};
        SetupArgv(1, program);
    }

    GfxBackEndCreators m_SavedCreators;
    PlayerSettings m_Settings; // in slot 0: the settings' Direct3D 11 choice
    PlayerSettings* m_SavedSettings = nullptr;
    FakeMachinePlatform m_Platform;
};

TEST_P(GfxDeviceSelection, TriesBackEndsInOrderAndInstallsTheFirstThatStarts)
{
    const SelectionCase& test = GetParam();
    std::vector<const char*> arguments{"player"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    // The arguments begin with a program name, as on a real command line, and the switches of the
    // case follow it.
    SetupArgv(int(arguments.size()), arguments.data());
    s_Machine.available = test.available;
    s_Machine.processors = test.processors;
    m_Settings.m_UseDX11 = test.useDX11;

    // Capturing starts before the switches are parsed, so messages from both parsing and selection
    // can be matched.
    ConsoleCapture log;
    ParseGfxDeviceCommandLine();
    // What the player's start-up does after reading the switches.
    if (IsBatchModeFlag())
        SetForcedGfxRenderer(kGfxRendererNull);
    EXPECT_EQ(SelectAndCreateGfxDevice(), test.expectDevice) << test.description;
    EXPECT_EQ(IsGfxDevice(), test.expectDevice) << test.description;
    EXPECT_EQ(s_Machine.attempts, test.expectAttempts) << test.description;
    EXPECT_EQ(GetGfxThreadingMode(), test.expectThreadingMode) << test.description;
    // A null fragment means that the case makes no claim about the log.
    if (test.expectLog)
    {
        EXPECT_TRUE(log.Contains(test.expectLog)) << test.description << "\n" << log.Text();
    }
}

// Flags: 1 threaded, 2 reference device, 4 real device only.
const SelectionCase kSelectionCases[] = {
    {"batch mode forces the null device, created directly",
     {"-batchmode", "-force-d3d11"},
     "9XG",
     4,
     false,
     true,
     "",
     0,
     "Forcing GfxDevice: 4"},
    {"the lowest renderer switch wins and OpenGL is created without a client",
     {"-force-opengl", "-force-d3d9"},
     "9XG",
     4,
     false,
     true,
     "real:0 ",
     0,
     "Forcing GfxDevice: 0"},
    {"several renderer switches: the last in table order wins",
     {"-force-gles30", "-force-d3d9"},
     "G",
     4,
     false,
     true,
     "client:11/1 real:11 ",
     1,
     "Forcing GfxDevice: 11"},
    {"force-gfx-direct wins over force-gfx-mt",
     {"-force-gfx-direct", "-force-gfx-mt"},
     "9",
     4,
     false,
     true,
     "real:1 ",
     0,
     nullptr},
    {"force-gfx-st wins over force-gfx-mt",
     {"-force-gfx-st", "-force-gfx-mt"},
     "9",
     4,
     false,
     true,
     "client:1/0 real:1 ",
     2,
     "GfxDevice: creating device client; threaded=0"},
    {"a multi-core interactive machine gets a threaded client",
     {},
     "9",
     4,
     false,
     true,
     "client:1/1 real:1 ",
     1,
     "GfxDevice: creating device client; threaded=1"},
    {"a single processor gets a client without worker", {}, "9", 1, false, true, "client:1/0 real:1 ", 2, nullptr},
    {"an automated run gets a client without worker",
     {"-automated"},
     "9",
     4,
     false,
     true,
     "client:1/0 real:1 ",
     2,
     nullptr},
    {"a forced renderer that fails falls back to the default order",
     {"-force-d3d11", "-force-gfx-direct"},
     "G",
     4,
     false,
     true,
     "real:2 real:1 real:2 real:0 ",
     0,
     "D3D9/D3D11 initialization failed, trying OpenGL"},
    {"m_UseDX11 without Direct3D 11 tries it twice before OpenGL",
     {"-force-gfx-direct"},
     "G",
     4,
     true,
     true,
     "real:2 real:1 real:2 real:0 ",
     0,
     "D3D11 initialization failed"},
    {"m_UseDX11 with Direct3D 11 takes it first", {"-force-gfx-direct"}, "9X", 4, true, true, "real:2 ", 0, nullptr},
    {"a missing reference rasteriser ends selection without other attempts",
     {"-force-d3d9-ref", "-force-gfx-direct"},
     "9XG",
     4,
     false,
     false,
     "real:1ref ",
     0,
     "Failed to initialize Direct3D 9 REF device."},
    {"no back-end at all: the user is told and no device is installed",
     {"-force-gfx-direct"},
     "",
     4,
     false,
     false,
     "real:1 real:2 real:0 ",
     0,
     "Failed to initialize Direct3D 9."},
    {"a client whose real device fails leaves direct mode",
     {},
     "",
     4,
     false,
     false,
     "client:1/1 real:1 client:2/1 real:2 client:0/1 real:0 ",
     0,
     "Failed to initialize Direct3D 9."},
};
// A traced row: forcing Direct3D 11 in direct mode with just G available tries 2 first, which
// fails. The default order 1, 2, 0 then runs in full, so 2 appears twice before OpenGL starts.
// With clients, each attempt leaves a pair of entries, as in the last row.
INSTANTIATE_TEST_SUITE_P(Cases, GfxDeviceSelection, testing::ValuesIn(kSelectionCases));

// Selection beyond the table of cases: a build without a threaded client, and the plug-ins.
class GfxDeviceSelectionOutsideTheTable : public GfxDeviceSelection
{
};

// Tests of this fixture use TEST_F and have no parameter, so neither they nor the inherited SetUp
// may call GetParam().
TEST_F(GfxDeviceSelectionOutsideTheTable, TheBackEndItselfIsCreatedWhereAClientWouldBe)
{
    // The fake machine keeps its default of 4 processors, for which the table expects a threaded
    // client. Without a client creator the same order 1, 2, 0 is tried directly, and the mode must
    // stay direct.
    GetGfxBackEndCreators().createClient = nullptr;
    s_Machine.available = "G";
    m_Settings.m_UseDX11 = false;
    ConsoleCapture log;
    ParseGfxDeviceCommandLine();
    EXPECT_TRUE(SelectAndCreateGfxDevice());
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(s_Machine.attempts, "real:1 real:2 real:0 ");
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    EXPECT_FALSE(log.Contains("creating device client")) << log.Text();
}

TEST_F(GfxDeviceSelectionOutsideTheTable, RenderersThisBuildLacksAreNeitherTriedNorReportedAsFailed)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool useDX11;
    };
    // The rows cover the default order, Direct3D 11 first, a run in which a client is allowed, and
    // a forced reference device. All four must end with OpenGL running.
    const Case cases[] = {{{"-force-gfx-direct"}, false},
                          {{"-force-gfx-direct"}, true},
                          {{}, false},
                          {{"-force-d3d9-ref", "-force-gfx-direct"}, false}};
    for (const Case& c : cases)
    {
        GfxBackEndCreators& creators = GetGfxBackEndCreators();
        // A null creator stands for a renderer that the build does not have. This differs from one
        // that fails to start: in the table a failing reference device ends selection, whereas
        // here the same switch still leads to a device.
        creators.createD3D9 = nullptr;
        creators.createD3D11 = nullptr;
        std::vector<const char*> arguments{"player"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SetupArgv(int(arguments.size()), arguments.data());
        s_Machine.available = "G";
        // SetUp runs once per test and not once per row, so the loop clears the attempts itself.
        s_Machine.attempts.clear();
        m_Settings.m_UseDX11 = c.useDX11;
        ConsoleCapture log;
        ParseGfxDeviceCommandLine();
        ASSERT_TRUE(SelectAndCreateGfxDevice()) << arguments.size();
        EXPECT_EQ(s_Machine.attempts.find("real:1"), std::string::npos) << s_Machine.attempts;
        EXPECT_EQ(s_Machine.attempts.find("real:2"), std::string::npos) << s_Machine.attempts;
        EXPECT_FALSE(log.Contains("initialization failed")) << log.Text();
        // The capture is created anew for each row, so this counts one selection. The message must
        // appear once, although two creators are null.
        EXPECT_EQ(log.Count("renderer runs\n"), 1) << log.Text();
        // TearDown runs only after the whole loop. Without these two calls the next row would
        // start with a device installed and the previous switches still in force.
        DestroyGfxDevice();
        ResetGfxDeviceCommandLine();
    }
}

TEST_F(GfxDeviceSelectionOutsideTheTable, TheDeviceClientStandsInFrontOfTheBackEndThatStarts)
{
    struct Case
    {
        int processors;
        int threadingMode;
        const char* logged;
    };
    const Case cases[] = {{4, kGfxThreadingModeThreaded, "creating device client; threaded=1"},
                          {1, kGfxThreadingModeNonThreadedClient, "creating device client; threaded=0"}};
    for (const Case& c : cases)
    {
        // The real client replaces the fake one, which alone wrote "client:" entries. The attempts
        // therefore list just the back-ends, even though a client is in use.
        GetGfxBackEndCreators().createClient = &CreateGfxDeviceClient;
        s_Machine.available = "G";
        s_Machine.processors = c.processors;
        s_Machine.attempts.clear();
        m_Settings.m_UseDX11 = false;
        ConsoleCapture log;
        ParseGfxDeviceCommandLine();
        ASSERT_TRUE(SelectAndCreateGfxDevice()) << c.processors;
        EXPECT_EQ(s_Machine.attempts, "real:1 real:2 real:0 ") << c.processors;
        EXPECT_EQ(GetGfxThreadingMode(), c.threadingMode) << c.processors;
        // Two different addresses mean that the installed device is not the back-end itself but
        // something in front of it.
        EXPECT_NE(&GetRealGfxDevice(), &GetGfxDevice()) << "a client in front of the OpenGL back-end";
        EXPECT_EQ(GetGfxDevice().IsThreaded(), c.processors > 1);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        // The client answers from its own copy and hands the work to the back-end.
        GetGfxDevice().SetViewport(RectInt(1, 2, 3, 4));
        GetGfxDevice().FinishRendering();
        RectInt viewport;
        GetGfxDevice().GetViewport(viewport);
        EXPECT_EQ(viewport.height, 4);
        DestroyGfxDevice();
        // The mode chosen for one row must not reach the next, which expects a different one.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
}

std::vector<std::string> s_PluginDeviceEvents;
// Writes the event first, then whether a native device pointer was given, then the device type.
// Event 0 for the null device, which has no native pointer and is type 4, becomes "0 none 4".
void RecordPluginDeviceEvent(void* device, int deviceType, int event)
{
    s_PluginDeviceEvents.push_back(std::to_string(event) + (device != nullptr ? " native " : " none ") +
                                   std::to_string(deviceType));
}

TEST_F(GfxDeviceSelectionOutsideTheTable, PluginsLearnOfTheDevicesCreationAndShutdown)
{
    // A reference to the global hook, so the assignment below installs the recorder. The saved
    // copy is put back at the end, before TearDown destroys the device once more.
    auto& hook = GetGfxDeviceHooks().pluginsSetGraphicsDevice;
    auto* const saved = hook;
    hook = &RecordPluginDeviceEvent;
    s_PluginDeviceEvents.clear();
    const char* arguments[] = {"player", "-batchmode"};
    SetupArgv(2, arguments);
    ParseGfxDeviceCommandLine();
    // Parsing -batchmode does not choose the renderer here; the caller forces the null device
    // afterwards, as the table test does.
    SetForcedGfxRenderer(kGfxRendererNull);
    ASSERT_TRUE(SelectAndCreateGfxDevice());
    EXPECT_EQ(s_PluginDeviceEvents, std::vector<std::string>{"0 none 4"});
    DestroyGfxDevice();
    DestroyGfxDevice(); // no device: nothing to tell
    // Creation reports event 0 and the first destruction event 1. The second destruction adds
    // nothing, so the list stays at two entries.
    EXPECT_EQ(s_PluginDeviceEvents, (std::vector<std::string>{"0 none 4", "1 none 4"}));
    hook = saved;
}

TEST(GfxDeviceGlobals, RealDeviceOwnershipFollowsTheRegisteringThread)
{
    // As long as no real device is registered, the asking thread counts as the owner. The last
    // check expects the same again after the device is destroyed.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    GfxDevice* device = KAVRI_NEW(NullGfxDevice, kMemGfxDevice)();
    SetRealGfxDevice(device);
    EXPECT_EQ(&GetRealGfxDevice(), device);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    // Starts true, so the false expected below can only have been written by the other thread.
    // That thread is joined within the same statement, so the variable is not read while it is
    // being written.
    bool ownerElsewhere = true;
    std::thread([&] { ownerElsewhere = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(ownerElsewhere);
    DestroyRealGfxDevice();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
}

TEST(GfxDeviceGlobals, UnknownForcedRendererYieldsNoRealDevice)
{
    // 7 is cast to the enum without being a renderer that can be created. The result must be null
    // and not some other device, since falling back is left to selection.
    EXPECT_EQ(CreateRealGfxDevice(GfxDeviceRenderer(7), false), nullptr);
}
}
