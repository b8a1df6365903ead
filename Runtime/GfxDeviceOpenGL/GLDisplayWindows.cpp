/*
 * Opens, targets, presents and closes the windows of further displays, using the display index as
 * the position in a list. Activation asks the platform for a placement, creates the window and
 * then its context, and fills the entry last. Drawing to a display switches contexts, and
 * presenting swaps each open window before returning to the main context. Destruction empties the
 * entries but keeps the list's length.
 */
#include "Runtime/GfxDeviceOpenGL/GLDisplayWindows.h"
#include "External/Win32/Window.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

const char kSecondaryDisplayWindowTitle[] = "Kavri Secondary Display";

namespace
{
// The player's window class: a display window answers messages as the main window does.
const char kDisplayWindowClassName[] = "KavriWndClass";

DisplayWindowGL* FindEntry(DisplayWindowListGL& list, int index)
{
    // The sign test comes before the cast, which would turn a negative index into a huge one.
    // Index 0 is refused as well.
    return index > 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}
} // namespace

bool ActivateDisplayWindow(DisplayWindowListGL& list, int index)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (index <= 0 || !GetPlatformServices().GetDisplayWindowPlacement(index, x, y, width, height))
        return false;
    // Display 3 on an empty list grows it to four entries, with the lower ones left free. Growing
    // can move the entries, so the reference below is taken afterwards.
    if (list.size() <= size_t(index))
        list.resize(size_t(index) + 1);
    DisplayWindowGL& entry = list[size_t(index)];
    if (entry.window != nullptr)
        return false;
    HWND window = CreateWindowEx(0, kDisplayWindowClassName, kSecondaryDisplayWindowTitle, WS_POPUP | WS_VISIBLE, x, y,
                                 width, height, nullptr, nullptr);
    if (window == nullptr)
        return false;
    GetPlatformServices().SetDisplayWindow(index, window);
    const GraphicsContextHandle context =
        CreateGraphicsContext(window, width, height, GetPresentAntiAliasing(), nullptr, nullptr);
    if (!context.IsValid())
    {
        GetPlatformServices().SetDisplayWindow(index, nullptr);
        DestroyWindow(window);
        return false;
    }
    // Filled only once window and context both exist, so a failed attempt leaves the entry free
    // for another try.
    entry.displayIndex = index;
    entry.width = width;
    entry.height = height;
    entry.window = window;
    entry.context = context;
    ShowWindow(window, SW_SHOW);
    return true;
}

bool SetDisplayWindowTarget(DisplayWindowListGL& list, GfxDevice& device, int index)
{
    const DisplayWindowGL* entry = FindEntry(list, index);
    if (entry == nullptr || entry->window == nullptr)
        return false;
    const bool activated = ActivateGraphicsContext(entry->context, false, 0);
    // Follows the activation, which makes the device forget its state. It is set even if
    // activation failed.
    device.SetViewport(RectInt(0, 0, entry->width, entry->height));
    return activated;
}

bool PresentDisplayWindows(DisplayWindowListGL& list)
{
    bool any = false;
    for (const DisplayWindowGL& entry : list)
    {
        if (entry.window == nullptr)
            continue;
        ActivateGraphicsContext(entry.context, false, 0);
        PresentGraphicsContext(entry.context);
        any = true;
    }
    // With no display window open, no context was switched and the answer is true.
    return !any || ActivateGraphicsContext(GetMainGraphicsContext(), false, 0);
}

void DestroyDisplayWindows(DisplayWindowListGL& list)
{
    for (DisplayWindowGL& entry : list)
    {
        if (entry.window == nullptr)
            continue;
        // The context goes before the window, because its DC is released against that window.
        DestroyGraphicsContext(entry.context);
        GetPlatformServices().SetDisplayWindow(entry.displayIndex, nullptr);
        DestroyWindow(entry.window);
        entry = DisplayWindowGL();
    }
}
