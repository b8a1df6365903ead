/*
 * Holds the parts of a graphics device that do not depend on the API: cached state, built-in
 * shader parameters, ID allocation, statistics and the lifetime of shared data. The property-based
 * setters resolve their values at the time of the call and pass them to the plain setters.
 * Matrices and light data are converted on the CPU and stored in m_BuiltinParams, so the view
 * matrix must be set before the lights that depend on it. The dynamic buffer is created on first
 * use and can be deleted and created again. Texture and compute buffer IDs come from process-wide
 * counters, not from one device.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/Foundation/Utility/VersionedHandle.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDevice/GfxPropertyResolver.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

namespace
{
// Values up to 10 are never produced: the first ID handed out is 11.
std::atomic<uint32_t> s_TextureIDCounter{10};
// The first compute buffer ID is 1.
std::atomic<uint32_t> s_ComputeBufferIDCounter{0};
}

// The record is built on the first call, so it can be filled in whatever order static objects are
// initialised.
GfxDeviceHooks& GetGfxDeviceHooks()
{
    static GfxDeviceHooks s_Hooks;
    return s_Hooks;
}

// The flags are independent and several may be set; the work then runs in the order below. An
// unset hook skips its step.
void ApplyDeviceResetFlags(int flags)
{
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    if ((flags & kGfxResetReloadTextures) != 0 && hooks.reloadAllTextures != nullptr)
        hooks.reloadAllTextures();
    if ((flags & kGfxResetReloadShaders) != 0)
        GetGfxShaderServices().ReloadAllShaders();
    if ((flags & kGfxResetReleaseRenderTextures) != 0 && hooks.releaseAllRenderTextures != nullptr)
        hooks.releaseAllRenderTextures();
}

GfxDevice::GfxDevice()
{
    std::fill(m_FogParams, m_FogParams + 7, -1.0f);
    m_Stats.ResetCounters();
    m_SavedStats.ResetCounters();
    m_SkinHandles = KAVRI_NEW(VersionedHandleAllocator, kMemGfxDevice)(kMemGfxDevice);
    m_Immediate = KAVRI_NEW(ImmediateModeCollector, kMemGfxDevice)(*this);
    TextureIdMap::Initialize();
}

GfxDevice::~GfxDevice()
{
    // Jobs are ended before the job array and the handle allocator go. The dynamic buffer's
    // destructor calls back into this device to delete its buffers, so it goes while the members
    // are still there.
    EndAllSkinningJobs();
    DeleteDynamicVBO();
    ReleaseSharedBuffers();
    KAVRI_FREE(kMemGfxDevice, m_SkinJobs);
    KAVRI_DELETE(m_SkinHandles, kMemGfxDevice);
}

void GfxDevice::DestroySubProgram(Tintral::SubProgram* subProgram)
{
    if (subProgram != nullptr)
        GetGfxShaderServices().DestroySubProgram(*this, subProgram);
}

// Puts the cached cull and fog values back to -1, the same fill the constructor gives the fog
// parameters.
void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
    m_FogMode = -1;
    std::fill(m_FogParams, m_FogParams + 7, -1.0f);
    if (m_Immediate)
        m_Immediate->ResetCurrentVertex();
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The code below negates in place, so a repeated call with the same value would undo the flip
    // if it got through.
    if (m_InvertProjectionMatrix == invert)
        return;
    m_InvertProjectionMatrix = invert;
    m_BuiltinParams.vectors[kShaderVecProjectionParams].x = invert ? -1.0f : 1.0f;
    // Flipping the y row of the device projection flips rendering vertically.
    Matrix4x4f& projection = m_BuiltinParams.matrices[kShaderMatProj];
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& world, int transformType)
{
    SetWorldMatrix(world);
    // Bit value 4 of the type selects the backface mode: types 4 and 5 turn it on, type 3 turns it
    // off.
    SetBackfaceMode((transformType & 4) != 0);
}

void GfxDevice::SetLODFade(float fade)
{
    // Reduces the fade to sixteen steps from 0 to 15/16: 0.3 gives floor(4.8) / 16 = 0.25. The
    // upper clamp matters at 1.0, which would give 16/16 and now gives 0.9375. The exact fade is
    // passed beside it in x.
    const float quantized = std::min(std::floor(fade * 16.0f), 15.0f) / 16.0f;
    m_BuiltinParams.SetVector(kShaderVecLODFade, Vector4f(fade, quantized, 0.0f, 0.0f));
}

void GfxDevice::LogRecordingUnsupported() { ErrorString("GfxDevice does not support recording"); }

void GfxDevice::SetBlendStateFromProperties(const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                                            const GfxPropertyResolver& properties)
{
    // While recording, the call is refused with an error and the state stays as it was. The same
    // holds for the other property-based setters.
    if (m_IsRecording)
        return LogRecordingUnsupported();
    SetBlendState(state, properties.Resolve(alphaRef));
}

void GfxDevice::SetColorFromProperties(const ShaderPropertyBoundVector& color, const GfxPropertyResolver& properties)
{
    if (m_IsRecording)
        return LogRecordingUnsupported();
    SetColor(properties.Resolve(color).GetPtr());
}

namespace
{
void StoreResolvedVector(const Vector4f& value, float out[4]) { memcpy(out, value.GetPtr(), sizeof(float) * 4); }
}

void GfxDevice::SetMaterialFromProperties(const ShaderPropertyBoundVector& ambient,
                                          const ShaderPropertyBoundVector& diffuse,
                                          const ShaderPropertyBoundVector& specular,
                                          const ShaderPropertyBoundVector& emission,
                                          const ShaderPropertyBoundFloat& shininess,
                                          const GfxPropertyResolver& properties)
{
    if (m_IsRecording)
        return LogRecordingUnsupported();
    // All values are resolved into one record first, so the material is set in a single call.
    GfxMaterialParams params;
    StoreResolvedVector(properties.Resolve(ambient), params.ambient);
    StoreResolvedVector(properties.Resolve(diffuse), params.diffuse);
    StoreResolvedVector(properties.Resolve(specular), params.specular);
    StoreResolvedVector(properties.Resolve(emission), params.emissive);
    params.shininess = properties.Resolve(shininess);
    SetMaterial(params);
}

void GfxDevice::EnableFogFromProperties(int fogMode, const ShaderPropertyBoundFloat& start,
                                        const ShaderPropertyBoundFloat& end, const ShaderPropertyBoundFloat& density,
                                        const ShaderPropertyBoundVector& color, const GfxPropertyResolver& properties)
{
    if (m_IsRecording)
        return LogRecordingUnsupported();
    GfxFogParams fog;
    // The mode comes straight from the caller; the other fog values are looked up in the
    // properties.
    fog.mode = fogMode;
    StoreResolvedVector(properties.Resolve(color), fog.color);
    fog.start = properties.Resolve(start);
    fog.end = properties.Resolve(end);
    fog.density = properties.Resolve(density);
    EnableFog(fog);
}

namespace
{
// Never usable: what a device that reads no program texts gives for each.
class UnreadGpuProgram : public GpuProgram
{
};
} // namespace

// Ignores both arguments and returns an object that stands for an unusable program.
// DestroyGpuProgram frees it under the same memory label.
GpuProgram* GfxDevice::CreateGpuProgram(const char*, GpuProgramCreation&)
{
    return KAVRI_NEW(UnreadGpuProgram, kMemShader)();
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program) { KAVRI_DELETE(program, kMemShader); }

// Compares each side with the limit by itself, so with a limit of 4096 a 4096 by 4096 target
// passes and 4097 by 16 fails. The last two arguments have no influence here.
bool GfxDevice::IsRenderTargetSizeSupported(int width, int height, int, int) const
{
    const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
    return width <= maxSize && height <= maxSize;
}

TextureID GfxDevice::CreateTextureID() { return AllocateTextureID(); }

// fetch_add returns the value before the addition, hence the + 1: the counter starts at 10 and the
// first ID is 11. Relaxed order is enough, as the IDs need to be distinct but order no other
// memory between threads.
TextureID GfxDevice::AllocateTextureID() { return s_TextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    TextureIdMap::Update(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture) { TextureIdMap::Remove(texture); }

// The map is reached through static functions and is not a member, so the lookup does not depend
// on which device registered the texture.
intptr_t GfxDevice::GetNativeTextureID(TextureID texture)
{
    return reinterpret_cast<intptr_t>(TextureIdMap::Find(texture));
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.collecting = true;
    m_Stats.frameStartTime = double(TicksToNanoseconds(GetHighResolutionTicks())) * 1e-9;
}

void GfxDevice::EndFrameStats()
{
    m_Stats.collecting = false;
    const double now = double(TicksToNanoseconds(GetHighResolutionTicks())) * 1e-9;
    // Adds to the total, so several begin and end pairs accumulate until the counters are reset.
    // The times are seconds kept as double; the conversion to float comes after the subtraction,
    // where the value is small enough to keep its precision.
    m_Stats.frameTime += float(now - m_Stats.frameStartTime);
}

void GfxDevice::SetGlobalDepthBias(float factor, float units)
{
    m_GlobalDepthBias = factor;
    m_GlobalSlopeDepthBias = units;
}

// One call counts as one batch, however many objects it merged. The counters grow whether or not
// m_Stats.collecting is set.
void GfxDevice::AddStaticBatchStats(int primitives, int vertices, int objects)
{
    m_Stats.staticBatching.batches++;
    m_Stats.staticBatching.batchedObjects += objects;
    m_Stats.staticBatching.primitives += primitives;
    m_Stats.staticBatching.vertices += vertices;
}

void GfxDevice::AddDynamicBatchStats(int primitives, int vertices, int objects)
{
    m_Stats.dynamicBatching.batches++;
    m_Stats.dynamicBatching.batchedObjects += objects;
    m_Stats.dynamicBatching.primitives += primitives;
    m_Stats.dynamicBatching.vertices += vertices;
}

// Converts a projection with OpenGL conventions in place. For a depth of z with w = 5, z = -5
// becomes 0, z = 0 becomes 2.5 and z = 5 stays 5. Apply it once per matrix: a second pass would
// halve the depth range again and move the near plane from 0 to 2.5.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY) const
{
    // Returns before the flip too, so invertY has no effect in this case.
    if (usesOpenGLTextureCoords)
        return;
    if (invertY)
    {
        // Elements are stored by column, so 1, 5, 9 and 13 form row 1, which produces clip y.
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // Clip depth from [-w, w] to [0, w]: row 2 becomes half of row 2 plus half of row 3.
    for (int column = 0; column < 4; ++column)
        m[2 + column * 4] = 0.5f * m[2 + column * 4] + 0.5f * m[3 + column * 4];
}

// Writes one light into four runs of built-in vectors: colour, position, spot direction and
// attenuation. The index is added to the first slot of each run without a check, so the caller
// must keep it in range. Position and direction are moved to view space with the view matrix
// current at this call; a later change of view needs the lights set again.
void GfxDevice::SetVertexLightParams(int index, const GfxVertexLight& light)
{
    const Matrix4x4f& v = m_BuiltinParams.GetMatrix(kShaderMatView);
    const float* p = light.position;
    m_BuiltinParams.SetVector(kShaderVecLightColor0 + index, Vector4f(light.color));

    Vector4f position;
    // For type 1 the position field is a direction: it is rotated without the translation and
    // negated, and w = 0 marks it as having no place. Other types are transformed as points with w
    // = 1.
    if (light.type == 1)
        position = Vector4f(-(v[0] * p[0] + v[4] * p[1] + v[8] * p[2]), -(v[1] * p[0] + v[5] * p[1] + v[9] * p[2]),
                            -(v[2] * p[0] + v[6] * p[1] + v[10] * p[2]), 0.0f);
    else
        position = Vector4f(v.MultiplyPoint3(Vector3f(p[0], p[1], p[2])), 1.0f);
    m_BuiltinParams.SetVector(kShaderVecLightPosition0 + index, position);

    const float rangeSquared = light.range * light.range;
    if (light.spotAngle > 0.0f)
    {
        const Vector3f d =
            v.MultiplyVector3(Vector3f(light.spotDirection[0], light.spotDirection[1], light.spotDirection[2]));
        m_BuiltinParams.SetVector(kShaderVecSpotDirection0 + index, Vector4f(-d.x, -d.y, -d.z, 0.0f));
        // Despite its name this is the full cone angle in radians, which is why the cosines below
        // take a half and a quarter of it. A spot angle of 60 degrees gives 1.047, cosOuter = cos
        // 30 = 0.866 and cosInner = cos 15 = 0.966.
        const float halfAngle = light.spotAngle / 360.0f * 2.0f * 3.14159265358979f;
        const float cosOuter = std::cos(halfAngle * 0.5f);
        const float cosInner = std::cos(halfAngle * 0.25f);
        // Scale that takes the cosine from 0 at the outer edge to 1 at the inner one, about 10 in
        // the example of 60 degrees. For very narrow cones both cosines can round to the same
        // float, and the test avoids a division by zero.
        const float falloff = cosInner == cosOuter ? 1.0f : 1.0f / (cosInner - cosOuter);
        m_BuiltinParams.SetVector(kShaderVecLightAtten0 + index,
                                  Vector4f(cosOuter, falloff, light.quadAtten, rangeSquared));
    }
    else
    {
        // Without a cone the outer cosine is -1, the lowest a cosine can be, so no direction lies
        // outside it. The direction is a fixed unit vector.
        m_BuiltinParams.SetVector(kShaderVecSpotDirection0 + index, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        m_BuiltinParams.SetVector(kShaderVecLightAtten0 + index, Vector4f(-1.0f, 1.0f, light.quadAtten, rangeSquared));
    }
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

// Clearing the pointer lets the next GetDynamicVBO create a new buffer. References obtained
// earlier are invalid after this.
void GfxDevice::DeleteDynamicVBO()
{
    KAVRI_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
}

// True means the call was refused and the error logged, so the caller should stop there.
bool GfxDevice::RefuseMainThreadShaders() const
{
    if (!m_IsThreadable)
        return false;
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
    return true;
}

void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    // DropReference reports whether this was the last reference; otherwise the data stays for its
    // other holders.
    if (data && data->DropReference())
        KAVRI_DELETE(data, kMemVertexData);
}

SharedTextureData::SharedTextureData(MemLabelId label, int width, int height, int format, int imageSize, int imageCount,
                                     bool hasMipMap, int paddingBytes, bool fill)
    : m_Label(label), m_Data(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_HasMipMap(hasMipMap), m_PaddingBytes(paddingBytes)
{
    // The factors are widened before multiplying, so large image sets do not overflow int. Six
    // images of 256 bytes with 16 bytes of padding take 1552.
    const size_t bytes = size_t(imageSize) * size_t(imageCount) + size_t(paddingBytes);
    if (fill)
        m_Data.resize(bytes, uint8_t(0xCD));
    else
        m_Data.resize_uninitialized(bytes);
}

SharedTextureData* SharedTextureData::Clone() const
{
    // Passes false for the fill because the copy overwrites the bytes at once. The same sizes go
    // into the same formula, so both arrays have equal length.
    SharedTextureData* copy = KAVRI_NEW(SharedTextureData, kMemTexture)(
        m_Label, m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_HasMipMap, m_PaddingBytes, false);
    if (!m_Data.empty())
        memcpy(copy->m_Data.data(), m_Data.data(), m_Data.size());
    return copy;
}

void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (data && data->DropReference())
        KAVRI_DELETE(data, kMemTexture);
}

void GfxDevice::InsertCustomMarker(int eventId)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    if (!hooks.getPluginRenderEvents)
        return;
    int count = 0;
    // Every registered callback gets the same event ID. The Before and After calls surround each
    // one separately, so one plug-in's state changes are dealt with before the next plug-in runs.
    const PluginRenderEventFunc* events = hooks.getPluginRenderEvents(count);
    for (int i = 0; i < count; ++i)
    {
        // A plug-in changes API state behind the device's back.
        BeforePluginRender();
        events[i](eventId);
        AfterPluginRender();
    }
}
