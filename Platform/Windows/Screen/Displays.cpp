/*
 * Holds the process-wide table of displays and answers questions about it. EnumerateDisplays
 * rebuilds the table in two passes, first the adapters and then the monitors matched to them by
 * device name, and picks the primary display. Later changes of size, position or activation are
 * written into the entries and then copied to the render manager by PublishDisplays. A caller that
 * edits an entry directly has to trigger that copy itself.
 */
#include "Platform/Windows/Screen/Displays.h"
#include "External/Win32/Display.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Screen/ScreenSettings.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/Camera/RenderManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
struct DisplayTable
{
    DisplayInfo entries[kMaxDisplays];
    int count = 0;
    int primary = 0;
    int activated = 0;
};

DisplayTable g_Displays;

// Cameras read the displays' sizes and which are active from the render manager: the table is
// handed over whenever it changes.
void PublishDisplays()
{
    std::vector<RenderManager::Display> displays(size_t(g_Displays.count));
    for (int i = 0; i < g_Displays.count; ++i)
    {
        const DisplayInfo& entry = g_Displays.entries[i];
        displays[size_t(i)].width = entry.width;
        displays[size_t(i)].height = entry.height;
        displays[size_t(i)].active = entry.active;
    }
    GetRenderManager().SetDisplays(displays);
}

bool AssignMonitor(const MONITORINFOEX& monitor, LPARAM)
{
    for (int i = 0; i < g_Displays.count; ++i)
    {
        DisplayInfo& entry = g_Displays.entries[i];
        // The device name is the link between the two enumerations. An entry that no monitor
        // matches keeps its zero rectangle and stays unconnected.
        if (std::strncmp(entry.deviceName, monitor.szDevice, sizeof(entry.deviceName)) != 0)
            continue;
        entry.window = nullptr;
        entry.connected = true;
        entry.nativeWidth = entry.width = monitor.rcRight - monitor.rcLeft;
        entry.nativeHeight = entry.height = monitor.rcBottom - monitor.rcTop;
        // left and top stay at the monitor's corner, while x and y may later move away from it
        // through SetDisplayParams.
        entry.left = entry.x = monitor.rcLeft;
        entry.top = entry.y = monitor.rcTop;
    }
    // True asks for the next monitor; false would end the enumeration early.
    return true;
}
}

bool EnumerateDisplays()
{
    // Starting afresh also forgets recorded windows, active flags and the activation count.
    g_Displays = DisplayTable{};
    DISPLAY_DEVICE device{};
    for (int adapter = 0; g_Displays.count < kMaxDisplays && EnumDisplayDevices(adapter, device); ++adapter)
    {
        DEVMODE mode;
        // The mode only has to exist here; its values are not used. A skipped adapter takes no
        // slot, so the adapter number and the table index can differ.
        if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0 ||
            !EnumDisplaySettings(device.DeviceName, ENUM_REGISTRY_SETTINGS, mode))
            continue;
        DisplayInfo& entry = g_Displays.entries[g_Displays.count];
        // deviceIndex keeps the enumeration order even if the sort below moves the entry, and
        // ActivateDisplay hands that number to the graphics device.
        entry.index = entry.deviceIndex = g_Displays.count;
        entry.firstEnumerated = g_Displays.count == 0;
        // Copies one byte less than the field holds; the freshly zeroed table supplies the
        // terminating zero.
        std::memcpy(entry.deviceName, device.DeviceName, sizeof(entry.deviceName) - 1);
        ++g_Displays.count;
    }
    // Must follow the adapter loop, which supplies the names to match, and precede the sort, which
    // needs the monitor positions.
    EnumDisplayMonitors(AssignMonitor, 0);

    // In multi-display mode the enumeration order stays and entry 0 is the primary.
    if (!GetScreenSettings().multiDisplay)
    {
        std::stable_sort(g_Displays.entries, g_Displays.entries + g_Displays.count,
                         [](const DisplayInfo& a, const DisplayInfo& b) {
                             // Left to right, then top to bottom. A monitor at left = -1920 comes
                             // before the one at 0, so the primary display can end up at index 1.
                             return a.left != b.left ? a.left < b.left : a.top < b.top;
                         });
        // An output without a monitor also reads (0, 0); it is never the primary display.
        for (int i = 0; i < g_Displays.count; ++i)
        {
            // Windows places the primary monitor's top left corner at the desktop's origin, which
            // is what this looks for.
            if (g_Displays.entries[i].connected && g_Displays.entries[i].left == 0 && g_Displays.entries[i].top == 0)
            {
                g_Displays.primary = i;
                break;
            }
        }
    }
    if (g_Displays.count > 0)
    {
        // The primary is marked connected even if no monitor matched it, so a table that is not
        // empty has a usable display.
        g_Displays.entries[g_Displays.primary].connected = true;
        g_Displays.entries[g_Displays.primary].active = true;
    }
    PublishDisplays();
    return true;
}

int GetDisplayCount() { return g_Displays.count; }

int GetPrimaryDisplayIndex() { return g_Displays.primary; }

const DisplayInfo* GetDisplayInfo(int index)
{
    // The pointer leads into the table itself: after another EnumerateDisplays the same address
    // may describe a different display.
    return index >= 0 && index < g_Displays.count ? &g_Displays.entries[index] : nullptr;
}

bool IsDisplayActive(int index)
{
    const DisplayInfo* entry = GetDisplayInfo(index);
    return entry != nullptr && entry->active;
}

void GetDisplaySystemExtent(int index, int& width, int& height)
{
    // An index outside the table leaves width and height as the caller set them.
    if (const DisplayInfo* entry = GetDisplayInfo(index))
    {
        width = entry->nativeWidth;
        height = entry->nativeHeight;
    }
}

DisplayInfo* GetDisplayEntry(int index)
{
    // Gives write access, but edits reach the render manager only with the next publish, for
    // example through NoteDisplayActivated.
    return index < 0 || index >= g_Displays.count ? nullptr : &g_Displays.entries[index];
}

void NoteDisplayActivated()
{
    ++g_Displays.activated;
    PublishDisplays();
}

bool SetDisplayParams(int index, int width, int height, int x, int y)
{
    if (index < 0 || index >= g_Displays.count)
        return false;
    DisplayInfo& entry = g_Displays.entries[index];
    // Zero or less keeps the current size and a larger request is cut to the native one: 2500 on a
    // 1920-wide display gives 1920.
    const int newWidth = width > 0 ? std::min(width, entry.nativeWidth) : entry.width;
    const int newHeight = height > 0 ? std::min(height, entry.nativeHeight) : entry.height;
    if (SetWindowPos(entry.window, HWND_TOP, entry.left + x, entry.top + y, entry.width, entry.height, SWP_SHOWWINDOW))
    {
        entry.width = newWidth;
        entry.height = newHeight;
        entry.x = entry.left + x;
        entry.y = entry.top + y;
        PublishDisplays();
    }
    return false;
}

int RelativeMouseAt(int x, int y, int& relativeX, int& relativeY)
{
    for (int i = 0; i < g_Displays.count; ++i)
    {
        const DisplayInfo& entry = g_Displays.entries[i];
        if (!entry.active)
            continue;
        // The point's y runs upward while entry.y runs downward, so the rectangle is flipped about
        // display 0's height. With display 0 at 1080 high, a display of height 1024 at y = 0 spans
        // 56 to 1079, and a point at y = 56 becomes 0.
        const int yMax = g_Displays.entries[0].nativeHeight - entry.y;
        const int yMin = yMax - entry.height;
        if (x >= entry.x && x < entry.x + entry.width && y >= yMin && y < yMax)
        {
            relativeX = x - entry.x;
            relativeY = y - yMin;
            return i;
        }
    }
    // A point on no active display also answers 0 and leaves relativeX and relativeY unwritten, so
    // the caller should set them beforehand.
    return 0;
}

int GetActivatedDisplayCount() { return g_Displays.activated; }

void RecreateManagedDisplayList()
{
    const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
    // Does nothing until the scripting classes are loaded and the method has been found.
    if (common == nullptr || !common->recreateDisplayList.IsValid() || common->int32 == nullptr)
        return;
    MonoArray* indices = scripting_array_new(common->int32, static_cast<uintptr_t>(g_Displays.count));
    // The array holds the table's indices in order: three displays give 0, 1, 2.
    for (int i = 0; i < g_Displays.count; ++i)
        *static_cast<int*>(scripting_array_element_ptr(indices, static_cast<size_t>(i), sizeof(int))) = i;
    ScriptingInvocation invocation(common->recreateDisplayList);
    invocation.arguments.AddArray(indices);
    invocation.Invoke();
}
