#pragma once
// The process-wide facts about the graphics device (which device is current, which real device
// sits behind a threaded client and which thread owns it, how rendering is threaded) and the
// choice of back-end at start-up.
//
// Start-up calls ParseGfxDeviceCommandLine while it reads its options (in batch mode it then
// forces renderer 4, the null device, overriding every renderer switch), fills
// GetGfxDeviceHooks() and calls SelectAndCreateGfxDevice from graphics initialisation.
// Selection asks the platform table (PlatformServices.h) for the processor count, the
// interactive session and the physical memory, and hands it the errors the user must see;
// without a platform it takes one processor, an interactive session and unknown memory, and
// logs the errors. Tools/GfxDeviceTool (kavri-gfx-device) does exactly this and prints the result.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
struct BuiltinShaderParamValues;

// Threading modes.
enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,           // the current device is a real device
    kGfxThreadingModeThreaded = 1,         // a client with a worker thread
    kGfxThreadingModeNonThreadedClient = 2 // a client that replays its commands itself
};

// Creation flags of CreateClientGfxDevice.
enum GfxCreateDeviceFlags : uint32_t
{
    kGfxCreateThreaded = 1 << 0,
    kGfxCreateReferenceDevice = 1 << 1, // the Direct3D 9 reference rasteriser
    kGfxCreateRealDeviceOnly = 1 << 2,  // no client: the real device becomes the current device
    kGfxCreateClientOnly = 1 << 3,
    kGfxCreateNoWorker = 1 << 4
};

// Creators of the back-ends that live in their own folders and of the threaded client. A null
// creator (a back-end not built in) fails, which makes selection fall back. The runtime's
// start-up fills createOpenGL (InstallGfxDeviceOpenGL) and createOpenGLES for renderers 8 and 11
// (InstallGfxDeviceOpenGLES). createClient starts as the device client of this library
// (CreateGfxDeviceClient, threaded/GfxDeviceClient.h); without it a back-end is created directly.
struct GfxBackEndCreators
{
    GfxDevice* (*createOpenGL)(GfxDeviceRenderer renderer) = nullptr;   // renderer 0 (and 8 and 11 without the next)
    GfxDevice* (*createOpenGLES)(GfxDeviceRenderer renderer) = nullptr; // renderers 8 and 11
    GfxDevice* (*createD3D9)(bool referenceDevice) = nullptr;
    GfxDevice* (*createD3D11)() = nullptr;
    // The client around a real device of the renderer (creation flags as given); null when the
    // real device cannot be created.
    GfxDevice* (*createClient)(GfxDeviceRenderer renderer, uint32_t flags) = nullptr;
};
GfxBackEndCreators& GetGfxBackEndCreators();

GfxDevice& GetGfxDevice();
void SetGfxDevice(GfxDevice* device);
bool IsGfxDevice();
// Deletes the current device (nothing when there is none).
void DestroyGfxDevice();

// Draws a layer above holds back to send together (the immediate-mode GUI's draw list). While a
// sender is set, the first GetGfxDevice or GetRealGfxDevice on the thread that set it clears it
// and calls it, before handing the device out: whatever else then uses the device (or frees a
// texture's device name) finds the held draws already made, in their order. Null clears it.
using GfxDeviceHeldDrawsSender = void (*)();
void SetGfxDeviceHeldDrawsSender(GfxDeviceHeldDrawsSender send);

// The registered real device, or the current device when none is registered.
GfxDevice& GetRealGfxDevice();
// Registers the real device and records the calling thread as its owner.
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwner();
// True when no real device is registered or the calling thread owns it.
bool IsRealGfxDeviceThreadOwner();
void DestroyRealGfxDevice();

// The built-in values property lookups read on the calling thread, or null for the usual rule
// (the device in front's on the main thread, the real device's elsewhere). While the render
// thread runs a command the main thread waits for, it reads the device in front's values, which
// the main thread set and does not touch while it waits (ScopedBuiltinParamValues).
BuiltinShaderParamValues* GetThreadBuiltinParamValues();
class ScopedBuiltinParamValues
{
public:
    explicit ScopedBuiltinParamValues(BuiltinShaderParamValues* values);
    ~ScopedBuiltinParamValues();
    ScopedBuiltinParamValues(const ScopedBuiltinParamValues&) = delete;
    ScopedBuiltinParamValues& operator=(const ScopedBuiltinParamValues&) = delete;

private:
    BuiltinShaderParamValues* m_Previous;
};

void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();

// Reads "force-gfx-direct", "force-gfx-st", "force-gfx-mt", the renderer switches
// ("force-d3d9", "force-opengl", "force-d3d11", "force-gles20", "force-gles30"; the last one
// given in that order wins) and "force-d3d9-ref".
void ParseGfxDeviceCommandLine();
// -1 = none.
GfxDeviceRenderer GetForcedGfxRenderer();
void SetForcedGfxRenderer(GfxDeviceRenderer renderer);
// 3 = not forced; otherwise a GfxThreadingMode.
int GetForcedGfxThreading();
bool GetForcedReferenceDevice();
// Forgets the command-line choices (forced renderer -1, threading 3, no reference device).
void ResetGfxDeviceCommandLine();

// The factory of real devices: null for an unknown renderer or a back-end that cannot start.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool referenceDevice);
// With kGfxCreateRealDeviceOnly, or when no client creator is filled in, the real device itself;
// otherwise the client around it.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);

// Chooses, creates and installs the device; true when a device exists afterwards. A back-end
// chosen on a run with more than one processor in an interactive session gets the threaded
// client in front of it, other runs a client without render thread ("force-gfx-..." overrides
// the choice). Selection and DestroyGfxDevice tell the native plug-ins of the device's creation
// and shutdown (events 0 and 1, with its native pointer and renderer), whatever the back-end.
bool SelectAndCreateGfxDevice();

// What presentation is asked for by the current quality level: the vertical-sync count (0 none)
// and the window's sample count (0 or 1 none). The quality settings set both whenever a level is
// applied or one of them changes; devices read them when they make their window contexts and
// (the vertical sync) before each presentation.
void SetPresentVSyncCount(int count);
int GetPresentVSyncCount();
void SetPresentAntiAliasing(int samples);
int GetPresentAntiAliasing();
