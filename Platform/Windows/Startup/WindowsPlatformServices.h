#pragma once
// The player's platform table (Runtime/Foundation/Platform/PlatformServices.h) on this platform:
// the machine's processors, session and memory, the display adapter's memory and driver, the
// display table's places and windows for further displays, start-up errors into the error text
// the start-up shows, the debugger prompt, native plug-ins from the data folder's "Plugins"
// folder, the WindowsScreenManager, the cursor cache and screenshots.
#include "Runtime/Foundation/Platform/PlatformServices.h"

class WindowsPlatformServices final : public PlatformServices
{
public:
    int GetProcessorCount() const override;
    bool IsInteractiveSession() const override;
    int GetPhysicalMemoryMB() const override;
    int GetVideoMemorySizeMB(const char** sourceName) const override;
    bool GetDisplayDriverVersion(KavriStr* driverName, uint32_t version[2]) const override;
    bool GetDisplayWindowPlacement(int index, int& x, int& y, int& width, int& height) const override;
    void SetDisplayWindow(int index, HWND__* window) override;
    void AddErrorMessage(const char* text) override;
    void ShowAttachDebuggerPrompt() override;
    const char* FindNativePlugin(const char* name) override;
    ScreenManager* CreateScreenManager() override;
    void DestroyCursors() override;
    bool GetSoftwareCursor(int& textureInstanceID, float& hotspotX, float& hotspotY) override;
    void CaptureScreenshotIfRequested() override;
};

// At start-up, before the engine starts: installs the platform table, the settings' Direct3D 11
// choice for device selection, and the remote screen's engine class in place of the object
// model's stand-in. Safe to call again.
void InstallPlayerPlatformServices();

// Once per process, when "KAVRI_GIVE_CHANCE_TO_ATTACH_DEBUGGER" is set: a box that waits until
// it is dismissed, so a debugger can be attached.
void ShowAttachDebuggerPrompt();
