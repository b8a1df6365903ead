/*
 * Chooses the graphics device at start-up and keeps the process-wide pointers to it. The forced
 * choices taken from the command line become creation flags, and the flags decide whether
 * CreateClientGfxDevice puts a client in front of the back-end or returns the back-end itself. A
 * forced renderer that fails falls through to the default order, and whatever comes out is
 * installed as the current device. The switches must therefore be parsed and the back-end creators
 * filled in before selection runs. The device pointers, the owner and the threading mode are plain
 * variables without a lock, so changes to them must not overlap with use on other threads.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include <atomic>
#include <thread>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

namespace
{
// Written on the main thread during start-up and shutdown, except the owner, which the render
// thread sets when it takes the real device over.
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;
std::thread::id s_RealGfxDeviceOwner;
int s_ThreadingMode = kGfxThreadingModeDirect;

// One past the last GfxThreadingMode, because 0 is itself a mode that can be forced (direct) and
// so cannot stand for "no choice".
const int kThreadingNotForced = 3;
GfxDeviceRenderer s_ForcedRenderer = kGfxRendererNone;
int s_ForcedThreading = kThreadingNotForced;
bool s_ForcedReferenceDevice = false;

const char* const kReferenceDeviceError =
    "Failed to initialize Direct3D 9 REF device.\r\nMake sure you have DX9 SDK installed.";
const char* const kNoDeviceError =
    "Failed to initialize Direct3D 9.\r\nMake sure you have DirectX 9.0c installed, have drivers for your\r\n"
    "graphics card and have not disabled 3D acceleration\r\nin display settings.";

// Set and sent on one thread (the main thread's GUI repaint); other threads only read it.
std::atomic<GfxDeviceHeldDrawsSender> s_HeldDrawsSender{nullptr};
// Has meaning only while a sender is set; clearing the sender leaves the old id here.
std::atomic<std::thread::id> s_HeldDrawsThread;

void SendHeldDraws()
{
    // Relaxed order is enough: a thread that finds its own id here stored both values itself, and
    // any other thread leaves without using the sender.
    GfxDeviceHeldDrawsSender send = s_HeldDrawsSender.load(std::memory_order_relaxed);
    if (send == nullptr || std::this_thread::get_id() != s_HeldDrawsThread.load(std::memory_order_relaxed))
        return;
    // Cleared before the call, since a sender that asks for the device comes back through this
    // function and would otherwise recurse without end.
    s_HeldDrawsSender.store(nullptr, std::memory_order_relaxed);
    send();
}

void ShowStartupError(const char* text) { GetPlatformServices().AddErrorMessage(text); }

// Whatever back-end the device is, the native plug-ins learn of its creation and its shutdown.
void TellPluginsOfDevice(GfxDevice& device, GfxDeviceEventType event)
{
    if (auto tell = GetGfxDeviceHooks().pluginsSetGraphicsDevice)
        tell(device.GetNativeGfxDevice(), device.GetRenderer(), event);
}

// Renderers whose forced creation still goes through the client.
bool IsClientRenderer(int renderer)
{
    // Matters for a forced renderer alone. Forcing 0, 4 or 8 gives the bare real device even on a
    // threaded run, while 11 keeps the client; the default order puts the client in front of
    // OpenGL too.
    switch (renderer)
    {
        case 1:
        case 2:
        case 6:
        case 11:
        case 12:
        case 13:
        case 14: return true;
        default: return false;
    }
}

// The threaded bit and the direct bit can both be set. With direct forced on an interactive
// machine with 8 processors the result is 1 | 4 = 5, and CreateClientGfxDevice tests the
// real-device bit first, so no client is made.
uint32_t ComputeCreationFlags()
{
    uint32_t flags = 0;
    bool threaded;
    if (s_ForcedThreading == kGfxThreadingModeThreaded)
        threaded = true;
    else if (s_ForcedThreading == kGfxThreadingModeNonThreadedClient)
        threaded = false;
    else
    {
        const PlatformServices& platform = GetPlatformServices();
        const int processors = platform.GetProcessorCount();
        const bool interactive = platform.IsInteractiveSession();
        threaded = processors > 1 && interactive;
    }
    if (threaded)
        flags |= kGfxCreateThreaded;
    if (s_ForcedThreading == kGfxThreadingModeDirect)
        flags |= kGfxCreateRealDeviceOnly;
    if (s_ForcedReferenceDevice)
        flags |= kGfxCreateReferenceDevice;
    return flags;
}

// Whether this build holds a back-end for the renderer. The Direct3D back-ends exist only in the
// Winelib player: the native player never tries them, so its log holds no failures of devices
// it could not have.
bool IsRendererBuiltIn(GfxDeviceRenderer renderer)
{
    const GfxBackEndCreators& creators = GetGfxBackEndCreators();
    switch (renderer)
    {
        case kGfxRendererD3D9: return creators.createD3D9 != nullptr;
        case kGfxRendererD3D11: return creators.createD3D11 != nullptr;
        // An OpenGL or OpenGL ES back-end without a creator is not noticed here; its creation
        // simply answers null later.
        default: return true;
    }
}

GfxDevice* CreateBuiltInGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    return IsRendererBuiltIn(renderer) ? CreateClientGfxDevice(renderer, flags) : nullptr;
}

// The default order: Direct3D 11 first when the player settings ask for it, then Direct3D 9,
// Direct3D 11 and OpenGL; renderers this build lacks are passed over. Null (after telling the
// user) when nothing starts.
GfxDevice* CreateDefaultGfxDevice(uint32_t flags)
{
    // The settings may not be loaded yet; Direct3D 9 is then the first choice.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    GfxDevice* device = nullptr;
    if (settings != nullptr && settings->m_UseDX11)
        device = CreateBuiltInGfxDevice(kGfxRendererD3D11, flags);
    if (!device)
        device = CreateBuiltInGfxDevice(kGfxRendererD3D9, flags);
    if (device)
        return device;
    const bool d3d9 = IsRendererBuiltIn(kGfxRendererD3D9);
    // A request for the reference device ends the search here instead of falling back to another
    // renderer. In a build without Direct3D 9 the flag stops nothing and the search goes on.
    if ((flags & kGfxCreateReferenceDevice) && d3d9)
    {
        ShowStartupError(kReferenceDeviceError);
        return nullptr;
    }
    if (d3d9)
        printf_console("D3D9 initialization failed\n");
    const bool d3d11 = IsRendererBuiltIn(kGfxRendererD3D11);
    device = CreateBuiltInGfxDevice(kGfxRendererD3D11, flags);
    if (device)
        return device;
    if (d3d11)
        printf_console("D3D11 initialization failed\n");
    if (d3d9 || d3d11)
        printf_console("D3D9/D3D11 initialization failed, trying OpenGL\n");
    device = CreateClientGfxDevice(kGfxRendererOpenGL, flags);
    if (!device)
        ShowStartupError(kNoDeviceError);
    return device;
}

const char* RendererName(int renderer)
{
    switch (renderer)
    {
        case kGfxRendererOpenGL: return "OpenGL";
        case kGfxRendererD3D9: return "Direct3D 9";
        case kGfxRendererD3D11: return "Direct3D 11";
        case kGfxRendererNull: return "null (nothing is drawn)";
        case kGfxRendererOpenGLES20: return "OpenGL ES 2.0";
        case kGfxRendererOpenGLES30: return "OpenGL ES 3.0";
        default: return "unknown";
    }
}
}

// The table is made on the first call and handed out by reference, so a creator stored in it stays
// for the rest of the run.
GfxBackEndCreators& GetGfxBackEndCreators()
{
    // The threaded client is part of this library; the back-ends fill in their own creators.
    static GfxBackEndCreators s_Creators = [] {
        GfxBackEndCreators creators;
        creators.createClient = &CreateGfxDeviceClient;
        return creators;
    }();
    return s_Creators;
}

void SetGfxDeviceHeldDrawsSender(GfxDeviceHeldDrawsSender send)
{
    // The calling thread becomes the one that sends, so this must be called on the thread that
    // holds the draws back.
    if (send != nullptr)
        s_HeldDrawsThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    s_HeldDrawsSender.store(send, std::memory_order_relaxed);
}

// Needs a current device: the pointer is dereferenced unchecked, so ask IsGfxDevice first where
// there may be none.
GfxDevice& GetGfxDevice()
{
    SendHeldDraws();
    return *s_GfxDevice;
}
void SetGfxDevice(GfxDevice* device) { s_GfxDevice = device; }
bool IsGfxDevice() { return s_GfxDevice != nullptr; }

void DestroyGfxDevice()
{
    // The plug-ins are told before the delete because the native pointer and the renderer are read
    // from the live device.
    if (s_GfxDevice != nullptr)
        TellPluginsOfDevice(*s_GfxDevice, kGfxDeviceEventShutdown);
    KAVRI_DELETE(s_GfxDevice, kMemGfxDevice);
    s_GfxDevice = nullptr;
}

GfxDevice& GetRealGfxDevice()
{
    SendHeldDraws();
    return s_RealGfxDevice ? *s_RealGfxDevice : *s_GfxDevice;
}

namespace
{
thread_local BuiltinShaderParamValues* t_BuiltinParamValues = nullptr;
}

BuiltinShaderParamValues* GetThreadBuiltinParamValues() { return t_BuiltinParamValues; }

// Scopes nest: each one remembers the value it replaced. They must end in reverse order and on the
// thread that opened them, as the destructor writes the variable of the thread it runs on. The
// values are not owned.
ScopedBuiltinParamValues::ScopedBuiltinParamValues(BuiltinShaderParamValues* values) : m_Previous(t_BuiltinParamValues)
{
    t_BuiltinParamValues = values;
}

ScopedBuiltinParamValues::~ScopedBuiltinParamValues() { t_BuiltinParamValues = m_Previous; }

// Only replaces the pointer; a device registered earlier is not deleted.
void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
    s_RealGfxDeviceOwner = std::this_thread::get_id();
}

void SetRealGfxDeviceThreadOwner() { s_RealGfxDeviceOwner = std::this_thread::get_id(); }

bool IsRealGfxDeviceThreadOwner() { return !s_RealGfxDevice || s_RealGfxDeviceOwner == std::this_thread::get_id(); }

// The owner id stays behind, but IsRealGfxDeviceThreadOwner ignores it once the pointer is null.
void DestroyRealGfxDevice()
{
    KAVRI_DELETE(s_RealGfxDevice, kMemGfxDevice);
    s_RealGfxDevice = nullptr;
}

void SetGfxThreadingMode(int mode) { s_ThreadingMode = mode; }
int GetGfxThreadingMode() { return s_ThreadingMode; }

GfxDeviceRenderer GetForcedGfxRenderer() { return s_ForcedRenderer; }
void SetForcedGfxRenderer(GfxDeviceRenderer renderer) { s_ForcedRenderer = renderer; }
int GetForcedGfxThreading() { return s_ForcedThreading; }
bool GetForcedReferenceDevice() { return s_ForcedReferenceDevice; }

void ResetGfxDeviceCommandLine()
{
    s_ForcedRenderer = kGfxRendererNone;
    s_ForcedThreading = kThreadingNotForced;
    s_ForcedReferenceDevice = false;
}

void ParseGfxDeviceCommandLine()
{
    // The first match wins here: direct beats st, and st beats mt, in whatever order they were
    // typed. A switch that is absent leaves the earlier value alone.
    if (HasARGV("force-gfx-direct"))
        s_ForcedThreading = kGfxThreadingModeDirect;
    else if (HasARGV("force-gfx-st"))
        s_ForcedThreading = kGfxThreadingModeNonThreadedClient;
    else if (HasARGV("force-gfx-mt"))
        s_ForcedThreading = kGfxThreadingModeThreaded;

    struct RendererSwitch
    {
        const char* option;
        GfxDeviceRenderer renderer;
    };
    // The table order is the precedence, as each match overwrites the one before. Given both
    // force-d3d9 and force-opengl, OpenGL is chosen.
    static const RendererSwitch kSwitches[] = {{"force-d3d9", kGfxRendererD3D9},
                                               {"force-opengl", kGfxRendererOpenGL},
                                               {"force-d3d11", kGfxRendererD3D11},
                                               {"force-gles20", kGfxRendererOpenGLES20},
                                               {"force-gles30", kGfxRendererOpenGLES30}};
    for (const RendererSwitch& entry : kSwitches)
        if (HasARGV(entry.option))
            s_ForcedRenderer = entry.renderer;

    // Sets the reference flag without forcing a renderer, so player settings that ask for Direct3D
    // 11 still have it tried first.
    if (HasARGV("force-d3d9-ref"))
        s_ForcedReferenceDevice = true;
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool referenceDevice)
{
    GfxBackEndCreators& creators = GetGfxBackEndCreators();
    switch (renderer)
    {
        case kGfxRendererOpenGL: return creators.createOpenGL ? creators.createOpenGL(renderer) : nullptr;
        case kGfxRendererOpenGLES20:
        case kGfxRendererOpenGLES30:
            // Once an OpenGL ES creator is installed its failure is final; the OpenGL creator
            // stands in only when there is none.
            if (creators.createOpenGLES)
                return creators.createOpenGLES(renderer);
            return creators.createOpenGL ? creators.createOpenGL(renderer) : nullptr;
        case kGfxRendererD3D9: return creators.createD3D9 ? creators.createD3D9(referenceDevice) : nullptr;
        case kGfxRendererD3D11: return creators.createD3D11 ? creators.createD3D11() : nullptr;
        case kGfxRendererNull: return CreateNullGfxDevice();
        default: return nullptr;
    }
}

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    GfxBackEndCreators& creators = GetGfxBackEndCreators();
    // Without a threaded client to put in front, the back-end itself is the device: selection
    // must not skip a back-end that would start.
    if ((flags & kGfxCreateRealDeviceOnly) || creators.createClient == nullptr)
        return CreateRealGfxDevice(renderer, (flags & kGfxCreateReferenceDevice) != 0);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    printf_console("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // Set before the client is made, so that code running during creation already reads the new
    // mode. A failure puts it back to direct, which the real-device path above relies on because
    // it never sets the mode itself.
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreadedClient);
    GfxDevice* client = creators.createClient(renderer, flags);
    if (!client)
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    return client;
}

bool SelectAndCreateGfxDevice()
{
    uint32_t flags = ComputeCreationFlags();
    GfxDevice* device = nullptr;
    // None is -1, so the test must let 0 through: that is OpenGL.
    if (s_ForcedRenderer >= 0)
    {
        printf_console("Forcing GfxDevice: %d\n", int(s_ForcedRenderer));
        // The extra bit goes into a copy, so the default order after a failed forced renderer
        // still works with the original flags.
        const uint32_t forcedFlags = IsClientRenderer(s_ForcedRenderer) ? flags : flags | kGfxCreateRealDeviceOnly;
        device = CreateClientGfxDevice(s_ForcedRenderer, forcedFlags);
    }
    if (!device)
        device = CreateDefaultGfxDevice(flags);

    // Installed even when null, which makes IsGfxDevice answer false after a failed selection.
    SetGfxDevice(device);
    GetGraphicsCaps().ComputeDerivedCaps(GetPlatformServices().GetPhysicalMemoryMB());
    if (device != nullptr)
    {
        printf_console("GfxDevice: the %s renderer runs\n", RendererName(device->GetRenderer()));
        // Told last, when the device is already current and the derived caps are computed.
        TellPluginsOfDevice(*device, kGfxDeviceEventInitialize);
    }
    return device != nullptr;
}

namespace
{
// Atomic because the settings write these while devices may read them on another thread. Each
// value stands alone; nothing ties a change of one to the other.
std::atomic<int> s_PresentVSyncCount{0};
std::atomic<int> s_PresentAntiAliasing{0};
}

// Held to 0 to 4: -1 becomes 0 and 7 becomes 4.
void SetPresentVSyncCount(int count) { s_PresentVSyncCount = count < 0 ? 0 : (count > 4 ? 4 : count); }
int GetPresentVSyncCount() { return s_PresentVSyncCount; }
// Only negative counts are corrected; there is no upper limit here, so a device must expect counts
// it does not support.
void SetPresentAntiAliasing(int samples) { s_PresentAntiAliasing = samples < 0 ? 0 : samples; }
int GetPresentAntiAliasing() { return s_PresentAntiAliasing; }
