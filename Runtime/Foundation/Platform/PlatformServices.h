#pragma once
#include <cstdint>
// The one table through which the engine reaches the platform it runs on: what the machine
// offers (processors, memory, whether someone sits in front of it, the user's folders), how
// start-up errors reach
// the user, the debugger prompt, the native plug-ins scripts import, and the platform's side of
// the screen (its screen manager, its cursors, screenshots, the windows of further displays).
//
// The platform layer derives from PlatformServices and installs its object once at start-up,
// before any engine thread runs. Until then, and in programs that have no platform (tools,
// most tests), GetPlatformServices answers with the base class itself, whose answers are those
// of an absent platform; each function notes its own. Tests may install a subclass of their own.
//
// The screen manager is the player's type (Runtime/Player/ScreenManager.h); this layer only
// hands the platform's object to the player, which owns it.
#include "Runtime/Foundation/Containers/KavriString.h"

class ScreenManager;
struct HWND__;

class PlatformServices
{
public:
    constexpr PlatformServices() = default;

    // --- The machine (any thread) ---

    // Logical processors; without a platform 1.
    virtual int GetProcessorCount() const;
    // Whether the run is interactive (not batch mode, not automated); without a platform true.
    virtual bool IsInteractiveSession() const;
    // Installed memory in MB; without a platform 0 (unknown).
    virtual int GetPhysicalMemoryMB() const;
    // The user's per-application data folder, the base of the games' persistent-data folders:
    // $XDG_DATA_HOME, else $HOME/.local/share (only absolute values count); empty when neither
    // is set.
    virtual KavriStr GetUserDataFolder() const;
    // The temporary folder: $TMPDIR when it is absolute, else /tmp.
    virtual KavriStr GetTemporaryFolder() const;

    // --- The display adapter (the graphics devices, while they fill their capability records) ---

    // The video memory of the adapter showing the main window, in MB, and the name of the source
    // that answered; without a platform 0 and an empty name.
    virtual int GetVideoMemorySizeMB(const char** sourceName) const;
    // The display driver's name and version (major << 16 | minor, build << 16 | revision);
    // without a platform false.
    virtual bool GetDisplayDriverVersion(KavriStr* driverName, uint32_t version[2]) const;

    // --- Further displays (a graphics device opening a display's window; main thread) ---

    // Where display `index` of the platform's display table shows a window of its own: its place
    // on the virtual screen and its rendering size. False, outputs untouched, for an index
    // outside the table or a display without a monitor; without a platform false.
    virtual bool GetDisplayWindowPlacement(int index, int& x, int& y, int& width, int& height) const;
    // The window that shows display `index` from now on (scripts place it through the table).
    // Without a platform nothing.
    virtual void SetDisplayWindow(int index, HWND__* window);

    // --- Errors and debugging (main thread) ---

    // An error the user must learn of at start-up: the platform adds it to the start-up error
    // text it shows when the start-up fails. Without a platform it is logged as an error.
    virtual void AddErrorMessage(const char* text);
    // Lets a debugger be attached before the engine starts, when the environment asks for it;
    // without a platform nothing.
    virtual void ShowAttachDebuggerPrompt();

    // --- Native plug-ins (any thread: assemblies also load on the loading thread) ---

    // The file to load for a library name a script imports; the platform loads it and registers
    // its entry points. When the game ships no such plug-in: null (also without a platform) or
    // the name unchanged, which leaves it to the scripting runtime's own search.
    virtual const char* FindNativePlugin(const char* name);

    // --- The screen (main thread) ---

    // The platform's screen manager, made once during engine initialisation without graphics;
    // the player owns and deletes it. Null (also without a platform): the player's neutral
    // screen manager answers.
    virtual ScreenManager* CreateScreenManager();
    // At engine shutdown, before the screen manager goes: the cursor cache destroys its system
    // cursors. Without a platform nothing.
    virtual void DestroyCursors();
    // The software cursor the frame draws over the game at the mouse position: its texture's
    // instance ID and hotspot (pixels from the top-left corner). False when the cursor in use is
    // a system cursor (also without a platform).
    virtual bool GetSoftwareCursor(int& textureInstanceID, float& hotspotX, float& hotspotY);
    // The frame's step after rendering: the screenshot a script asked for is captured. Without
    // a platform nothing.
    virtual void CaptureScreenshotIfRequested();

protected:
    // Never deleted through this type: an installed object lives until the process ends.
    ~PlatformServices() = default;
    PlatformServices(const PlatformServices&) = default;
    PlatformServices& operator=(const PlatformServices&) = default;
};

// The installed services, or the base class's answers when none are installed.
PlatformServices& GetPlatformServices();
// Installs the services (null: back to the base class's answers). At start-up, or in tests
// while no engine thread asks; the object must outlive its installation.
void InstallPlatformServices(PlatformServices* services);
