/*
 * Passes the engine's platform calls on to this platform's own functions for screens, cursors,
 * error messages, plug-ins and system information. InstallPlayerPlatformServices registers one
 * static object, and calls then reach it through the PlatformServices virtual methods. The class
 * adds no data of its own; the display placement and window methods work on entries of the display
 * table.
 */
#include "Platform/Windows/Startup/WindowsPlatformServices.h"
#include "Platform/Windows/Screen/VideoMemory.h"

#include <cstdlib>
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Screen/Cursors.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Screen/GLESWindowContext.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Screen/NScreenBridge.h"
#include "Platform/Windows/Services/NativePlugins.h"
#include "Platform/Windows/Screen/Screenshot.h"
#include "Platform/Windows/Services/SystemInfo.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Utility/CommandLine.h"

namespace
{
// Lives as long as the process: lower layers may ask it until the very end.
constinit WindowsPlatformServices s_PlatformServices;
} // namespace

int WindowsPlatformServices::GetProcessorCount() const { return GetLogicalProcessorCount(); }

// The leading "::" picks the free function; without it the name would find this method itself and
// call it without end.
bool WindowsPlatformServices::IsInteractiveSession() const { return ::IsInteractiveSession(); }

int WindowsPlatformServices::GetPhysicalMemoryMB() const { return systeminfo::GetPhysicalMemoryMB(); }

// The text goes in as an argument, not as the format, so a percent sign in it is not read as a
// conversion.
void WindowsPlatformServices::AddErrorMessage(const char* text) { ::AddErrorMessage("%s", text); }

void WindowsPlatformServices::ShowAttachDebuggerPrompt() { ::ShowAttachDebuggerPrompt(); }

const char* WindowsPlatformServices::FindNativePlugin(const char* name) { return FindAndLoadNativePlugin(name); }

ScreenManager* WindowsPlatformServices::CreateScreenManager()
{
    // The OpenGL ES device renders into this screen's window when it lies on a display.
    InstallGLESWindowContextHooks();
    return new WindowsScreenManager;
}

void WindowsPlatformServices::DestroyCursors() { ::DestroyCursors(); }

// The outputs are written in both cases; false means that the texture id is 0.
bool WindowsPlatformServices::GetSoftwareCursor(int& textureInstanceID, float& hotspotX, float& hotspotY)
{
    textureInstanceID = GetCurrentCursorTexture();
    GetCurrentCursorHotspot(hotspotX, hotspotY);
    return textureInstanceID != 0;
}

void WindowsPlatformServices::CaptureScreenshotIfRequested() { ::CaptureScreenshotIfRequested(); }

int WindowsPlatformServices::GetVideoMemorySizeMB(const char** sourceName) const
{
    return ::GetVideoMemorySizeMB(nullptr, sourceName);
}

bool WindowsPlatformServices::GetDisplayDriverVersion(KavriStr* driverName, uint32_t version[2]) const
{
    return ::GetDisplayDriverVersion(nullptr, driverName, version);
}

void ShowAttachDebuggerPrompt()
{
    static bool shown = false;
    // Only the variable's presence counts: an empty value or "0" shows the box too.
    if (shown || std::getenv("KAVRI_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr)
        return;
    shown = true;
    MessageBox(nullptr, "You can attach a debugger now if you want", "Debug", MB_OK);
}

void InstallPlayerPlatformServices()
{
    InstallPlatformServices(&s_PlatformServices);
    RegisterNScreenBridgeClass();
}

bool WindowsPlatformServices::GetDisplayWindowPlacement(int index, int& x, int& y, int& width, int& height) const
{
    // On false the four outputs keep the caller's values, so they must not be read then.
    const DisplayInfo* display = GetDisplayInfo(index);
    if (display == nullptr || !display->connected)
        return false;
    x = display->x;
    y = display->y;
    width = display->width;
    height = display->height;
    return true;
}

void WindowsPlatformServices::SetDisplayWindow(int index, HWND window)
{
    // An index without an entry is ignored.
    if (DisplayInfo* display = GetDisplayEntry(index))
        display->window = window;
}
