/*
 * Answers questions about monitors, modes and metrics from a fresh list of outputs fetched on each
 * call. Monitors and GetMode ask the window-system back-end, and each falls back to the headless
 * table when the back-end lacks that function. The public calls then pick the primary output from
 * the list, or walk it, and convert the records to the Win32-shaped structures. The headless table
 * is shared between threads under its own mutex; the back-end's answers are not cached here.
 */
#include "External/Win32/Display.h"

#include <atomic>
#include "External/Win32/WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// The lock guards both lists. The modes belong to no single monitor: each one in the table offers
// the same list.
struct HeadlessDisplays
{
    std::mutex lock;
    std::vector<MonitorRecord> monitors;
    std::vector<DisplayModeRecord> modes;
};

// The caller holds the lock, except while the table is being built and no other thread can reach
// it.
void ResetToDefault(HeadlessDisplays& displays)
{
    displays.monitors = {MakeMonitorRecord("\\\\.\\DISPLAY1", 0, 0, 1920, 1080, true)};
    displays.modes = {{640, 480, 60, 32},   {800, 600, 60, 32},  {1024, 768, 60, 32}, {1280, 720, 60, 32},
                      {1280, 1024, 60, 32}, {1600, 900, 60, 32}, {1920, 1080, 60, 32}};
}

HeadlessDisplays& Headless()
{
    // Built once on first use, which the language makes safe between threads, and never destroyed,
    // so calls during program exit still find it.
    static HeadlessDisplays* displays = [] {
        auto* created = new HeadlessDisplays;
        ResetToDefault(*created);
        return created;
    }();
    return *displays;
}

int HeadlessGetMonitors(MonitorRecord* records, int capacity)
{
    HeadlessDisplays& displays = Headless();
    std::lock_guard<std::mutex> guard(displays.lock);
    // The full count is answered even when fewer records fit, which tells the caller how large a
    // buffer to bring.
    const int count = static_cast<int>(displays.monitors.size());
    for (int i = 0; i < std::min(count, capacity); ++i)
        records[i] = displays.monitors[i];
    return count;
}

bool HeadlessGetDisplayMode(const char* deviceName, int index, DisplayModeRecord& mode)
{
    HeadlessDisplays& displays = Headless();
    std::lock_guard<std::mutex> guard(displays.lock);
    auto monitor =
        std::find_if(displays.monitors.begin(), displays.monitors.end(),
                     [deviceName](const MonitorRecord& m) { return std::strcmp(m.deviceName, deviceName) == 0; });
    if (monitor == displays.monitors.end())
        return false;
    // A negative index means the current mode, made from the monitor's own size, so it need not
    // appear in the mode list. An output without a monitor gives 0 x 0.
    if (index < 0)
    {
        mode = {monitor->width, monitor->height, 60, 32};
        return true;
    }
    if (index >= static_cast<int>(displays.modes.size()))
        return false;
    mode = displays.modes[index];
    return true;
}

std::vector<MonitorRecord> Monitors()
{
    const WindowSystemBackend& backend = GetWindowSystemBackend();
    auto get = backend.getMonitors != nullptr ? backend.getMonitors : HeadlessGetMonitors;
    std::vector<MonitorRecord> monitors(16);
    const int count = std::max(get(monitors.data(), static_cast<int>(monitors.size())), 0);
    // With 20 outputs the first call fills 16 records and answers 20; the list then grows to 20
    // and is read again in full.
    if (count > static_cast<int>(monitors.size()))
    {
        monitors.resize(count);
        get(monitors.data(), count);
    }
    // Drops the unused records: 2 outputs leave 2 of the 16. A negative answer was already raised
    // to 0 and gives an empty list.
    monitors.resize(std::min<size_t>(count, monitors.size()));
    // Ends each name inside its array, whatever the source wrote, since the names are later read
    // as C strings.
    for (MonitorRecord& monitor : monitors)
        monitor.deviceName[sizeof(monitor.deviceName) - 1] = '\0';
    return monitors;
}

bool GetMode(const char* deviceName, int index, DisplayModeRecord& mode)
{
    const WindowSystemBackend& backend = GetWindowSystemBackend();
    return (backend.getDisplayMode != nullptr ? backend.getDisplayMode : HeadlessGetDisplayMode)(deviceName, index,
                                                                                                 mode);
}

// The output at the virtual screen's origin, else the first with a monitor.
const MonitorRecord* Primary(const std::vector<MonitorRecord>& monitors)
{
    // The answer points into the caller's vector: it lasts only as long as that vector, and
    // callers compare addresses with it to recognise the primary. Null when no attached output has
    // a monitor.
    const MonitorRecord* first = nullptr;
    for (const MonitorRecord& monitor : monitors)
    {
        if (!monitor.hasMonitor || !monitor.attachedToDesktop)
            continue;
        if (monitor.left == 0 && monitor.top == 0)
            return &monitor;
        if (first == nullptr)
            first = &monitor;
    }
    return first;
}
}

bool EnumDisplaySettings(const char* deviceName, int modeIndex, DEVMODE& mode)
{
    std::vector<MonitorRecord> monitors = Monitors();
    if (deviceName == nullptr)
    {
        const MonitorRecord* primary = Primary(monitors);
        if (primary == nullptr)
            return false;
        // Points into `monitors`, which therefore has to outlive the GetMode call below.
        deviceName = primary->deviceName;
    }
    DisplayModeRecord record{};
    // ENUM_CURRENT_SETTINGS and ENUM_REGISTRY_SETTINGS both become -1, so the two give the same
    // mode.
    if (!GetMode(deviceName, modeIndex < 0 ? -1 : modeIndex, record))
        return false;
    // The rate is flagged as valid only when it is known, that is above 0.
    mode.dmFields =
        DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | (record.refreshRate > 0 ? uint32_t(DM_DISPLAYFREQUENCY) : 0u);
    mode.dmPelsWidth = record.width;
    mode.dmPelsHeight = record.height;
    mode.dmBitsPerPel = record.bitsPerPixel;
    mode.dmDisplayFrequency = record.refreshRate;
    return true;
}

int ChangeDisplaySettings(const DEVMODE* mode, uint32_t flags)
{
    if ((flags & CDS_TEST) == 0 || mode == nullptr)
        return DISP_CHANGE_FAILED;
    // The walk runs from -1 through 0, 1, 2 until EnumDisplaySettings answers false. With the
    // default table, 1280 x 720 differs from the current 1920 x 1080 at -1 and matches at index 3;
    // 1000 x 700 matches nothing and ends as DISP_CHANGE_BADMODE.
    DEVMODE offered;
    // The current mode is always accepted, whether or not the mode list names it.
    for (int index = ENUM_CURRENT_SETTINGS; EnumDisplaySettings(nullptr, index, offered); ++index)
    {
        if (offered.dmPelsWidth != mode->dmPelsWidth || offered.dmPelsHeight != mode->dmPelsHeight)
            continue;
        // Depth and rate count only when the caller flags them in dmFields; the size above is
        // compared regardless of its flags.
        if ((mode->dmFields & DM_BITSPERPEL) != 0 && offered.dmBitsPerPel != mode->dmBitsPerPel)
            continue;
        if ((mode->dmFields & DM_DISPLAYFREQUENCY) != 0 && offered.dmDisplayFrequency != mode->dmDisplayFrequency)
            continue;
        return DISP_CHANGE_SUCCESSFUL;
    }
    return DISP_CHANGE_BADMODE;
}

bool EnumDisplayDevices(int index, DISPLAY_DEVICE& device)
{
    std::vector<MonitorRecord> monitors = Monitors();
    if (index < 0 || index >= static_cast<int>(monitors.size()))
        return false;
    const MonitorRecord& monitor = monitors[index];
    std::memcpy(device.DeviceName, monitor.deviceName, sizeof(device.DeviceName));
    // The primary is recognised by address, which works because `monitor` and Primary's answer lie
    // in the same vector.
    device.StateFlags = (monitor.attachedToDesktop ? uint32_t(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) : 0u) |
                        (&monitor == Primary(monitors) ? uint32_t(DISPLAY_DEVICE_PRIMARY_DEVICE) : 0u);
    return true;
}

void EnumDisplayMonitors(MONITORENUMPROC callback, LPARAM parameter)
{
    // The callback walks a private copy with no lock held here, so it may call the display
    // functions itself.
    std::vector<MonitorRecord> monitors = Monitors();
    const MonitorRecord* primary = Primary(monitors);
    for (const MonitorRecord& monitor : monitors)
    {
        if (!monitor.hasMonitor)
            continue;
        // Right and bottom lie one past the last pixel: left 1920 and width 1280 give right 3200.
        MONITORINFOEX info{monitor.left,
                           monitor.top,
                           monitor.left + monitor.width,
                           monitor.top + monitor.height,
                           &monitor == primary ? uint32_t(MONITORINFOF_PRIMARY) : 0u,
                           {}};
        std::memcpy(info.szDevice, monitor.deviceName, sizeof(info.szDevice));
        if (!callback(info, parameter))
            return;
    }
}

int GetSystemMetrics(int index)
{
    // Answered before the outputs are fetched, as the cursor size does not depend on them.
    if (index == SM_CXCURSOR || index == SM_CYCURSOR)
        return 32;
    std::vector<MonitorRecord> monitors = Monitors();
    const MonitorRecord* primary = Primary(monitors);
    if (index == SM_CXSCREEN)
        return primary != nullptr ? primary->width : 0;
    if (index == SM_CYSCREEN)
        return primary != nullptr ? primary->height : 0;
    // The first monitor sets the box outright, so the starting zeros never stretch it. A 1920 x
    // 1080 monitor at (0, 0) and a 1280 x 1024 one at (-1280, 0) give left -1280, right 1920,
    // width 3200 and height 1080.
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (const MonitorRecord& m : monitors)
    {
        if (!m.hasMonitor || !m.attachedToDesktop)
            continue;
        left = any ? std::min(left, m.left) : m.left;
        top = any ? std::min(top, m.top) : m.top;
        right = any ? std::max(right, m.left + m.width) : m.left + m.width;
        bottom = any ? std::max(bottom, m.top + m.height) : m.top + m.height;
        any = true;
    }
    switch (index)
    {
        case SM_XVIRTUALSCREEN: return left;
        case SM_YVIRTUALSCREEN: return top;
        case SM_CXVIRTUALSCREEN: return right - left;
        case SM_CYVIRTUALSCREEN: return bottom - top;
        default: return 0;
    }
}

MonitorRecord MakeMonitorRecord(const char* deviceName, int left, int top, int width, int height, bool hasMonitor)
{
    MonitorRecord monitor{};
    // A name too long for the array is cut and still ends in a zero.
    std::snprintf(monitor.deviceName, sizeof(monitor.deviceName), "%s", deviceName);
    monitor.left = left;
    monitor.top = top;
    monitor.width = hasMonitor ? width : 0;
    monitor.height = hasMonitor ? height : 0;
    monitor.attachedToDesktop = true;
    monitor.hasMonitor = hasMonitor;
    return monitor;
}

void SetHeadlessDisplays(const MonitorRecord* monitors, int monitorCount, const DisplayModeRecord* modes, int modeCount)
{
    HeadlessDisplays& displays = Headless();
    std::lock_guard<std::mutex> guard(displays.lock);
    if (monitors == nullptr || monitorCount <= 0)
    {
        ResetToDefault(displays);
        return;
    }
    displays.monitors.assign(monitors, monitors + monitorCount);
    // Old modes never survive a new monitor list. Without new ones the list stays empty, and only
    // the current mode can be enumerated.
    displays.modes.clear();
    if (modes != nullptr && modeCount > 0)
        displays.modes.assign(modes, modes + modeCount);
}

namespace
{
// Atomic, so it can be set and read from different threads without a lock.
std::atomic<bool> s_DPIAware{false};
}

bool SetProcessDPIAware()
{
    s_DPIAware.store(true);
    return true;
}

bool IsProcessDPIAware() { return s_DPIAware.load(); }
