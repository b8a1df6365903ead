/*
 * Switches on one display of the table. After the checks and the switch to borderless, display 0
 * just records the main window; another display gets its size and rate, is activated by the
 * device, and the changed table is published.
 */
#include "Platform/Windows/Screen/DisplayActivation.h"

#include <algorithm>
#include "External/Win32/Window.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

bool ActivateDisplay(int index, int width, int height, int refreshRate)
{
    DisplayInfo* found = GetDisplayEntry(index);
    if (found == nullptr || !found->connected)
        return false;
    WindowsScreenManager& screen = GetWindowsScreenManager();
    if (!screen.EnterBorderlessMultiDisplay())
        return false;
    DisplayInfo& entry = *found;
    if (index == 0)
    {
        entry.window = screen.GetSetup().window;
        return true;
    }
    if (width > 0 && height > 0)
    {
        entry.width = std::min(width, entry.nativeWidth);
        entry.height = std::min(height, entry.nativeHeight);
    }
    entry.refreshRate = refreshRate;
    if (IsGfxDevice())
    {
        // Ownership is taken only when this thread lacks it and is given back only if taken here,
        // so a caller that already owned the device keeps it.
        const bool takeOwnership = !IsRealGfxDeviceThreadOwner();
        if (takeOwnership)
            GetGfxDevice().AcquireThreadOwnership();
        entry.active = GetRealGfxDevice().ActivateDisplay(entry.deviceIndex);
        if (takeOwnership)
            GetGfxDevice().ReleaseThreadOwnership();
    }
    // Comes after the size and active flag are written, because it publishes the table to the
    // render manager.
    NoteDisplayActivated();
    const DisplayInfo& first = *GetDisplayEntry(0);
    SetWindowPos(screen.GetSetup().window, HWND_TOP, first.x, first.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    return true;
}
