// Device selection with the OpenGL device offered, as the player's start-up offers it.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"

TEST(GLDeviceSelectionTests, InteractiveRunsGetOpenGLAndBatchModeKeepsTheNullDevice)
{
    if (!IsWGLAvailable())
        GTEST_SKIP() << "no EGL display with desktop OpenGL here (" << GetLastWGLErrorText() << ")";
    // Both are copies, taken before the install, as the caps and creators are global and other
    // tests rely on them.
    const GfxBackEndCreators savedCreators = GetGfxBackEndCreators();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    InstallGfxDeviceOpenGL();

    struct Case
    {
        const char* run;
        // The renderer passed to SetForcedGfxRenderer; kGfxRendererNone stands for a run that
        // forces nothing.
        GfxDeviceRenderer forced;
        GfxDeviceRenderer created;
    };
    const Case cases[] = {
        {"an interactive run without switches", kGfxRendererNone, kGfxRendererOpenGL},
        {"-force-opengl", kGfxRendererOpenGL, kGfxRendererOpenGL},
        {"batch mode (the null device forced)", kGfxRendererNull, kGfxRendererNull},
        // The OpenGL ES devices are not built: selection falls back to the default order.
        {"-force-gles20", kGfxRendererOpenGLES20, kGfxRendererOpenGL},
    };
    for (const Case& c : cases)
    {
        // Clears the previous case's choice before the next is set.
        ResetGfxDeviceCommandLine();
        SetForcedGfxRenderer(c.forced);
        ASSERT_TRUE(SelectAndCreateGfxDevice()) << c.run;
        EXPECT_EQ(GetGfxDevice().GetRenderer(), c.created) << c.run;
        if (c.created == kGfxRendererOpenGL)
        {
            EXPECT_TRUE(GetGraphicsCaps().CheckGPUSupported(kGfxRendererOpenGL).empty())
                << "the software renderer runs";
            EXPECT_TRUE(GetMasterGraphicsContext().IsValid());
        }
        // Each case destroys its device, so the next starts without one, and the context must go
        // too.
        DestroyGfxDevice();
        EXPECT_FALSE(GetMasterGraphicsContext().IsValid()) << c.run << ": the device takes its context with it";
    }
    ResetGfxDeviceCommandLine();
    // The function table and the extension cache were filled for a context that no longer exists,
    // so both are emptied before the saved creators and caps return.
    SetGLFunctions(nullptr);
    ResetGLExtensionCache();
    GetGfxBackEndCreators() = savedCreators;
    GetGraphicsCaps() = savedCaps;
}
