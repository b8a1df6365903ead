// The OpenGL ES window context: the teardown and validity rules on a recording EGL table, then
// the context created, made current, presented and torn down on Mesa's software renderer, and
// the offscreen back buffer stretched into the letterbox with real pixels.
#include <gtest/gtest.h>
#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <string>
#include <vector>
#include "Platform/Windows/Screen/GLESWindowContext.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/Foundation/Platform/PlayerQuitting.h"

namespace
{
// An EGL stand-in that records each call and answers from its settings.
struct RecordingEGL
{
    // Static because the EGL entry points are plain function pointers with no object to carry
    // state. The lists outlive a test, so the fixture empties them before each one.
    static inline std::vector<std::string> calls;
    static inline std::vector<void*> handles; // the first handle argument after the display
    // The handles are made-up addresses that are compared but never dereferenced: 0x10 for the
    // display, 0x20 to 0x22 for the configurations, 0x30 for the surface and 0x40 for the context.
    static inline void* display = reinterpret_cast<void*>(0x10);
    static inline bool failSurface = false;

    static void* GetDisplay(void*)
    {
        calls.push_back("eglGetDisplay");
        return display;
    }
    static void* GetPlatformDisplay(uint32_t, void*, const intptr_t*)
    {
        calls.push_back("eglGetPlatformDisplay");
        return display;
    }
    // The fixture does not reset this setting, so a test that turns it on has to turn it off
    // again.
    static inline bool failInitialize = false;
    static inline std::vector<bool> quittingDuringInitialize; // the player's flag at each call
    static uint32_t Initialize(void*, int32_t*, int32_t*)
    {
        calls.push_back("eglInitialize");
        quittingDuringInitialize.push_back(IsPlayerQuitDone());
        return failInitialize ? 0 : 1;
    }
    // Three configurations, of 0, 4 and 8 samples (EGL's order: the fewer samples first).
    static uint32_t ChooseConfig(void*, const int32_t*, void** configs, int32_t size, int32_t* count)
    {
        calls.push_back("eglChooseConfig");
        *count = size < 3 ? size : 3;
        // The count was capped at the size passed in, so these writes stay inside the caller's
        // array. The handles 0x20, 0x21 and 0x22 encode the index, from which GetConfigAttrib
        // works out the samples.
        for (int32_t i = 0; i < *count; ++i)
            configs[i] = reinterpret_cast<void*>(uintptr_t(0x20 + i));
        return 1;
    }
    static void* CreateWindowSurface(void*, void*, uintptr_t, const int32_t*)
    {
        calls.push_back("eglCreateWindowSurface");
        // Window surfaces are refused every time, so a bring-up on this table gets a surface only
        // from the pbuffer call, which failSurface controls.
        return nullptr;
    }
    static void* CreatePbufferSurface(void*, void*, const int32_t*)
    {
        calls.push_back("eglCreatePbufferSurface");
        return failSurface ? nullptr : reinterpret_cast<void*>(0x30);
    }
    static void* CreateContext(void*, void*, void*, const int32_t*)
    {
        calls.push_back("eglCreateContext");
        return reinterpret_cast<void*>(0x40);
    }
    static uint32_t MakeCurrent(void*, void* draw, void*, void*)
    {
        calls.push_back("eglMakeCurrent");
        handles.push_back(draw);
        return 1;
    }
    static uint32_t DestroyContext(void*, void* context)
    {
        calls.push_back("eglDestroyContext");
        handles.push_back(context);
        // The call is recorded even for a null context, but answered with a failure.
        // DestroySurface does the same, so a test can see teardown calls made for handles that
        // never existed.
        return context != nullptr;
    }
    static uint32_t DestroySurface(void*, void* surface)
    {
        calls.push_back("eglDestroySurface");
        handles.push_back(surface);
        return surface != nullptr;
    }
    static uint32_t Terminate(void*)
    {
        calls.push_back("eglTerminate");
        return 1;
    }
    static uint32_t SwapBuffers(void* d, void* surface)
    {
        calls.push_back("eglSwapBuffers");
        return d != nullptr && surface != nullptr;
    }
    // This function, GetProcAddress and GetConfigAttrib record nothing, so the expected call lists
    // leave them out.
    static uint32_t BindAPI(uint32_t) { return 1; }
    static void* GetProcAddress(const char*) { return nullptr; }
    // Turns the handle back into its sample count: 0x21 gives (0x21 - 0x20) * 4 = 4. Attributes
    // other than EGL_SAMPLES read as 0.
    static uint32_t GetConfigAttrib(void*, void* config, int32_t attribute, int32_t* value)
    {
        *value = attribute == EGL_SAMPLES ? int32_t(reinterpret_cast<uintptr_t>(config) - 0x20) * 4 : 0;
        return 1;
    }

    // Filled by position, so the order must follow the fields of EGLEntryPoints. DestroyContext,
    // DestroySurface and SwapBuffers share one signature, and exchanging them would still compile.
    static constexpr EGLEntryPoints kTable = {
        GetDisplay,    GetPlatformDisplay, Initialize,     ChooseConfig,   CreateWindowSurface, CreatePbufferSurface,
        CreateContext, MakeCurrent,        DestroyContext, DestroySurface, Terminate,           SwapBuffers,
        BindAPI,       GetProcAddress,     GetConfigAttrib};
};

// Gives each test an empty recording and takes down whatever context it leaves, also when an
// assertion ends the test early. A test picks its own table: the recording one, or the real one
// through GLESLoadLibraries.
class GLESContextTest : public ScreenTest
{
protected:
    GLESContextTest()
    {
        RecordingEGL::calls.clear();
        RecordingEGL::handles.clear();
        RecordingEGL::failSurface = false;
    }
    ~GLESContextTest() override
    {
        // The context goes first, while the table it was made with is still installed. This also
        // runs before the ScreenTest destructor, so the context is gone before the base class
        // cleans up.
        GLESDestroyContext();
        SetEGLEntryPoints(nullptr);
    }
};

typedef void (*ClearColorFunction)(GLfloat, GLfloat, GLfloat, GLfloat);
typedef void (*ClearFunction)(GLbitfield);
typedef void (*ReadPixelsFunction)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
typedef void (*BindFramebufferFunction)(GLenum, GLuint);

// Holds the few GL functions the pixel checks need, looked up by name through EGL. The tests build
// it after GLESCreateWindowContext has succeeded, because the calls act on the current context.
struct GLCalls
{
    ClearColorFunction clearColor;
    ClearFunction clear;
    ReadPixelsFunction readPixels;
    BindFramebufferFunction bindFramebuffer;

    explicit GLCalls(const EGLEntryPoints& egl)
        : clearColor(reinterpret_cast<ClearColorFunction>(egl.eglGetProcAddress("glClearColor"))),
          clear(reinterpret_cast<ClearFunction>(egl.eglGetProcAddress("glClear"))),
          readPixels(reinterpret_cast<ReadPixelsFunction>(egl.eglGetProcAddress("glReadPixels"))),
          bindFramebuffer(reinterpret_cast<BindFramebufferFunction>(egl.eglGetProcAddress("glBindFramebuffer")))
    {
    }
    // Clears the whole of whichever framebuffer is bound, so the caller binds its target first.
    void Fill(float r, float g, float b) const
    {
        clearColor(r, g, b, 1.0f);
        clear(GL_COLOR_BUFFER_BIT);
    }
    // Reads one pixel of the bound framebuffer as four bytes, red first. GL counts y from the
    // bottom row, so a small y is near the lower edge.
    std::vector<uint8_t> Pixel(int x, int y) const
    {
        std::vector<uint8_t> rgba(4);
        readPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
};

// A plain function, so that it can be handed to LoadOffscreenGLFunctions as a pointer. It asks for
// the installed table on each call and keeps no copy.
void* LookUpGL(const char* name) { return GetEGLEntryPoints()->eglGetProcAddress(name); }

const std::vector<uint8_t> kBlue = {0, 0, 255, 255};
const std::vector<uint8_t> kGreen = {0, 255, 0, 255};
}

TEST_F(GLESContextTest, BeforeAnyBringUpNothingIsValidAndTheTeardownCallsNothing)
{
    SetEGLEntryPoints(&RecordingEGL::kTable);
    EXPECT_FALSE(GLESIsContextValid());
    // Starts as true so that the check below proves GLESCheckContext wrote false to it.
    bool reload = true;
    EXPECT_FALSE(GLESCheckContext(reload));
    EXPECT_FALSE(reload);
    GLESDestroyContext();
    EXPECT_TRUE(RecordingEGL::calls.empty());
    EXPECT_EQ(GLESReleaseCurrentContext(), 0u);
    EXPECT_FALSE(GLESMakeContextCurrent());
    // Swapping with no context passes the null handles and returns the refusal.
    EXPECT_EQ(GLESSwapBuffers(), 0u);
    // The swap is the sole entry, which also shows that releasing the context and making it
    // current, just above, reached no recorded EGL function.
    EXPECT_EQ(RecordingEGL::calls, std::vector<std::string>{"eglSwapBuffers"});
}

TEST_F(GLESContextTest, WithoutAMainWindowTheBringUpStopsAtOnce)
{
    SetEGLEntryPoints(&RecordingEGL::kTable);
    SetGfxDevice(CreateNullGfxDevice());
    // The screen manager is made directly, without StartScreen, so there is no main window for the
    // context to attach to.
    CreateScreenManager();
    ConsoleCapture console;
    EXPECT_FALSE(GLESCreateWindowContext(3));
    EXPECT_TRUE(console.Contains("gles20: Can't initialize because HWND not set up"));
    EXPECT_TRUE(RecordingEGL::calls.empty());
}

TEST_F(GLESContextTest, APartialBringUpIsInvalidAndItsTeardownStillTerminatesTheDisplay)
{
    SetEGLEntryPoints(&RecordingEGL::kTable);
    StartScreen(64, 48);
    RecordingEGL::failSurface = true;
    ConsoleCapture console;
    EXPECT_FALSE(GLESCreateWindowContext(2));
    EXPECT_TRUE(console.Contains("GLES30: eglCreateWindowSurface failed"));
    // The display and configuration are obtained before the surface and stay set after the
    // failure. The teardown relies on this to know that there is a display to terminate.
    EXPECT_NE(gEGLDisplay, nullptr);
    EXPECT_NE(gEGLConfig, nullptr);
    bool reload = true;
    EXPECT_FALSE(GLESCheckContext(reload));
    EXPECT_FALSE(reload);

    // Drops the calls of the bring-up, so that the lists below hold the teardown alone.
    RecordingEGL::calls.clear();
    RecordingEGL::handles.clear();
    GLESDestroyContext();
    const std::vector<std::string> expected = {"eglMakeCurrent", "eglDestroyContext", "eglDestroySurface",
                                               "eglTerminate"};
    EXPECT_EQ(RecordingEGL::calls, expected);
    // One null each from eglMakeCurrent, which unbinds, from eglDestroyContext and from
    // eglDestroySurface. The bring-up failed before it had a surface or context, yet the teardown
    // goes through the full sequence.
    EXPECT_EQ(RecordingEGL::handles, (std::vector<void*>{nullptr, nullptr, nullptr}));
    EXPECT_EQ(gEGLDisplay, nullptr);
    EXPECT_EQ(gEGLConfig, nullptr);
    RecordingEGL::calls.clear();
    GLESDestroyContext(); // a second teardown calls nothing
    EXPECT_TRUE(RecordingEGL::calls.empty());
}

TEST_F(GLESContextTest, ThePlayerReadsAsQuittingWhileTheContextIsMadeAndAsBeforeAfterwards)
{
    SetEGLEntryPoints(&RecordingEGL::kTable);
    StartScreen(64, 48);
    struct Case
    {
        const char* what;
        bool failInitialize;
        bool failSurface;
        bool quittingBefore;
    };
    const Case cases[] = {
        {"made", false, false, false},
        {"eglInitialize failed", true, false, false},
        {"the surface failed", false, true, false},
        {"made while already quitting", false, false, true},
    };
    for (const Case& c : cases)
    {
        RecordingEGL::failInitialize = c.failInitialize;
        RecordingEGL::failSurface = c.failSurface;
        RecordingEGL::quittingDuringInitialize.clear();
        // The exchange returns the flag's previous value, which is put back at the end of the pass
        // so that no case affects the next.
        const bool earlier = ExchangePlayerQuitDone(c.quittingBefore);
        ConsoleCapture console;
        GLESCreateWindowContext(3);
        // A list of exactly one true checks two things: eglInitialize ran once, and the flag was
        // already raised when it did.
        EXPECT_EQ(RecordingEGL::quittingDuringInitialize, std::vector<bool>{true}) << c.what;
        // The flag must return to its value from before the call, not simply to false. The last
        // case starts with it raised and expects it to stay so, and the two failing cases cover
        // the early exits.
        EXPECT_EQ(IsPlayerQuitDone(), c.quittingBefore) << c.what;
        ExchangePlayerQuitDone(earlier);
        GLESDestroyContext();
    }
    // Needed because the fixture resets failSurface but not this setting, which would make later
    // bring-ups on the recording table fail.
    RecordingEGL::failInitialize = false;
}

TEST_F(GLESContextTest, OnMesaTheContextIsCreatedPresentedAndTornDown)
{
    if (!GLESLoadLibraries())
        GTEST_SKIP() << "libEGL is not installed (Debian libegl1 and libegl-mesa0)";
    StartScreen(64, 48);
    ASSERT_TRUE(GLESCreateWindowContext(3));
    EXPECT_TRUE(GLESIsContextValid());
    const GLCalls gl(*GetEGLEntryPoints());
    gl.Fill(0, 0, 1);
    // Read before the swap, since EGL need not keep the back buffer's content after one.
    EXPECT_EQ(gl.Pixel(10, 10), kBlue);
    EXPECT_NE(GLESSwapBuffers(), 0u);
    EXPECT_NE(GLESReleaseCurrentContext(), 0u);
    // Releasing only detaches the context from the thread; it still exists and can be made current
    // again without a new bring-up.
    EXPECT_TRUE(GLESMakeContextCurrent());
    GLESDestroyContext();
    EXPECT_FALSE(GLESIsContextValid());
    EXPECT_EQ(gEGLSurface, nullptr);
    EXPECT_EQ(gEGLContext, nullptr);
}

// The window takes the quality level's anti-aliasing: its default framebuffer has that many
// samples, or none.
TEST_F(GLESContextTest, TheWindowHasTheQualityLevelsSamples)
{
    if (!GLESLoadLibraries())
        GTEST_SKIP() << "libEGL is not installed (Debian libegl1 and libegl-mesa0)";
    // The anti-aliasing level is shared by the whole process, so it is saved here and put back
    // after the loop.
    const int previous = GetPresentAntiAliasing();
    StartScreen(64, 48);
    for (const int samples : {0, 4})
    {
        // Set before the context is made, because the sample count is settled when the
        // configuration is chosen. A new count therefore needs a new context, and each pass tears
        // its own down.
        SetPresentAntiAliasing(samples);
        ASSERT_TRUE(GLESCreateWindowContext(3)) << samples;
        // Starts at -1 so that a query that writes nothing cannot pass for 0 samples.
        GLint windowSamples = -1;
        reinterpret_cast<void (*)(GLenum, GLint*)>(LookUpGL("glGetIntegerv"))(GL_SAMPLES, &windowSamples);
        EXPECT_EQ(windowSamples, samples);
        GLESDestroyContext();
    }
    SetPresentAntiAliasing(previous);
}

// EGL answers configurations with at least the samples asked; the window takes the one nearest
// the quality level's count, the fewer samples on a tie, as the OpenGL window's pixel format does.
TEST_F(GLESContextTest, TheWindowTakesTheConfigurationOfTheNearestSampleCount)
{
    SetEGLEntryPoints(&RecordingEGL::kTable);
    StartScreen(64, 48);
    const int previous = GetPresentAntiAliasing();
    struct SampleCase
    {
        int wanted, chosen;
    };
    // 2 lies as near to 0 as to 4 and takes 0, and 6 lies between 4 and 8 and takes 4. 3 is nearer
    // to 4, and 16 is beyond the largest and takes 8.
    const SampleCase cases[] = {{0, 0}, {2, 0}, {3, 4}, {4, 4}, {6, 4}, {8, 8}, {16, 8}};
    for (const SampleCase& c : cases)
    {
        SetPresentAntiAliasing(c.wanted);
        RecordingEGL::failSurface = true; // the bring-up stops once the configuration is chosen
        ConsoleCapture console;
        EXPECT_FALSE(GLESCreateWindowContext(3));
        // Configurations are four samples apart, so 8 samples means handle 0x20 + 8 / 4 = 0x22.
        // The handle can be checked although the bring-up failed, because the choice stays in
        // gEGLConfig until the teardown.
        EXPECT_EQ(gEGLConfig, reinterpret_cast<void*>(uintptr_t(0x20 + c.chosen / 4))) << c.wanted;
        // Compares presence with expectation, so a needless message fails too. Requests for 2, 3,
        // 6 and 16 samples must be reported, while 0, 4 and 8 are met exactly and must not be.
        EXPECT_EQ(console.Contains("GLES30: no EGL configuration has " + std::to_string(c.wanted) +
                                   " samples; choosing one with " + std::to_string(c.chosen)),
                  c.wanted > 1 && c.wanted != c.chosen)
            << c.wanted;
        GLESDestroyContext();
    }
    SetPresentAntiAliasing(previous);
}

TEST_F(GLESContextTest, TheOffscreenBufferIsStretchedIntoTheLetterboxAndTheBarsKeepTheClearColour)
{
    if (!GLESLoadLibraries())
        GTEST_SKIP() << "libEGL is not installed (Debian libegl1 and libegl-mesa0)";
    // A 192 x 120 monitor and a 128 x 72 game: ratio 0.9, image 192 x 108 at y 6.
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 192, 120)}, {{128, 72, 60, 32}, {192, 120, 60, 32}});
    WindowsScreenManager& screen = StartScreen(100, 100);
    screen.SetResolutionImmediate(128, 72, true, 0);
    ASSERT_TRUE(GLESCreateWindowContext(3)); // the surface takes the window's 192 x 120
    // Loaded once the context exists, and needed before Create, which makes the framebuffer with
    // these functions.
    ASSERT_TRUE(LoadOffscreenGLFunctions(LookUpGL));
    screen.GetSetup().offscreen.Create(128, 72, false);
    // A framebuffer other than 0 means that the game now draws into the offscreen buffer and not
    // straight into the window.
    ASSERT_NE(GetScreenFramebuffer(), 0u);

    const GLCalls gl(*GetEGLEntryPoints());
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Fill(0, 0, 1); // the window: blue
    gl.bindFramebuffer(GL_FRAMEBUFFER, GetScreenFramebuffer());
    gl.Fill(0, 1, 0); // the game: green
    screen.PresentOffscreen();
    // Pixel reads the bound framebuffer, so the window is bound again whatever the present left
    // bound.
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(gl.Pixel(96, 2), kBlue);   // the bar below the image
    EXPECT_EQ(gl.Pixel(96, 117), kBlue); // the bar above it
    EXPECT_EQ(gl.Pixel(96, 60), kGreen);
    // The opposite corners of the image: it covers rows 6 to 6 + 108 - 1 = 113 and the full width,
    // 0 to 191. An image off by one row or column would show blue at one of them.
    EXPECT_EQ(gl.Pixel(0, 6), kGreen);
    EXPECT_EQ(gl.Pixel(191, 113), kGreen);

    // Windowed, the buffer stays allocated but idle, and the present blits nothing.
    screen.SetResolutionImmediate(128, 72, false, 0);
    EXPECT_FALSE(screen.GetSetup().offscreen.active);
    EXPECT_NE(screen.GetSetup().offscreen.framebuffer, 0u);
    EXPECT_EQ(GetScreenFramebuffer(), 0u);
    // Red is new to this test, and the idle buffer still holds green, so a present that blitted it
    // would show at once in the middle of the window.
    gl.Fill(1, 0, 0);
    screen.PresentOffscreen();
    EXPECT_EQ(gl.Pixel(96, 60), (std::vector<uint8_t>{255, 0, 0, 255}));
    // The buffer is freed while its GL functions are still loaded and the context still exists;
    // the fixture destroys the context afterwards.
    screen.GetSetup().offscreen.Destroy();
    LoadOffscreenGLFunctions(nullptr);
}

// A scaled full screen keeps the quality level's anti-aliasing: the game draws into a buffer of
// that many samples, and the present resolves it before the stretch (a multisampled image cannot
// be scaled by the blit that resolves it, so an unresolved present leaves the window untouched).
TEST_F(GLESContextTest, AMultisampledOffscreenBufferIsResolvedBeforeItIsStretched)
{
    if (!GLESLoadLibraries())
        GTEST_SKIP() << "libEGL is not installed (Debian libegl1 and libegl-mesa0)";
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 192, 120)}, {{128, 72, 60, 32}, {192, 120, 60, 32}});
    WindowsScreenManager& screen = StartScreen(100, 100);
    screen.SetResolutionImmediate(128, 72, true, 0);
    ASSERT_TRUE(GLESCreateWindowContext(3));
    ASSERT_TRUE(LoadOffscreenGLFunctions(LookUpGL));
    const GLCalls gl(*GetEGLEntryPoints());
    auto getInteger = reinterpret_cast<void (*)(GLenum, GLint*)>(LookUpGL("glGetIntegerv"));
    // A request for 1 sample means an ordinary buffer, for which GL reports 0 samples, so the
    // requested and the reported count differ in the first case.
    const struct
    {
        int requested;
        GLint framebufferSamples; // GL_SAMPLES of the buffer the game draws into
    } cases[] = {{1, 0}, {4, 4}};
    for (const auto& c : cases)
    {
        ScreenOffscreenBuffer& offscreen = screen.GetSetup().offscreen;
        // Create is called again on the same buffer without a Destroy between, so the second pass
        // also covers replacing a 1-sample buffer by a 4-sample one.
        offscreen.Create(128, 72, false, c.requested);
        EXPECT_EQ(offscreen.samples, c.requested) << c.requested;
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Fill(0, 0, 1);
        gl.bindFramebuffer(GL_FRAMEBUFFER, GetScreenFramebuffer());
        GLint samples = -1;
        getInteger(GL_SAMPLES, &samples);
        EXPECT_EQ(samples, c.framebufferSamples) << c.requested;
        gl.Fill(0, 1, 0);
        screen.PresentOffscreen();
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        // Green in the middle proves that the resolve and the stretch both took place, as the
        // window was blue before the present. The blue bar shows that the image kept to its
        // letterbox.
        EXPECT_EQ(gl.Pixel(96, 60), kGreen) << c.requested;
        EXPECT_EQ(gl.Pixel(96, 2), kBlue) << c.requested;
    }
    screen.GetSetup().offscreen.Destroy();
    LoadOffscreenGLFunctions(nullptr);
}
