// Device selection with the OpenGL ES device offered, as the player's start-up offers it.
#include <gtest/gtest.h>
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceOpenGLES.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// Stands in for opening a library: each open gives null, so a loader that goes through this opener
// finds none.
void* OpenNothing(const char*) { return nullptr; }
void* FindNothing(void*, const char*) { return nullptr; }
const GLESLibraryOpener kNoLibrariesOpener = {&OpenNothing, &FindNothing};

// Puts back the creators, the caps and the command line it found.
struct SelectionStateGuard
{
    // Both members are copies taken when the guard is constructed, so a test must declare its
    // guard before it changes anything.
    GfxBackEndCreators creators = GetGfxBackEndCreators();
    GraphicsCaps caps = GetGraphicsCaps();
    // Runs on every way out of a test, including the early return inside GTEST_SKIP and a failed
    // ASSERT.
    ~SelectionStateGuard()
    {
        const char* program[] = {"player"};
        SetupArgv(1, program);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        ResetGfxDeviceCommandLine();
        // Takes the test's opener out again, so later tests do not load through
        // kNoLibrariesOpener.
        SetGLESLibraryOpener(nullptr);
        GetGfxBackEndCreators() = creators;
        GetGraphicsCaps() = caps;
    }
};
}

TEST(GLESDeviceSelection, TheESSwitchesCreateTheirLevel)
{
    SelectionStateGuard guard;
    // Emptied first so that only the ES creators are offered; a fallback to another back-end could
    // otherwise let selection succeed.
    GetGfxBackEndCreators() = GfxBackEndCreators();
    InstallGfxDeviceOpenGLES();
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES30})
    {
        // Drops the choice forced by the previous pass before the next one is forced.
        ResetGfxDeviceCommandLine();
        SetForcedGfxRenderer(renderer);
        // Has to exist before selection, because the message checked below is printed while the
        // device is created.
        ConsoleCapture console;
        if (!SelectAndCreateGfxDevice())
            GTEST_SKIP() << "no OpenGL ES context here: " << console.Text();
        EXPECT_EQ(GetGfxDevice().GetRenderer(), renderer);
        EXPECT_TRUE(console.Contains(renderer == kGfxRendererOpenGLES20 ? "Creating OpenGLES2.0 graphics device\n"
                                                                        : "Creating OpenGL ES 3.0 graphics device\n"));
        EXPECT_TRUE(GetGraphicsCaps().hasRenderToTexture);
        // The next pass creates its own device, so this one has to go first.
        DestroyGfxDevice();
    }
}

TEST(GLESDeviceSelection, WithoutTheLibrariesTheDeviceSaysWhyAndSelectionFallsBack)
{
    SelectionStateGuard guard;
    GetGfxBackEndCreators() = GfxBackEndCreators();
    InstallGfxDeviceOpenGLES();
    // Set before the load on the next line, which has to go through this opener to come back
    // empty.
    SetGLESLibraryOpener(&kNoLibrariesOpener);
    LoadGLESLibraries(); // forgets libraries an earlier test loaded
    ResetGfxDeviceCommandLine();
    SetForcedGfxRenderer(kGfxRendererOpenGLES30);
    ConsoleCapture console;
    // No other back-end is offered here, so nothing starts.
    EXPECT_FALSE(SelectAndCreateGfxDevice());
    EXPECT_TRUE(console.Contains("Can't find libGLESv2.so.2"));
    EXPECT_TRUE(console.Contains("OpenGL ES cannot start"));
    EXPECT_FALSE(IsGfxDevice());
}

TEST(GLESDeviceSelection, TheRenderThreadHandsTheContextBackWhenItEnds)
{
    SelectionStateGuard guard;
    // Unlike the tests above, this clears one creator and leaves the others as they were.
    GetGfxBackEndCreators().createOpenGLES = nullptr;
    InstallGfxDeviceOpenGLES();
    const char* arguments[] = {"player", "-force-gles30", "-force-gfx-mt"};
    SetupArgv(3, arguments);
    ResetGfxDeviceCommandLine();
    // Parsing comes after the reset, which would otherwise discard the renderer and threading mode
    // just read from the arguments.
    ParseGfxDeviceCommandLine();
    ConsoleCapture console;
    if (!SelectAndCreateGfxDevice())
        GTEST_SKIP() << "no OpenGL ES context here: " << console.Text();
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
    // Gives the device some work before it is destroyed, so the shutdown follows real use.
    GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GetGfxDevice().FinishRendering();
    // The device comes back to this thread when the render thread stops: its context with it.
    DestroyGfxDevice();
    // The capture is still open after DestroyGfxDevice, so a failure to move the context during
    // shutdown shows up here.
    EXPECT_FALSE(console.Contains("eglMakeCurrent failed")) << console.Text();
}
