#pragma once
// Screenshots: a script asks for a PNG file of the next frame, optionally rendered at an integer
// multiple of the screen's size (the super-size factor, 0 to 16). The frame captures the image
// after rendering (CaptureScreenshotIfRequested) and a background thread writes the PNG, so the
// game does not stall on compression and disk writes. The frame waits for the previous file
// before handing over the next; shutdown waits for the last (WaitForScreenshotThread).
//
// The image is the screen's rectangle (the screen manager's size at the origin), read back
// through the graphics device. The buffer starts opaque black, so a device that reads back
// nothing (the null device) gives an opaque black image of the screen's size.
#include <cstdint>
#include <vector>

// Keeps an absolute copy of the path and the factor clamped to 0..16 for the next frame. A
// later request before that frame replaces this one.
void RequestScreenshot(const char* path, int superSize);

// The frame's step after rendering: with a request pending, captures the screen and hands the
// image to the screenshot thread ("Failed to capture screen shot" when the device cannot read
// it back); the request is then gone.
void CaptureScreenshotIfRequested();

// How many screenshots were captured and handed to the screenshot thread since start-up.
int GetCapturedScreenshotCount();

// Blocks until the screenshot thread has written its file. Called at shutdown.
void WaitForScreenshotThread();

// An RGBA32 image, rows from the bottom as the device reads them back.
struct ScreenshotImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads the screen back, superSize x superSize tiles interleaved for a factor of 2 or more.
bool CaptureScreen(int superSize, ScreenshotImage& image);

// Converts to RGB24 and writes a PNG (rows top-down, so the bottom-up image is flipped). False
// when the file cannot be written.
bool StoreScreenshotPNG(const ScreenshotImage& image, const char* path);
