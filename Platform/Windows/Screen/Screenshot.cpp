// Capturing the screen after the frame and writing PNG files on a background thread.
#include "Platform/Windows/Screen/Screenshot.h"
#include "Platform/Windows/Screen/ScreenshotTiles.h"
#include <png.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
// The frame owns a job until the thread has started, then the thread owns and frees it. It carries
// its own copy of path and pixels, so the writer never touches the pending request.
struct ScreenshotJob
{
    KavriStr path;
    ScreenshotImage image;
};

KavriStr s_PendingPath; // empty: no request
int s_PendingSuperSize = 0;
Thread s_Thread;
// Goes up once the thread has started, so a PNG that later fails to write still counts.
int s_CapturedCount = 0;

// Takes ownership of the job at once, so it is freed whether or not the file could be written.
void* StoreScreenshotThread(void* data)
{
    std::unique_ptr<ScreenshotJob> job(static_cast<ScreenshotJob*>(data));
    if (!StoreScreenshotPNG(job->image, job->path.c_str()))
        ErrorString("Failed to store screen shot");
    return nullptr;
}

// The render manager's window rectangle: the screen's size at the origin.
void GetScreenRect(int& x, int& y, int& width, int& height)
{
    const ScreenManager& screen = GetScreenManager();
    x = 0;
    y = 0;
    width = screen.GetWidth();
    height = screen.GetHeight();
}

// The caller's buffer must hold width * height * 4 bytes. False means there is no device or its
// capture failed; the buffer may then still hold the black fill.
bool ReadBack(int x, int y, int width, int height, uint8_t* rgba)
{
    // Opaque black first: what a device that reads back nothing leaves.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    {
        rgba[4 * i + 0] = rgba[4 * i + 1] = rgba[4 * i + 2] = 0;
        rgba[4 * i + 3] = 255;
    }
    return IsGfxDevice() && GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba);
}

// Drops alpha and walks the image from its last row to its first, because PNG stores the top row
// first. Pixel x = 1 copies bytes 4 to 6 of the source row to bytes 3 to 5 of the output row.
void WriteRows(png_structp png, png_infop info, const ScreenshotImage& image)
{
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
    for (int y = image.height - 1; y >= 0; --y)
    {
        const uint8_t* source = &image.rgba[static_cast<size_t>(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x)
        {
            row[3 * x + 0] = source[4 * x + 0];
            row[3 * x + 1] = source[4 * x + 1];
            row[3 * x + 2] = source[4 * x + 2];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
}
} // namespace

// The path is made absolute now, so a change of working directory before the capture cannot move
// the file. If that fails, the path is kept as given.
void RequestScreenshot(const char* path, int superSize)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path != nullptr ? path : "", error);
    s_PendingPath = error ? KavriStr(path != nullptr ? path : "") : KavriStr(absolute.c_str());
    // Limits the factor to 0..16: -3 becomes 0 and 20 becomes 16.
    s_PendingSuperSize = superSize < 0 ? 0 : superSize > 16 ? 16 : superSize;
}

// Must run after the frame is rendered, since a plain capture only reads back what is there. A
// false result can leave the image sized but only partly filled.
bool CaptureScreen(int superSize, ScreenshotImage& image)
{
    int x, y, width, height;
    GetScreenRect(x, y, width, height);
    if (width <= 0 || height <= 0)
        return false;
    // Factors 0 and 1 both mean one plain read-back with no extra rendering.
    const int n = superSize < 2 ? 1 : superSize;
    image.width = width * n;
    image.height = height * n;
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    if (n == 1)
        return ReadBack(x, y, width, height, image.rgba.data());

    // One tile buffer serves all n x n passes. The tile object changes cameras and textures for
    // its lifetime, and its destructor puts them back even when a failed read-back returns early.
    std::vector<uint8_t> tile(static_cast<size_t>(width) * height * 4);
    ScreenshotTileRendering tiles(n);
    for (int row = 0; row < n; ++row)
    {
        for (int column = 0; column < n; ++column)
        {
            tiles.RenderTile(column, row);
            if (!ReadBack(x, y, width, height, tile.data()))
                return false;
            // Tile pixel (tx, ty) is the sample (column, row) of output block (tx, ty).
            for (int ty = 0; ty < height; ++ty)
            {
                for (int tx = 0; tx < width; ++tx)
                {
                    const size_t source = (static_cast<size_t>(ty) * width + tx) * 4;
                    // With n = 2 and a screen 4 wide the output is 8 wide. Pixel (3, 1) of tile
                    // (1, 0) lands at column 3 * 2 + 1 = 7, row 1 * 2 + 0 = 2, which is byte (2 *
                    // 8 + 7) * 4 = 92.
                    const size_t target = (static_cast<size_t>(ty * n + row) * image.width + tx * n + column) * 4;
                    for (int c = 0; c < 4; ++c)
                        image.rgba[target + c] = tile[source + c];
                }
            }
        }
    }
    return true;
}

bool StoreScreenshotPNG(const ScreenshotImage& image, const char* path)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // A libpng error jumps back here with a non-zero value, which skips the block and leaves
    // written false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        WriteRows(png, info, image);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write. The file is then removed rather than left truncated.
    if (fclose(file) != 0)
        written = false;
    if (!written)
        remove(path);
    return written;
}

void CaptureScreenshotIfRequested()
{
    if (s_PendingPath.empty())
        return;
    std::unique_ptr<ScreenshotJob> job(new ScreenshotJob);
    if (CaptureScreen(s_PendingSuperSize, job->image))
    {
        job->path = s_PendingPath;
        // The single thread object is reused, so the previous file must be finished before it can
        // run again. This blocks the frame if that write is still going on.
        WaitForScreenshotThread();
        s_Thread.SetName("KavriScreenshot");
        // Ownership is given up before the start because the thread may free the job at once. Only
        // when the start fails is it deleted here.
        ScreenshotJob* handed = job.release();
        if (!s_Thread.Run(&StoreScreenshotThread, handed))
            delete handed;
        else
            ++s_CapturedCount;
    }
    else
        ErrorString("Failed to capture screen shot");
    // Cleared after success and failure alike, so a failed capture is not tried again each frame.
    s_PendingPath.clear();
}

int GetCapturedScreenshotCount() { return s_CapturedCount; }

void WaitForScreenshotThread() { s_Thread.WaitForExit(); }
