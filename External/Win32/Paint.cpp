/*
 * Forwards each paint call to the function the current window-system back-end supplies for it,
 * looked up anew on every call; where that function is null, drawing does nothing and the calls
 * with a result return false.
 */
#include "External/Win32/Paint.h"
#include "External/Win32/WindowSystem.h"

bool BeginPaint(HWND window)
{
    auto begin = GetWindowSystemBackend().beginPaint;
    return begin != nullptr && begin(window);
}

void FillRect(HWND window, int x, int y, int width, int height, uint32_t rgba)
{
    // Empty and negative sizes stop here, so callers may pass a clipped-away rectangle.
    if (auto fill = GetWindowSystemBackend().fillRect; fill != nullptr && width > 0 && height > 0)
        fill(window, x, y, width, height, rgba);
}

void FrameRect(HWND window, int x, int y, int width, int height, uint32_t rgba)
{
    FillRect(window, x, y, width, 1, rgba);
    // The far edges lie inside the rectangle: y 10 with height 5 puts this row at 14.
    FillRect(window, x, y + height - 1, width, 1, rgba);
    FillRect(window, x, y, 1, height, rgba);
    FillRect(window, x + width - 1, y, 1, height, rgba);
}

void DrawImage(HWND window, int x, int y, int width, int height, const uint8_t* rgba)
{
    if (auto draw = GetWindowSystemBackend().drawImage; draw != nullptr && width > 0 && height > 0)
        draw(window, x, y, width, height, rgba);
}

void EndPaint(HWND window)
{
    if (auto end = GetWindowSystemBackend().endPaint)
        end(window);
}

bool LoadBitmapFile(const char* path, std::vector<uint8_t>& rgba, int& width, int& height)
{
    auto load = GetWindowSystemBackend().loadBitmapFile;
    return load != nullptr && load(path, rgba, width, height);
}
