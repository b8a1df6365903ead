// KavriEngine.Coroutine and KavriEngine.ScriptableObject: the managed side's release of a
// coroutine, and script objects that live outside game objects. Also the machine's and the
// graphics device's description (SystemInfo), layer names (LayerMask), the profiler the player
// does not have (Profiler) and KavriEngineInternal.Reproduction.
#include "Platform/Windows/Services/SystemInfo.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/RenderLoops/ShadowMaps.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// --- Coroutine ---
// Runs from the managed object's finalizer, on the collector's thread.
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    // The native coroutine is looked up from the managed object while that object still exists,
    // and only the native side is touched here. Code reached from this call must be fit to run
    // beside the main thread.
    Coroutine::ReleaseManagedReference(GetCoroutineFromManaged(self));
}

// --- ScriptableObject ---
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(MonoObject* self)
{
    CreateScriptableObjectForManagedNew(self);
}

// The looked-up self is dropped and nothing is marked dirty, so whatever checks ScriptingSelf
// makes on the object are the call's entire effect.
void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(MonoObject* self) { ScriptingSelf<MonoBehaviour>(self); }

MonoObject* ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    // The UTF-8 text is a temporary that lives until the end of this statement, so the pointer
    // from c_str() is valid for the length of the call. Storing that pointer in a variable first
    // would leave it dangling.
    return CreateScriptableObjectByName(className.AsUTF8().c_str());
}

MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoObject* type)
{
    // The managed type object itself is handed on, so unlike CreateInstance above there is no name
    // to convert.
    return CreateScriptableObjectFromType(type);
}

// --- LayerMask ---
MonoString* LayerMask_CUSTOM_LayerToName(int layer)
{
    // The cast folds both bounds into one test: -1 becomes 4294967295 and fails it just as an
    // index past the last layer does.
    if (static_cast<unsigned>(layer) >= kNumLayers)
    {
        ErrorString("Layer index out of bounds");
        // The script gets an empty string and an error in the log rather than an exception or a
        // null reference.
        return scripting_string_new("");
    }
    const TagManager* tags = GetTagManagerPtr();
    // With no tag manager the name is empty too, but nothing is logged, unlike the out-of-range
    // case above.
    const KavriStr name = tags != nullptr ? tags->LayerToString(layer) : KavriStr();
    return scripting_string_new_len(name.c_str(), static_cast<unsigned>(name.size()));
}

int LayerMask_CUSTOM_NameToLayer(ICallString name)
{
    const TagManager* tags = GetTagManagerPtr();
    // Without a tag manager the answer is -1, which is outside the range that LayerToName accepts.
    return tags != nullptr ? tags->StringToLayer(name.AsUTF8()) : -1;
}

// --- SystemInfo ---
MonoString* NewManagedString(const KavriStr& text)
{
    // Shared by the text properties below. The length is passed explicitly, so the managed string
    // takes its size from the native one and not from a search for the terminator.
    return scripting_string_new_len(text.c_str(), static_cast<unsigned>(text.size()));
}

MonoString* SystemInfo_Get_Custom_PropOperatingSystem() { return NewManagedString(GetOperatingSystem()); }
MonoString* SystemInfo_Get_Custom_PropProcessorType() { return NewManagedString(GetProcessorType()); }
int SystemInfo_Get_Custom_PropProcessorCount() { return systeminfo::GetProcessorCount(); }
int SystemInfo_Get_Custom_PropSystemMemorySize() { return systeminfo::GetPhysicalMemoryMB(); }
int SystemInfo_Get_Custom_PropGraphicsMemorySize() { return static_cast<int>(GetGraphicsCaps().videoMemoryMB); }
MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    return NewManagedString(GetGraphicsCaps().rendererString);
}
MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return NewManagedString(GetGraphicsCaps().vendorString);
}
MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    return NewManagedString(GetGraphicsCaps().fixedVersionString);
}
int SystemInfo_Get_Custom_PropGraphicsDeviceID() { return static_cast<int>(GetGraphicsCaps().rendererID); }
int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID() { return static_cast<int>(GetGraphicsCaps().vendorID); }
int SystemInfo_Get_Custom_PropGraphicsShaderLevel() { return GetGraphicsCaps().shaderCaps; }
// Only threading mode 1 counts as multithreaded; any other mode answers false.
bool SystemInfo_Get_Custom_PropGraphicsMultiThreaded() { return GetGfxThreadingMode() == 1; }
// The order matters: with render textures disabled the answer is false at once and the device is
// not asked about shadows.
bool SystemInfo_Get_Custom_PropSupportsShadows() { return RenderTexture::IsEnabled() && CheckDeviceSupportsShadows(); }
bool SystemInfo_Get_Custom_PropSupportsRenderTextures() { return RenderTexture::IsEnabled(); }
bool SystemInfo_Get_Custom_PropSupportsRenderToCubemap()
{
    return RenderTexture::IsEnabled() && GetGraphicsCaps().hasRenderToCubemap;
}
bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    // Level 1 is the threshold, so a level of 0 means no image effects even where render textures
    // work.
    return RenderTexture::IsEnabled() && GetGraphicsCaps().imageEffectsLevel >= 1;
}
bool SystemInfo_Get_Custom_PropSupports3DTextures() { return GetGraphicsCaps().has3DTexture; }
bool SystemInfo_Get_Custom_PropSupportsComputeShaders() { return GetGraphicsCaps().hasComputeShader; }
bool SystemInfo_Get_Custom_PropSupportsInstancing() { return GetGraphicsCaps().hasInstancing; }
bool SystemInfo_Get_Custom_PropSupportsStencil() { return GetGraphicsCaps().hasStencil; }
// The capability is kept as a number, and any value but 0 is reported as support.
bool SystemInfo_Get_Custom_PropSupportsSparseTextures() { return GetGraphicsCaps().sparseTextures != 0; }
int SystemInfo_Get_Custom_PropSupportedRenderTargetCount()
{
    // With render textures disabled the count is 0, whatever number of targets the device reports.
    return RenderTexture::IsEnabled() ? GetGraphicsCaps().maxMRTs : 0;
}

bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    // The format indexes a table below, so it must be tested first. The unsigned cast makes a
    // negative value very large, and one comparison refuses both ends. The raise does not return,
    // so the lookup sees only valid indices.
    if (static_cast<unsigned>(format) >= GraphicsCaps::kRenderTextureFormatCount)
        Scripting::RaiseArgumentException(
            "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return RenderTexture::IsEnabled() && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// Texture formats 1 to 59; 0 and negative values are not formats.
bool SystemInfo_CUSTOM_SupportsTextureFormat(int format)
{
    // Subtracting 1 before the cast makes 0 wrap round. With formats 1 to 59 the bound is 58:
    // format 1 gives 0 and passes, 59 gives 58 and passes, 60 gives 59 and is refused, and 0 gives
    // 4294967295 and is refused.
    if (static_cast<unsigned>(format - 1) > GraphicsCaps::kTextureFormatCount - 2)
        Scripting::RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
    // The table is indexed by the format itself, not by the shifted value tested above, so its
    // entry 0 is not reached from here.
    return GetGraphicsCaps().supportsTextureFormat[format];
}

int SystemInfo_Get_Custom_PropNpotSupport() { return GetGraphicsCaps().npot; }
MonoString* SystemInfo_Get_Custom_PropDeviceUniqueIdentifier() { return NewManagedString(GetDeviceUniqueIdentifier()); }
MonoString* SystemInfo_Get_Custom_PropDeviceName() { return NewManagedString(GetDeviceName()); }
MonoString* SystemInfo_Get_Custom_PropDeviceModel() { return NewManagedString(GetDeviceModel()); }
// A desktop has no motion sensors, location service or vibration.
bool SystemInfo_Get_Custom_PropNoDesktopSensor() { return false; }
int SystemInfo_Get_Custom_PropDeviceType() { return 3; } // desktop
int SystemInfo_Get_Custom_PropMaxTextureSize() { return GetGraphicsCaps().maxTextureSize; }

// --- Profiler: the player has none ---
bool Profiler_Get_Custom_PropNotSupported() { return false; }
// There is no log file to name, so the script gets a null string and not an empty one.
MonoString* Profiler_Get_Custom_PropLogFile() { return nullptr; }

// Used by the two property setters only. The sample and frame calls below have empty bodies, so a
// script full of BeginSample calls does not fill the log.
void ReportProfilerNotSupported() { ErrorString("Profiler is not supported in this build"); }
void Profiler_Set_Custom_PropLogFile(ICallString) { ReportProfilerNotSupported(); }
void Profiler_Set_Custom_PropNotSupported(bool) { ReportProfilerNotSupported(); }
void Profiler_CUSTOM_AddFramesFromFile(ICallString) {}
// Samples are discarded, so an unmatched BeginSample or EndSample has no consequence here.
void Profiler_CUSTOM_BeginSample(ICallString, MonoObject*) {}
void Profiler_CUSTOM_BeginSampleOnly(ICallString) {}
void Profiler_CUSTOM_EndSample() {}
// This and the next two queries answer a constant 0, while the three totals after them are real
// figures from the memory manager.
unsigned Profiler_Get_Custom_PropUsedHeapSize() { return 0; }
int Profiler_CUSTOM_GetRuntimeMemorySize(MonoObject*) { return 0; }
unsigned Profiler_CUSTOM_GetNoMonoHeap() { return 0; }
unsigned Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    // The manager's figure is narrowed to the unsigned type this call returns, as in the two
    // totals below.
    return static_cast<unsigned>(GetMemoryManager().GetTotalAllocatedMemory());
}
unsigned Profiler_CUSTOM_GetTotalReservedMemory()
{
    return static_cast<unsigned>(GetMemoryManager().GetTotalReservedMemory());
}
unsigned Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    return static_cast<unsigned>(GetMemoryManager().GetTotalUnusedReservedMemory());
}

// --- KavriEngineInternal.Reproduction ---
void Reproduction_CUSTOM_CaptureScreenshot()
{
    // No image is captured on any path; the call consists of raising this exception.
    Scripting::RaiseFormattedException("This method only works with internal development builds.");
}
} // namespace
