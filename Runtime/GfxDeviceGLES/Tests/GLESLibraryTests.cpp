// The library pair and the EGL context through a scripted opener: which library's entry points
// win, what a missing library prints, and how each EGL failure is reported.
#include <gtest/gtest.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Foundation/Platform/PlayerQuitting.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// Drives the library loader and the EGL context code with fake functions, so neither a driver nor
// a display is needed. The scripted opener returns one of two tag addresses as the library handle,
// and the symbol lookup uses that tag to choose which names it answers. The fakes read their
// failures from one shared script and write what they were asked back into it, for the tests to
// compare. The fixture renews that script and installs the opener before each test; a test then
// loads the libraries before it makes a context. Later tests add a scripted window side that can
// supply the context in place of the pbuffer.
int s_LibraryEGLTag = 0, s_LibraryGLESTag = 0;

struct ScriptedEGL
{
    bool missingGLES = false;
    bool missingEGL = false;
    std::string failingCall;            // this EGL call fails
    bool refuseNativeRenderable = true; // no configuration when EGL_NATIVE_RENDERABLE is asked for
    std::vector<std::string> lookedUp;
    std::vector<EGLint> renderableTypes; // EGL_RENDERABLE_TYPE of each eglChooseConfig
    std::vector<EGLint> samplesAsked;    // EGL_SAMPLES of each eglChooseConfig
    std::vector<EGLint> swapIntervals;   // each eglSwapInterval
    int swaps = 0;
    EGLint maxSamples = 16; // no configuration with more samples
    std::vector<EGLint> contextVersions;
    int chooseCalls = 0;
    std::vector<bool> quittingAtInitialize; // the player's quitting flag at each eglInitialize
};
// The fakes are plain C callbacks with no user pointer, so their script and their records have to
// be global. A test that loops over cases clears the records it compares, or they would add up.
ScriptedEGL s_ScriptedEGL;

// The values are not used; each address is a distinct non-null handle that a test can recognise.
int s_FakeDisplay = 0, s_FakeConfig = 0, s_FakeSurface = 0, s_FakeContext = 0;

bool Fails(const char* call) { return s_ScriptedEGL.failingCall == call; }

EGLDisplay EGLAPIENTRY FakeGetDisplay(EGLNativeDisplayType)
{
    return Fails("eglGetDisplay") ? EGL_NO_DISPLAY : EGLDisplay(&s_FakeDisplay);
}
EGLBoolean EGLAPIENTRY FakeInitialize(EGLDisplay, EGLint*, EGLint*)
{
    // Recorded before the result is decided, so a scripted eglInitialize failure still leaves an
    // entry.
    s_ScriptedEGL.quittingAtInitialize.push_back(IsPlayerQuitDone());
    return !Fails("eglInitialize");
}
EGLBoolean EGLAPIENTRY FakeChooseConfig(EGLDisplay, const EGLint* attributes, EGLConfig* config, EGLint, EGLint* count)
{
    ++s_ScriptedEGL.chooseCalls;
    bool asksNative = false;
    bool tooManySamples = false;
    // EGL attribute lists are name and value pairs ended by EGL_NONE, hence the step of two.
    for (const EGLint* a = attributes; *a != EGL_NONE; a += 2)
    {
        if (a[0] == EGL_NATIVE_RENDERABLE)
            asksNative = true;
        if (a[0] == EGL_RENDERABLE_TYPE)
            s_ScriptedEGL.renderableTypes.push_back(a[1]);
        if (a[0] == EGL_SAMPLES)
        {
            s_ScriptedEGL.samplesAsked.push_back(a[1]);
            // With maxSamples at 4, a request for 8 matches nothing, while requests for 4 or 0 can
            // still match.
            tooManySamples = a[1] > s_ScriptedEGL.maxSamples;
        }
    }
    *count =
        (asksNative && s_ScriptedEGL.refuseNativeRenderable) || tooManySamples || Fails("no configuration") ? 0 : 1;
    *config = *count ? EGLConfig(&s_FakeConfig) : nullptr;
    // Finding no configuration is still a successful call with a count of 0, as in EGL itself. The
    // script can therefore test "no configuration" apart from a failing eglChooseConfig.
    return !Fails("eglChooseConfig");
}
EGLSurface EGLAPIENTRY FakeCreatePbufferSurface(EGLDisplay, EGLConfig, const EGLint*)
{
    return Fails("eglCreatePbufferSurface") ? EGL_NO_SURFACE : EGLSurface(&s_FakeSurface);
}
EGLContext EGLAPIENTRY FakeCreateContext(EGLDisplay, EGLConfig, EGLContext, const EGLint* attributes)
{
    for (const EGLint* a = attributes; *a != EGL_NONE; a += 2)
        if (a[0] == EGL_CONTEXT_CLIENT_VERSION)
            s_ScriptedEGL.contextVersions.push_back(a[1]);
    return Fails("eglCreateContext") ? EGL_NO_CONTEXT : EGLContext(&s_FakeContext);
}
EGLBoolean EGLAPIENTRY FakeMakeCurrent(EGLDisplay, EGLSurface, EGLSurface, EGLContext context)
{
    // Releasing the context succeeds even when eglMakeCurrent is the scripted failure; just the
    // binding of a real context fails.
    return context == EGL_NO_CONTEXT || !Fails("eglMakeCurrent");
}
EGLBoolean EGLAPIENTRY FakeSucceeds(EGLDisplay) { return EGL_TRUE; }
// Serves both eglDestroyContext and eglDestroySurface, since EGL declares both handle types as
// void pointers.
EGLBoolean EGLAPIENTRY FakeDestroy(EGLDisplay, void*) { return EGL_TRUE; }
EGLBoolean EGLAPIENTRY FakeBindAPI(EGLenum) { return EGL_TRUE; }
EGLBoolean EGLAPIENTRY FakeSwapInterval(EGLDisplay, EGLint interval)
{
    s_ScriptedEGL.swapIntervals.push_back(interval);
    return EGL_TRUE;
}
EGLBoolean EGLAPIENTRY FakeSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    ++s_ScriptedEGL.swaps;
    return display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE; // as EGL answers without a surface
}
void FakeESFunction() {}
// Stands for the EGL library's own eglGetError. Its address differs from FakeESFunction, which is
// how a test can tell whose entry point was kept.
void FakeEGLOnlyFunction() {}

void* ScriptedOpen(const char* soname)
{
    // "libEGL.so.1" contains "EGL" but "libGLESv2.so.2" does not, so the file name alone decides
    // which tag is returned.
    const bool egl = strstr(soname, "EGL") != nullptr;
    if ((egl && s_ScriptedEGL.missingEGL) || (!egl && s_ScriptedEGL.missingGLES))
        return nullptr;
    return egl ? static_cast<void*>(&s_LibraryEGLTag) : static_cast<void*>(&s_LibraryGLESTag);
}

void* ScriptedSymbol(void* library, const char* name)
{
    // Each lookup is recorded before it is answered, so names that are not found count too.
    s_ScriptedEGL.lookedUp.push_back(name);
    if (library == &s_LibraryGLESTag)
    {
        // The ES library exports the ES names and, like some builds, eglGetError too.
        if (strncmp(name, "gl", 2) == 0 || strcmp(name, "eglGetError") == 0)
            return reinterpret_cast<void*>(&FakeESFunction);
        return nullptr;
    }
    struct Entry
    {
        const char* name;
        void* function;
    };
    static const Entry kEntries[] = {
        {"eglGetDisplay", reinterpret_cast<void*>(&FakeGetDisplay)},
        {"eglInitialize", reinterpret_cast<void*>(&FakeInitialize)},
        {"eglChooseConfig", reinterpret_cast<void*>(&FakeChooseConfig)},
        {"eglCreatePbufferSurface", reinterpret_cast<void*>(&FakeCreatePbufferSurface)},
        {"eglCreateContext", reinterpret_cast<void*>(&FakeCreateContext)},
        {"eglMakeCurrent", reinterpret_cast<void*>(&FakeMakeCurrent)},
        {"eglTerminate", reinterpret_cast<void*>(&FakeSucceeds)},
        {"eglDestroyContext", reinterpret_cast<void*>(&FakeDestroy)},
        {"eglDestroySurface", reinterpret_cast<void*>(&FakeDestroy)},
        {"eglBindAPI", reinterpret_cast<void*>(&FakeBindAPI)},
        {"eglSwapInterval", reinterpret_cast<void*>(&FakeSwapInterval)},
        {"eglSwapBuffers", reinterpret_cast<void*>(&FakeSwapBuffers)},
        {"eglGetError", reinterpret_cast<void*>(&FakeEGLOnlyFunction)},
    };
    // A name outside the table gives null, so the loader sees the EGL library as lacking it. This
    // includes the gl names, which the ES library alone answers.
    for (const Entry& entry : kEntries)
        if (strcmp(entry.name, name) == 0)
            return entry.function;
    return nullptr;
}

const GLESLibraryOpener kScriptedOpener = {&ScriptedOpen, &ScriptedSymbol};

// Installs the scripted opener with a fresh script; puts the default back and forgets the
// scripted context and libraries afterwards.
class GLESLibrariesScripted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_ScriptedEGL = ScriptedEGL();
        SetGLESLibraryOpener(&kScriptedOpener);
    }
    void TearDown() override
    {
        // The context goes first, while the EGL functions it was made with are still loaded. The
        // failed load then drops the scripted libraries, and the default opener comes back last,
        // since that load must still go through the script.
        ShutdownEGLContext();
        s_ScriptedEGL.missingGLES = true;
        LoadGLESLibraries(); // leaves nothing loaded
        SetGLESLibraryOpener(nullptr);
    }
};
}

TEST_F(GLESLibrariesScripted, AnEntryPointOfBothLibrariesIsTheESOneAndBothAreReported)
{
    ConsoleCapture log;
    ASSERT_TRUE(LoadGLESLibraries());
    // Both libraries export this name with different functions, and the ES address is the one
    // handed out. eglMakeCurrent, which the ES library lacks, comes from EGL.
    EXPECT_EQ(GetGLESProcAddress("eglGetError"), reinterpret_cast<void*>(&FakeESFunction));
    EXPECT_TRUE(log.Contains("  loaded EGL: eglGetError\n"));
    EXPECT_TRUE(log.Contains("  loaded GLES2: eglGetError\n"));
    EXPECT_EQ(GetGLESProcAddress("eglMakeCurrent"), reinterpret_cast<void*>(&FakeMakeCurrent));
    EXPECT_EQ(GetGLESEntryPointNameCount(), 282);
    // Every listed name is looked up in both libraries.
    EXPECT_EQ(int(std::count(s_ScriptedEGL.lookedUp.begin(), s_ScriptedEGL.lookedUp.end(), "glClear")), 2);
}

TEST_F(GLESLibrariesScripted, AMissingLibrarySaysWhichAndLooksNothingUp)
{
    struct Case
    {
        bool missingGLES, missingEGL;
        const char* message;
    };
    const Case cases[] = {{true, false, "Can't find libGLESv2.so.2\n"}, {false, true, "Can't find libEGL.so.1\n"}};
    for (const Case& c : cases)
    {
        // A fresh script also empties the lookup record, so the check below sees this case alone.
        s_ScriptedEGL = ScriptedEGL();
        s_ScriptedEGL.missingGLES = c.missingGLES;
        s_ScriptedEGL.missingEGL = c.missingEGL;
        ConsoleCapture log;
        EXPECT_FALSE(LoadGLESLibraries()) << c.message;
        // The whole log is compared, so a failed load may print nothing beyond this one line.
        EXPECT_EQ(log.Text(), c.message);
        EXPECT_TRUE(s_ScriptedEGL.lookedUp.empty());
        EXPECT_FALSE(AreGLESLibrariesLoaded());
        EXPECT_EQ(GetGLESProcAddress("glClear"), nullptr);
    }
}

TEST_F(GLESLibrariesScripted, TheContextFallsBackWhenNoConfigurationIsNativeRenderable)
{
    ASSERT_TRUE(LoadGLESLibraries());
    ConsoleCapture log;
    ASSERT_TRUE(InitializeEGLContext(2));
    EXPECT_TRUE(IsEGLContextValid());
    // The first choice asks for EGL_NATIVE_RENDERABLE and is refused by the default script; the
    // second leaves it out and succeeds.
    EXPECT_EQ(s_ScriptedEGL.chooseCalls, 2);
    EXPECT_TRUE(log.Contains("native-renderable"));
    // Level 2 asks for an ES 2.0 configuration but still makes a client-version-3 context.
    EXPECT_EQ(s_ScriptedEGL.renderableTypes, (std::vector<EGLint>{EGL_OPENGL_ES2_BIT, EGL_OPENGL_ES2_BIT}));
    EXPECT_EQ(s_ScriptedEGL.contextVersions, std::vector<EGLint>{3});

    s_ScriptedEGL.refuseNativeRenderable = false;
    s_ScriptedEGL.renderableTypes.clear();
    // The log still holds the first context's fallback message, which would make the last check
    // fail.
    log.Clear();
    ASSERT_TRUE(InitializeEGLContext(3));
    EXPECT_EQ(s_ScriptedEGL.renderableTypes, std::vector<EGLint>{EGL_OPENGL_ES3_BIT_KHR});
    EXPECT_FALSE(log.Contains("native-renderable"));
}

TEST_F(GLESLibrariesScripted, TheSurfaceTakesTheQualityLevelsSamplesOrNoneWhenTheDriverLacksThem)
{
    ASSERT_TRUE(LoadGLESLibraries());
    // The setting outlives the test, so it is put back at the end for the tests that follow.
    const int previous = GetPresentAntiAliasing();
    struct Case
    {
        const char* what;
        int antiAliasing;
        EGLint maxSamples;
        std::vector<EGLint> asked; // the native-renderable choice, then the choices without it
        bool fallbackMessage;
    };
    // The script refuses native-renderable configurations, so each case asks at least twice. In
    // the last row, 8 samples are refused with the attribute and again without it, as the driver
    // stops at 4; a third choice with 0 succeeds and prints the message. A quality level of 1 is
    // passed on as 0.
    const Case cases[] = {
        {"no antialiasing", 0, 16, {0, 0}, false},
        {"one sample is none", 1, 16, {0, 0}, false},
        {"four samples", 4, 16, {4, 4}, false},
        {"eight samples on a driver with four", 8, 4, {8, 8, 0}, true},
    };
    for (const Case& c : cases)
    {
        // Set before the context is made, because the sample count is read while the configuration
        // is chosen.
        SetPresentAntiAliasing(c.antiAliasing);
        s_ScriptedEGL.samplesAsked.clear();
        s_ScriptedEGL.maxSamples = c.maxSamples;
        ConsoleCapture console;
        EXPECT_TRUE(InitializeEGLContext(3)) << c.what;
        EXPECT_EQ(s_ScriptedEGL.samplesAsked, c.asked) << c.what;
        EXPECT_EQ(console.Contains("no EGL configuration has 8 samples; choosing one without"), c.fallbackMessage)
            << c.what;
        ShutdownEGLContext();
    }
    s_ScriptedEGL.maxSamples = 16;
    SetPresentAntiAliasing(previous);
}

TEST_F(GLESLibrariesScripted, EachEGLFailureIsReportedAndKeepsTheHandlesMadeBeforeIt)
{
    struct Case
    {
        const char* failingCall;
        const char* message;
        bool handlesComplete; // every handle was made before the failure
    };
    // The rows follow the order in which the calls are made. When eglMakeCurrent fails, the
    // display, configuration, surface and context already exist, so the context still reads as
    // valid although InitializeEGLContext returned false.
    const Case cases[] = {
        {"eglGetDisplay", "GLES30: eglGetDisplay failed\n", false},
        {"eglInitialize", "GLES30: eglInitialize failed\n", false},
        {"eglChooseConfig", "GLES30: eglChooseConfig failed\n", false},
        {"no configuration", "GLES30: no EGL configuration renders OpenGL ES 3.0\n", false},
        {"eglCreatePbufferSurface", "GLES30: eglCreateWindowSurface failed\n", false},
        {"eglCreateContext", "GLES30: eglCreateContext failed\n", false},
        {"eglMakeCurrent", "GLES30: eglMakeCurrent failed\n", true},
    };
    ASSERT_TRUE(LoadGLESLibraries());
    for (const Case& c : cases)
    {
        // There is no shutdown between the cases: each attempt starts again from the display, and
        // validity reflects that attempt. The fixture tears down what the last one leaves.
        s_ScriptedEGL.failingCall = c.failingCall;
        ConsoleCapture log;
        EXPECT_FALSE(InitializeEGLContext(3)) << c.failingCall;
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(IsEGLContextValid(), c.handlesComplete) << c.failingCall;
    }
}

// From the display's opening on, the player reads as quitting, so that window messages neither
// pause it nor run a frame while the driver brings the context up; afterwards the flag is as it
// was, whether the context came up or not.
TEST_F(GLESLibrariesScripted, ThePlayerReadsAsQuittingWhileThePbufferContextIsMadeAndAsBeforeAfterwards)
{
    struct Case
    {
        const char* what;
        const char* failingCall;
        bool quittingBefore;
    };
    const Case cases[] = {
        {"made", "", false},
        {"made while already quitting", "", true},
        {"eglInitialize failing", "eglInitialize", false},
        {"eglMakeCurrent failing", "eglMakeCurrent", false},
    };
    ASSERT_TRUE(LoadGLESLibraries());
    for (const Case& c : cases)
    {
        s_ScriptedEGL.failingCall = c.failingCall;
        s_ScriptedEGL.quittingAtInitialize.clear();
        // The exchange returns the flag's old value, which is put back after the checks so that
        // one case does not affect the next.
        const bool earlier = ExchangePlayerQuitDone(c.quittingBefore);
        ConsoleCapture log;
        // A row that names no failing call expects success; the other rows expect failure.
        EXPECT_EQ(InitializeEGLContext(3), c.failingCall[0] == 0) << c.what;
        // One entry, and it is true: eglInitialize ran once, with the flag already raised, even
        // where the player was not quitting before.
        EXPECT_EQ(s_ScriptedEGL.quittingAtInitialize, std::vector<bool>{true}) << c.what;
        EXPECT_EQ(IsPlayerQuitDone(), c.quittingBefore) << c.what;
        ExchangePlayerQuitDone(earlier);
        ShutdownEGLContext();
    }
}

TEST_F(GLESLibrariesScripted, TheContextCallsWithoutAContext)
{
    ConsoleCapture log;
    // The fixture installs the opener but loads nothing, so this fails before any EGL call.
    EXPECT_FALSE(InitializeEGLContext(3)); // libraries not loaded
    EXPECT_TRUE(log.Contains("not loaded"));
    ASSERT_TRUE(LoadGLESLibraries());
    log.Clear();
    EXPECT_FALSE(MakeEGLContextCurrent());
    EXPECT_EQ(ReleaseEGLContextFromThread(), 0);
    EXPECT_FALSE(SwapEGLBuffers());
    // Starts as true to show that CheckEGLContext writes false itself and does not leave the
    // caller's value alone.
    bool recreated = true;
    EXPECT_FALSE(CheckEGLContext(recreated));
    EXPECT_FALSE(recreated);
    // Without a context these calls fail quietly, so code that polls them does not fill the log.
    EXPECT_EQ(log.Text(), "");

    ASSERT_TRUE(InitializeEGLContext(3));
    EXPECT_TRUE(MakeEGLContextCurrent());
    EXPECT_EQ(ReleaseEGLContextFromThread(), EGL_TRUE);
    ShutdownEGLContext();
    // After a shutdown all four handles are null, so a stale one cannot pass for a live context.
    const EGLContextHandles handles = GetEGLContextHandles();
    EXPECT_EQ(handles.display, nullptr);
    EXPECT_EQ(handles.context, nullptr);
    EXPECT_EQ(handles.surface, nullptr);
    EXPECT_EQ(handles.config, nullptr);
}

namespace
{
// A platform window side: answers its own handles when it has a window on a display.
struct ScriptedWindowSide
{
    bool hasDisplay = false;
    std::vector<int> levels;
    int destroyed = 0;
};
ScriptedWindowSide s_ScriptedWindow;
int s_WindowDisplay = 0, s_WindowConfig = 0, s_WindowContext = 0, s_WindowSurface = 0;

bool ScriptedWindowCreate(int level, EGLContextHandles& out)
{
    // The level is recorded before the display is checked, so a refused request is counted as
    // well.
    s_ScriptedWindow.levels.push_back(level);
    // Returning false leaves the output untouched and makes the device build its own pbuffer
    // context.
    if (!s_ScriptedWindow.hasDisplay)
        return false;
    out = {&s_WindowDisplay, &s_WindowConfig, &s_WindowContext, &s_WindowSurface};
    return true;
}
void ScriptedWindowDestroy() { ++s_ScriptedWindow.destroyed; }
const GLESWindowContextHooks kScriptedWindowHooks = {&ScriptedWindowCreate, &ScriptedWindowDestroy};
}

TEST_F(GLESLibrariesScripted, AWindowOnADisplayGivesTheContextHeadlessKeepsThePbuffer)
{
    ASSERT_TRUE(LoadGLESLibraries());
    s_ScriptedWindow = ScriptedWindowSide();
    SetGLESWindowContextHooks(&kScriptedWindowHooks);
    struct Case
    {
        const char* what;
        bool hasDisplay;
        void* surface;
        int chooseCalls; // the device's own configuration choice
    };
    // Headless, the device chooses twice because of the native-renderable fallback, and its
    // surface is the fake pbuffer. With a window, the handles come ready-made from the hook, so
    // the device makes no choice at all.
    const Case cases[] = {
        {"headless", false, &s_FakeSurface, 2},
        {"window on a display", true, &s_WindowSurface, 0},
    };
    for (const Case& c : cases)
    {
        s_ScriptedWindow.hasDisplay = c.hasDisplay;
        s_ScriptedEGL.chooseCalls = 0;
        ASSERT_TRUE(InitializeEGLContext(3)) << c.what;
        EXPECT_EQ(IsEGLContextOnWindow(), c.hasDisplay) << c.what;
        EXPECT_EQ(GetEGLContextHandles().surface, c.surface) << c.what;
        EXPECT_EQ(s_ScriptedEGL.chooseCalls, c.chooseCalls) << c.what;
        EXPECT_TRUE(IsEGLContextValid()) << c.what;
        // The destroy count runs on across the cases, so the difference is what this shutdown
        // added: 1 for the window, 0 for the pbuffer.
        const int destroyedBefore = s_ScriptedWindow.destroyed;
        ShutdownEGLContext();
        EXPECT_EQ(s_ScriptedWindow.destroyed - destroyedBefore, c.hasDisplay ? 1 : 0)
            << c.what << ": the window's context is the platform's to tear down";
        EXPECT_FALSE(IsEGLContextOnWindow());
    }
    // The window side was asked in both cases, the headless one included, and got the requested
    // level each time.
    EXPECT_EQ(s_ScriptedWindow.levels, (std::vector<int>{3, 3}));
    // The fixture does not reset the hooks, so without this line later tests would still ask the
    // scripted window.
    SetGLESWindowContextHooks(nullptr);
}

TEST_F(GLESLibrariesScripted, AWindowSurfacePresentsWithTheQualityLevelsVerticalSync)
{
    ASSERT_TRUE(LoadGLESLibraries());
    s_ScriptedWindow = ScriptedWindowSide();
    SetGLESWindowContextHooks(&kScriptedWindowHooks);
    const int previous = GetPresentVSyncCount();
    struct Case
    {
        const char* what;
        bool hasDisplay;
        std::vector<int> counts;       // the count before each swap
        std::vector<EGLint> intervals; // what reaches eglSwapInterval
    };
    // In the window row the counts 1, 1, 2, 0, 0 give the intervals 1, 2, 0: the second 1 and the
    // second 0 change nothing and are not sent. The headless row swaps twice and sends no
    // interval.
    const Case cases[] = {
        {"a window: set at the first swap and after each change", true, {1, 1, 2, 0, 0}, {1, 2, 0}},
        {"headless: a pbuffer is never shown", false, {1, 2}, {}},
    };
    for (const Case& c : cases)
    {
        s_ScriptedWindow.hasDisplay = c.hasDisplay;
        s_ScriptedEGL.swapIntervals.clear();
        s_ScriptedEGL.swaps = 0;
        ASSERT_TRUE(InitializeEGLContext(3)) << c.what;
        for (int count : c.counts)
        {
            // Set between swaps, as a change of quality level would do; the swap picks the new
            // count up without the context being made again.
            SetPresentVSyncCount(count);
            EXPECT_TRUE(SwapEGLBuffers()) << c.what;
        }
        EXPECT_EQ(s_ScriptedEGL.swapIntervals, c.intervals) << c.what;
        ShutdownEGLContext();
    }
    // The count and the hooks both outlive the test, so both are put back.
    SetPresentVSyncCount(previous);
    SetGLESWindowContextHooks(nullptr);
}
