/*
 * Shows a modal error window and answers how it was closed. ShowErrorDialogWindow computes the
 * layout, makes the window and polls messages until the window procedure stores an answer in
 * s_Result. The procedure gets no pointer to the dialog, so the answer and the button's rectangle
 * are shared through file-level variables, which serve one dialog at a time. The window is painted
 * again on each round of the loop, not on request.
 */
#include "Platform/Windows/Dialog/ErrorDialog.h"
#include "Platform/Windows/Dialog/DialogFont.h"
#include "Platform/Windows/Dialog/DialogPlacement.h"
#include "External/Win32/Keyboard.h"
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Paint.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"

#include <chrono>
#include <thread>
#include <vector>

namespace
{
const char kErrorDialogClass[] = "KavriErrorDialog";
constexpr int kCellWidth = 6, kCellHeight = 13; // the 8-point dialog font's character cell

// Converts dialog units to pixels: a quarter of the cell's width across, an eighth of its height
// down. 256 by 121 units become 384 by 196 pixels, the fraction being dropped.
ErrorDialogBox FromUnits(int x, int y, int width, int height)
{
    return ErrorDialogBox{x * kCellWidth / 4, y * kCellHeight / 8, width * kCellWidth / 4, height * kCellHeight / 8};
}

// The dialog's answer, set by its procedure when it ends (0 while it shows).
int s_Result = 0;
// The area that answers clicks, in client coordinates. It is the same box the button is painted
// in.
ErrorDialogBox s_OkButton{};

LRESULT ErrorDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
        case WM_LBUTTONUP:
            // The coordinates are signed 16-bit halves, so a release left of or above the client
            // area gives negative numbers and misses the button.
            if (s_OkButton.Contains(int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))))
                s_Result = kErrorDialogOK;
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_SPACE)
                s_Result = kErrorDialogOK;
            else if (wParam == VK_ESCAPE)
                s_Result = kErrorDialogCancel;
            return 0;
        // Only records the answer; the loop destroys the window after it ends.
        case WM_CLOSE: s_Result = kErrorDialogCancel; return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

// Splits at line feeds and drops a carriage return before each, so "a\r\nb" gives "a" and "b". An
// empty text gives one empty line, and a line feed at the end adds an empty last line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0;;)
    {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

void DrawText(HWND window, const DialogFont& font, const std::string& text, int x, int y, uint32_t rgba)
{
    const DialogTextImage image = font.Render(text.c_str(), rgba);
    // Without a font or text there is no image to draw.
    if (image.width > 0)
        DrawImage(window, x, y, image.width, image.height, image.rgba.data());
}

void DrawFrame(HWND window, const ErrorDialogBox& box, uint32_t fill, uint32_t edge)
{
    // The whole box is filled with the edge colour, then all but a one-pixel rim is covered.
    FillRect(window, box.x, box.y, box.width, box.height, edge);
    FillRect(window, box.x + 1, box.y + 1, box.width - 2, box.height - 2, fill);
}

void PaintErrorDialog(HWND window, const ErrorDialogLayout& layout, const DialogFont& font, const std::string& message,
                      const std::vector<std::string>& details)
{
    if (!BeginPaint(window))
        return;
    FillRect(window, 0, 0, layout.width, layout.height, 0xF0F0F0FF);
    // The error icon: a red disc's stand-in, a red square with a white cross.
    const ErrorDialogBox& icon = layout.icon;
    FillRect(window, icon.x, icon.y, icon.width, icon.height, 0xD02020FF);
    // Draws both strokes of the cross from small squares, scaling y because the icon is not square
    // in pixels. In an icon 30 wide and 32 high, step 15 is 16 rows down, where the strokes meet.
    for (int i = 4; i < icon.width - 4; ++i)
    {
        FillRect(window, icon.x + i, icon.y + i * icon.height / icon.width, 2, 2, 0xFFFFFFFF);
        FillRect(window, icon.x + icon.width - 1 - i, icon.y + i * icon.height / icon.width, 2, 2, 0xFFFFFFFF);
    }
    DrawText(window, font, message, layout.message.x, layout.message.y, 0x000000FF);
    DrawText(window, font, "Details:", layout.detailsLabel.x, layout.detailsLabel.y, 0x000000FF);
    DrawFrame(window, layout.details, 0xFFFFFFFF, 0x7A7A7AFF);
    int y = layout.details.y + 2;
    for (const std::string& line : details)
    {
        // Stops before a line that would stick out of the box; the remaining details are not
        // shown.
        if (y + font.LineHeight() > layout.details.y + layout.details.height)
            break;
        DrawText(window, font, line, layout.details.x + 3, y, 0x000000FF);
        y += font.LineHeight();
    }
    DrawFrame(window, layout.ok, 0xE1E1E1FF, 0x0078D7FF);
    const int okWidth = font.Measure("OK");
    DrawText(window, font, "OK", layout.ok.x + (layout.ok.width - okWidth) / 2,
             layout.ok.y + (layout.ok.height - font.LineHeight()) / 2, 0x000000FF);
    EndPaint(window);
}
} // namespace

// Positions are in dialog units, and the sizes follow from FromUnits. Painting and the button's
// click test both use this one result.
ErrorDialogLayout GetErrorDialogLayout()
{
    ErrorDialogLayout layout;
    const ErrorDialogBox whole = FromUnits(0, 0, 256, 121);
    layout.width = whole.width;
    layout.height = whole.height;
    layout.icon = FromUnits(7, 7, 20, 20);
    layout.message = FromUnits(36, 14, 213, 8);
    layout.detailsLabel = FromUnits(7, 31, 50, 8);
    layout.details = FromUnits(7, 40, 242, 53);
    layout.ok = FromUnits(102, 100, 50, 14);
    return layout;
}

int ShowErrorDialogWindow(HWND owner, const std::string& message, const std::string& details)
{
    const WindowSystemBackend& backend = GetWindowSystemBackend();
    // Answers 0, which neither button answer uses, when a window cannot be made or its events
    // cannot be pumped; waiting for an answer would then never end.
    if (!IsWindowSystemAvailable() || backend.createWindow == nullptr || backend.pumpEvents == nullptr)
        return 0;
    const ErrorDialogLayout layout = GetErrorDialogLayout();
    WNDCLASS windowClass;
    windowClass.procedure = ErrorDialogProcedure;
    windowClass.className = kErrorDialogClass;
    RegisterClass(windowClass); // a second registration fails harmlessly
    // Made in its centred place, so it never shows anywhere else first.
    int left = 0, top = 0;
    CenteredWindowPosition(layout.width, layout.height, owner, left, top);
    HWND dialog = CreateWindowEx(0, kErrorDialogClass, "Error", WS_CAPTION, left, top, layout.width, layout.height,
                                 owner, nullptr);
    if (dialog == nullptr)
        return 0;
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    const DialogFont font(12);
    const std::vector<std::string> lines = SplitLines(details);
    // Clears the answer left by an earlier dialog, which would otherwise end this loop before it
    // began.
    s_Result = 0;
    s_OkButton = layout.ok;
    while (s_Result == 0)
    {
        MSG msg;
        while (s_Result == 0 && PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                // Taking WM_QUIT off the queue would hide it from the outer loop, so it is posted
                // again and the dialog counts as cancelled.
                PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop that asked
                s_Result = kErrorDialogCancel;
                break;
            }
            // The owner takes no input while the dialog shows.
            if (msg.hwnd == dialog)
                DispatchMessage(msg);
        }
        // Once answered, the window is about to go, so the last paint and wait are skipped.
        if (s_Result != 0)
            break;
        PaintErrorDialog(dialog, layout, font, message, lines);
        // Limits the loop to about 50 paints a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    DestroyWindow(dialog);
    return s_Result;
}
