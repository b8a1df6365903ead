// The machine's description, layer names, the absent profiler, crash reports, the cursor and the
// displays, through their bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "External/Win32/Cursor.h"
#include "External/Win32/Display.h"
#include "Platform/Windows/Screen/Cursors.h"
#include "Platform/Windows/Services/SystemInfo.h"
#include "Platform/Windows/Startup/PlayerGraphicsServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
// Puts the managed class in front of the method name, so "Machine" runs
// "KavriBindingTests.SystemServicesTests::Machine". The temporary string lives until the full
// expression ends, which keeps c_str() valid for the whole call.
std::string RunSystemServicesTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.SystemServicesTests::") + method).c_str());
}

// The capability record with values no default has, restored afterwards.
class ScopedTestGraphicsCaps
{
public:
    // The copy into m_Saved is taken before the body overwrites the shared record in place. Fields
    // not assigned below keep the values they had.
    ScopedTestGraphicsCaps() : m_Saved(GetGraphicsCaps())
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.rendererString = "Test Renderer";
        caps.vendorString = "Test Vendor";
        caps.fixedVersionString = "Test 4.5 [4.5.0]";
        // Scripts print both IDs in decimal: 0x1234 appears as 4660 and 0x10de as 4318 in the
        // expected strings.
        caps.rendererID = 0x1234;
        caps.vendorID = 0x10de;
        caps.videoMemoryMB = 511.9f; // truncated toward zero
        caps.shaderCaps = 30;
        caps.maxTextureSize = 4096;
        caps.npot = 1;
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.maxMRTs = 4;
        caps.imageEffectsLevel = 1;
        caps.has3DTexture = true;
        caps.hasComputeShader = false;
        caps.hasInstancing = true;
        caps.hasStencil = true;
        caps.sparseTextures = 2;
        caps.supportsTextureFormat[4] = true;       // RGBA32
        caps.supportsRenderTextureFormat[0] = true; // ARGB32
    }
    // Assigns the whole record back, so a field that a test changes later, such as
    // hasRenderToTexture, is undone too, and a failed expectation does not leak the test values
    // into other tests.
    ~ScopedTestGraphicsCaps() { GetGraphicsCaps() = m_Saved; }
    // A copy would write its saved record back a second time when it ended.
    ScopedTestGraphicsCaps(const ScopedTestGraphicsCaps&) = delete;
    ScopedTestGraphicsCaps& operator=(const ScopedTestGraphicsCaps&) = delete;

private:
    GraphicsCaps m_Saved;
};

// A tag manager with the built-in layers, as a loaded game has one.
class ScopedTagManager
{
public:
    // The previous manager is read in the initialiser list, before the body replaces it in the
    // context; read afterwards, it would be m_Tags itself.
    ScopedTagManager()
        : m_Tags(static_cast<TagManager*>(Object::Produce(ClassID(TagManager)))),
          m_Previous(GetManagerPtrFromContext(ManagerContext::kTagManager))
    {
        m_Tags->RegisterDefaultTagsAndLayers();
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Tags);
    }
    ~ScopedTagManager()
    {
        // The context gets its previous manager back before this one is destroyed, so it never
        // points to a destroyed object.
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Previous);
        DestroySingleObject(m_Tags);
    }
    ScopedTagManager(const ScopedTagManager&) = delete;
    ScopedTagManager& operator=(const ScopedTagManager&) = delete;

private:
    TagManager* m_Tags;
    // Not owned: it is only put back into the context, never destroyed here.
    Object* m_Previous;
};
} // namespace

TEST(SystemServicesBindings, TheMachineIsDescribedByThePlatformsAnswers)
{
    // The expected text is built from the native functions themselves, so the test holds on
    // whatever machine runs it. It shows that the bindings pass the answers on unchanged, not that
    // the answers are right; only the "Desktop" and the four False values are fixed.
    const std::string expected =
        std::to_string(systeminfo::GetProcessorCount()) + "|" + std::to_string(systeminfo::GetPhysicalMemoryMB()) +
        "|" + GetOperatingSystem().c_str() + "|" + GetProcessorType().c_str() + "|" + GetDeviceName().c_str() + "|" +
        GetDeviceModel().c_str() + "|" + GetDeviceUniqueIdentifier().c_str() + "|Desktop|FalseFalseFalseFalse";
    EXPECT_EQ(expected, RunSystemServicesTest("Machine"));
}

TEST(SystemServicesBindings, GraphicsAnswersComeFromTheCapabilityRecord)
{
    ScopedTestGraphicsCaps caps;
    EXPECT_EQ("Test Renderer|Test Vendor|Test 4.5 [4.5.0]|4660 4318 511 30 4096 Restricted|"
              "False True True True True True False True True True 4",
              RunSystemServicesTest("Graphics"));
    // Without render textures, everything that needs them is off; the rest stays.
    GetGraphicsCaps().hasRenderToTexture = false;
    // Compared with the first run, the second to fifth answers turn from True to False and the
    // closing 4 becomes 0, while the strings, IDs and sizes are the same.
    EXPECT_EQ("Test Renderer|Test Vendor|Test 4.5 [4.5.0]|4660 4318 511 30 4096 Restricted|"
              "False False False False False True False True True True 0",
              RunSystemServicesTest("Graphics"));
}

TEST(SystemServicesBindings, FormatQueriesRefuseWhatIsNotAFormat)
{
    // The record marks texture format 4 and render texture format 0 as supported, so the answers
    // do not depend on the graphics device of the test machine.
    ScopedTestGraphicsCaps caps;
    const std::string textureFormat =
        "ArgumentException: Failed SupportsTextureFormat; format is not a valid TextureFormat";
    const std::string renderFormat =
        "ArgumentException: Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat";
    // Three texture format values raise and a fourth does not; then two render texture format
    // values raise and a third does not. The script returns the exceptions as text, so one run
    // covers them all.
    EXPECT_EQ("True True|" + textureFormat + "|" + textureFormat + "|" + textureFormat + "|no exception|" +
                  renderFormat + "|" + renderFormat + "|no exception",
              RunSystemServicesTest("Formats"));
}

TEST(SystemServicesBindings, LayerNamesAndMasks)
{
    ScopedTagManager tags;
    KavriTestSupport::LogCapture log;
    // 33 is 1 + 32, the bits of layers 0 and 5.
    EXPECT_EQ("Default|UI||||5 4 -1 33 12", RunSystemServicesTest("Layers"));
    // Three names come back empty but only two errors are logged, and nothing is thrown: a bad
    // index costs a log line, not an exception.
    EXPECT_EQ(2, log.Count("Layer index out of bounds")) << log.Text();
}

TEST(SystemServicesBindings, TheProfilerIsAbsentAndNoCrashReportIsKept)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("False False False True 0 0 0 0 True True True|0 True|"
              "KavriException: This method only works with internal development builds.",
              RunSystemServicesTest("ProfilerAndReports"));
    // The unsupported profiler is reported through the log only; the one exception in the result
    // is about internal development builds.
    EXPECT_EQ(3, log.Count("Profiler is not supported in this build")) << log.Text();
}

// The player settings' default cursor texture (16 x 16, hotspot (4, 8)) becomes a system cursor
// of the system's cursor size with the hotspot scaled to it; without a texture the default is the
// system arrow.
TEST(SystemServicesBindings, TheSettingsDefaultCursorTextureIsTheDefaultCursor)
{
    PlayerSettings* settings = static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings)));
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    // No pixels are written, since the test checks the cursor's handle, hotspot and count but not
    // its image.
    texture->InitTexture(16, 16, kTexFormatRGBA32, 0);
    settings->defaultCursor = texture;
    settings->cursorHotspot = Vector2f(4.0f, 8.0f);
    // Later counts are compared with this one, so cursors that are already alive do not disturb
    // the test.
    const int liveBefore = GetLiveCursorCount();
    ApplyDefaultCursorFromSettings(*settings);
    const HCURSOR cursor = GetCurrentCursor().handle;
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(cursor, LoadArrowCursor());
    EXPECT_EQ(GetLiveCursorCount(), liveBefore + 1);
    int x = 0, y = 0;
    ASSERT_TRUE(GetCursorHotspot(cursor, x, y));
    // The expected hotspot follows the system's cursor size: at 32 x 32 the scale is 32 / 16 = 2,
    // which moves (4, 8) to (8, 16). Fractions are cut off by the conversion to int.
    EXPECT_EQ(x, int(float(GetSystemMetrics(SM_CXCURSOR)) / 16.0f * 4.0f));
    EXPECT_EQ(y, int(float(GetSystemMetrics(SM_CYCURSOR)) / 16.0f * 8.0f));

    // An empty PPtr stands for "no texture". Applying the settings again must both select the
    // arrow and release the cursor made above, which brings the count back to liveBefore.
    settings->defaultCursor = PPtr<Texture2D>();
    ApplyDefaultCursorFromSettings(*settings);
    EXPECT_EQ(GetCurrentCursor().handle, LoadArrowCursor());
    EXPECT_EQ(GetLiveCursorCount(), liveBefore) << "the replaced default's system cursor is destroyed";
    DestroyCursors();
    DestroySingleObject(texture);
    DestroySingleObject(settings);
}

TEST(SystemServicesBindings, CursorsAndDisplaysNeverThrow)
{
    EXPECT_EQ("True None", RunSystemServicesTest("Cursors"));
    // The test process enumerates no displays: the extents stay as the script left them.
    EXPECT_EQ("1 True 0x0 0x0 -50 -50 0", RunSystemServicesTest("Displays"));
}
