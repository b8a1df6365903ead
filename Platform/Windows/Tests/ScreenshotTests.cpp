// Screenshots of the null device and of a device that draws a pattern, read back with libpng;
// the GUI repainted into every tile of a super-sized one with the tile's shift.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Windows/Screen/Screenshot.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIRepaintOffset.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Player/ScreenManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// The screen's size as the screen manager reports it; 64 x 48 unless a test says otherwise.
class ScreenshotPlatform : public PlatformServices
{
public:
    ScreenManager* CreateScreenManager() override
    {
        ScreenManager* screen = new ScreenManager;
        screen->SetSizeFromFloats(64.0f, 48.0f);
        return screen;
    }
};

// Red = x, green = y, blue = which read-back of the capture this is (with super-size: the tile,
// 16 x row + column, tiles read row by row); rows from the bottom.
class PatternDevice : public NullGfxDevice
{
public:
    // Makes the read-back report failure. The pixels are still written, so the return value alone
    // tells the caller.
    bool failReadBack = false;
    int superSize = 1;
    int readBacks = 0;
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba) override
    {
        // The modulo restarts the numbering with each capture: at superSize 2 the fifth read-back
        // is tile 0 again. It holds only while superSize equals the factor the capture really
        // uses.
        const int tile = readBacks++ % (superSize * superSize);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows are packed without padding, four bytes a pixel, the bottom row first.
                uint8_t* pixel = rgba + 4 * (y * width + x);
                pixel[0] = static_cast<uint8_t>(x);
                pixel[1] = static_cast<uint8_t>(y);
                // Row in the upper four bits, column in the lower four. At superSize 2, tile 3 is
                // row 1, column 1 and gives 17; at 16, the last tile gives 15 * 16 + 15 = 255,
                // which still fits the byte.
                pixel[2] = static_cast<uint8_t>(tile / superSize * 16 + tile % superSize);
                pixel[3] = 7;
            }
        return !failReadBack;
    }
};

// A decoded file. When valid is false, width and height stay 0, though colorType may already hold
// the format from a readable header.
struct DecodedPNG
{
    bool valid = false;
    int width = 0, height = 0, colorType = -1;
    std::vector<uint8_t> rgb; // rows top-down
};

// Decodes in libpng's two stages: the header is read first, then the pixels are converted to the
// format asked for in between.
DecodedPNG ReadPNG(const std::string& path)
{
    DecodedPNG result;
    // libpng expects the structure zeroed, with its version set, before reading begins.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return result;
    // Here format still describes the file itself. It has to be saved before the next line
    // replaces it, or the alpha check would see just the format requested for decoding.
    result.colorType = image.format;
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format set above: 64 x 48 in RGB takes 9216 bytes.
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows from the top, which the pixel index in the
    // super-size test counts on.
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr))
        return result;
    result.valid = true;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    return result;
}

// A GUI script that records the repaint shift of every repaint it draws.
class ShiftRecordingScript : public GUIScript
{
public:
    bool UsesGUILayout() const override { return false; }
    bool DoGUI(int, int) override
    {
        // Other event types are ignored, so the vector's length is also the number of repaints.
        if (GetGUIState().GetEvent().m_Type == kRepaint)
            shifts.push_back(GetGUIRepaintOffset());
        return false;
    }
    ObjectGUIState& GetObjectGUIState() override { return m_State; }
    std::vector<Vector2f> shifts;

private:
    ObjectGUIState m_State;
};

// Installs the platform table, the screen manager and a folder for the files; each test supplies
// its own device.
class Screenshots : public ::testing::Test
{
protected:
    Screenshots()
    {
        // The table goes in first so that the screen manager created next is the 64 x 48 one.
        InstallPlatformServices(&m_Platform);
        CreateScreenManager();
    }
    ~Screenshots() override
    {
        // The writer may still be busy with a file in m_Folder, which is destroyed after this
        // body, so it has to finish first.
        WaitForScreenshotThread();
        // The device was a local of the test body and is gone by now; this drops the global
        // pointer to it.
        SetGfxDevice(nullptr);
        DestroyScreenManager();
        // m_Platform is a member, so the table must let go of it before the members are destroyed.
        InstallPlatformServices(nullptr);
    }
    ScreenshotPlatform m_Platform;
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(Screenshots, TheNullDeviceReadsNothingBackSoNoFileIsWritten)
{
    NullGfxDevice device;
    SetGfxDevice(&device);
    // Has to exist before the capture, or the message would be missed.
    KavriTestSupport::LogCapture log;
    const std::string path = m_Folder / "null.png";
    RequestScreenshot(path.c_str(), 1);
    CaptureScreenshotIfRequested();
    // Without the wait, the file could be absent merely because it was not written yet, and the
    // check below would prove nothing.
    WaitForScreenshotThread();
    EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
    struct stat info;
    EXPECT_NE(stat(path.c_str(), &info), 0);
}

TEST_F(Screenshots, AReadBackGivesAnOpaquePNGOfTheScreensSize)
{
    PatternDevice device;
    SetGfxDevice(&device);
    const std::string path = m_Folder / "pattern.png";
    RequestScreenshot(path.c_str(), 1);
    CaptureScreenshotIfRequested();
    WaitForScreenshotThread();
    const DecodedPNG png = ReadPNG(path);
    ASSERT_TRUE(png.valid);
    EXPECT_EQ(png.width, 64);
    EXPECT_EQ(png.height, 48);
    EXPECT_EQ(png.colorType, PNG_FORMAT_RGB); // RGB24: no alpha channel is written
}

TEST_F(Screenshots, SuperSizeInterleavesOneTilePerSampleAndIsClampedToSixteen)
{
    PatternDevice device;
    SetGfxDevice(&device);
    GetScreenManager().SetSizeFromFloats(8.0f, 4.0f);
    const struct
    {
        // The factor asked for and the one expected: 0 and -4 become 1 (an 8 x 4 file), 20 becomes
        // 16 (128 x 64).
        int requested, factor;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {20, 16}, {-4, 1}};
    for (const auto& c : cases)
    {
        const std::string path = m_Folder / ("super" + std::to_string(c.requested) + ".png");
        // The device gets the clamped factor, since its tile numbers depend on how many read-backs
        // one capture makes.
        device.superSize = c.factor;
        // Restarts the tile numbering and the count compared at the end of the loop.
        device.readBacks = 0;
        RequestScreenshot(path.c_str(), c.requested);
        CaptureScreenshotIfRequested();
        WaitForScreenshotThread();
        const DecodedPNG png = ReadPNG(path);
        // Must stop the test here: after a failed read the pixel vector cannot be indexed.
        ASSERT_TRUE(png.valid) << c.requested;
        ASSERT_EQ(png.width, 8 * c.factor);
        ASSERT_EQ(png.height, 4 * c.factor);
        // The other factors are checked for size alone; the interleaving is followed pixel by
        // pixel at 2.
        if (c.factor != 2)
            continue;
        // Output pixel (x, y) counted from the bottom: screen pixel (x / 2, y / 2) from tile
        // (column x % 2, row y % 2). The file's rows run top-down.
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
            {
                // The image is 16 x 8, so y = 0 is the file's row 7 and starts at byte 3 * 7 * 16
                // = 336.
                const uint8_t* pixel = &png.rgb[3 * ((png.height - 1 - y) * png.width + x)];
                ASSERT_EQ(pixel[0], x / 2);
                ASSERT_EQ(pixel[1], y / 2);
                // Output pixel (3, 1) is screen pixel (1, 0) of tile column 1, row 1, so its blue
                // is 17.
                ASSERT_EQ(pixel[2], (y % 2) * 16 + x % 2);
            }
        EXPECT_EQ(device.readBacks, c.factor * c.factor);
    }
}

TEST_F(Screenshots, EveryTileOfASuperSizedShotRepaintsTheGUIShiftedWithItsCameras)
{
    PatternDevice device;
    device.superSize = 2;
    SetGfxDevice(&device);
    // The expected shifts below are worked out for this size.
    GetScreenManager().SetSizeFromFloats(8.0f, 4.0f);
    GUIManager::InitGUIManager();
    ShiftRecordingScript recorder;
    // Hands the manager the recorder by reference; the recorder outlives it because the manager is
    // cleaned up before the test returns.
    struct Source : GUIScriptSource
    {
        explicit Source(ShiftRecordingScript& s) : script(s) {}
        void CollectScripts(std::vector<GUIScript*>& out) override { out.assign(1, &script); }
        ShiftRecordingScript& script;
    };
    GetGUIManagerPtr()->SetScriptSource(std::make_unique<Source>(recorder));
    const std::string path = m_Folder / "gui.png";
    RequestScreenshot(path.c_str(), 2);
    CaptureScreenshotIfRequested();
    WaitForScreenshotThread();
    // Tiles row by row; tile (column, row) of 2 on an 8 x 4 screen is shifted by
    // ((column / 2 - 0.5) / 4, (row / 2 - 0.5) / 2) in normalised device units.
    const std::vector<Vector2f> expected = {Vector2f(-0.125f, -0.25f), Vector2f(0.0f, -0.25f), Vector2f(-0.125f, 0.0f),
                                            Vector2f(0.0f, 0.0f)};
    // Compares order and count, so a tile repainted twice or skipped fails too. Tile (1, 0), the
    // second entry, gives (0.5 - 0.5) / 4 = 0 and (0 - 0.5) / 2 = -0.25.
    EXPECT_EQ(expected, recorder.shifts);
    // The shift must be back to zero after the capture, or ordinary repaints would be displaced.
    EXPECT_EQ(Vector2f(0.0f, 0.0f), GetGUIRepaintOffset());
    GUIManager::CleanupGUIManager();
}

TEST_F(Screenshots, OnlyTheLastRequestOfAFrameIsWritten)
{
    PatternDevice device;
    SetGfxDevice(&device);
    const std::string first = m_Folder / "first.png", second = m_Folder / "second.png";
    RequestScreenshot(first.c_str(), 1);
    // Replaces the pending request before a capture has run, so nothing is started for the first
    // path.
    RequestScreenshot(second.c_str(), 1);
    CaptureScreenshotIfRequested();
    CaptureScreenshotIfRequested(); // no request remains
    WaitForScreenshotThread();
    struct stat info;
    EXPECT_NE(stat(first.c_str(), &info), 0);
    EXPECT_TRUE(ReadPNG(second).valid);
}

// Two failures at different stages, the read-back and the writing of the file. Their messages
// differ, so the one log can serve both.
TEST_F(Screenshots, FailuresAreLoggedAndLeaveNoFile)
{
    PatternDevice device;
    device.failReadBack = true;
    SetGfxDevice(&device);
    KavriTestSupport::LogCapture log;
    const std::string path = m_Folder / "unread.png";
    RequestScreenshot(path.c_str(), 1);
    CaptureScreenshotIfRequested();
    WaitForScreenshotThread();
    EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
    struct stat info;
    EXPECT_NE(stat(path.c_str(), &info), 0);

    device.failReadBack = false;
    // The folder is not created, so the file cannot be opened although this read-back succeeds.
    // The request also shows that the earlier failure does not block later captures.
    const std::string unwritable = m_Folder / "missing-folder/shot.png";
    RequestScreenshot(unwritable.c_str(), 1);
    CaptureScreenshotIfRequested();
    WaitForScreenshotThread();
    EXPECT_TRUE(log.Contains("Failed to store screen shot"));
}
