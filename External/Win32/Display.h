#pragma once
// Monitors, display modes and screen metrics, shaped like the Win32 display calls the screen
// code makes. The window-system back-end answers them (WindowSystem.h); without one, a headless
// display table answers: one 1920 x 1080 monitor at 60 Hz by default, replaceable by tests and
// by batch mode through SetHeadlessDisplays.
//
// The display mode itself is never changed: ChangeDisplaySettings only tests a mode.
#include <cstdint>
#include "External/Win32/WindowMessages.h"

struct RECT;
struct MonitorRecord;
struct DisplayModeRecord;

// The fields of DEVMODE that are used.
enum : uint32_t
{
    DM_BITSPERPEL = 0x00040000,
    DM_PELSWIDTH = 0x00080000,
    DM_PELSHEIGHT = 0x00100000,
    DM_DISPLAYFREQUENCY = 0x00400000
};
struct DEVMODE
{
    uint32_t dmFields = 0;
    int dmPelsWidth = 0, dmPelsHeight = 0;
    int dmBitsPerPel = 0;
    int dmDisplayFrequency = 0; // 1 stands for "the hardware's default"
};
enum : int
{
    ENUM_CURRENT_SETTINGS = -1,
    ENUM_REGISTRY_SETTINGS = -2
};
enum : uint32_t
{
    CDS_TEST = 0x2
};
enum : int
{
    DISP_CHANGE_SUCCESSFUL = 0,
    DISP_CHANGE_FAILED = -1,
    DISP_CHANGE_BADMODE = -2
};

// A null device name is the primary monitor (the output at the virtual screen's origin, else
// the first). Mode numbers from 0; ENUM_CURRENT_SETTINGS and ENUM_REGISTRY_SETTINGS answer the
// current mode (0 x 0 for an output without a monitor).
bool EnumDisplaySettings(const char* deviceName, int modeIndex, DEVMODE& mode);
// With CDS_TEST: DISP_CHANGE_SUCCESSFUL when the primary monitor offers (or shows) a mode of that size
// (and of that bit depth and rate, when those fields are given), else DISP_CHANGE_BADMODE.
// Without CDS_TEST the mode would really change: refused (DISP_CHANGE_FAILED).
int ChangeDisplaySettings(const DEVMODE* mode, uint32_t flags);

enum : uint32_t
{
    DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x1,
    DISPLAY_DEVICE_PRIMARY_DEVICE = 0x4
};
struct DISPLAY_DEVICE
{
    char DeviceName[32];
    uint32_t StateFlags;
};
// Adapter output number `index`; false past the last one.
bool EnumDisplayDevices(int index, DISPLAY_DEVICE& device);

struct MONITORINFOEX
{
    int rcLeft, rcTop, rcRight, rcBottom; // the monitor rectangle
    uint32_t dwFlags;                     // MONITORINFOF_PRIMARY
    char szDevice[32];
};
enum : uint32_t
{
    MONITORINFOF_PRIMARY = 0x1
};
typedef bool (*MONITORENUMPROC)(const MONITORINFOEX& monitor, LPARAM parameter);
// Each output with a monitor, in output order, until the callback answers false.
void EnumDisplayMonitors(MONITORENUMPROC callback, LPARAM parameter);

enum : int
{
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXCURSOR = 13,
    SM_CYCURSOR = 14,
    SM_XVIRTUALSCREEN = 76,
    SM_YVIRTUALSCREEN = 77,
    SM_CXVIRTUALSCREEN = 78,
    SM_CYVIRTUALSCREEN = 79
};
// The virtual screen is the bounding box of every monitor; cursors are 32 x 32.
int GetSystemMetrics(int index);

// DPI awareness: a process that declares it draws at the display's own pixel density, so a
// window system that scales windows for high-density displays gives it full-density surfaces
// (SDL's high-DPI windows) instead of stretching them. Windows made afterwards take it.
bool SetProcessDPIAware();
bool IsProcessDPIAware();

// A record of an output attached to the desktop; without a monitor its rectangle is empty.
MonitorRecord MakeMonitorRecord(const char* deviceName, int left, int top, int width, int height, bool hasMonitor);

// Replaces the headless display table: `monitorCount` outputs (any number; the engine keeps at
// most eight) and the modes every monitor offers. Null or zero counts restore the default.
void SetHeadlessDisplays(const MonitorRecord* monitors, int monitorCount, const DisplayModeRecord* modes,
                         int modeCount);
