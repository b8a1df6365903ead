/*
 * Turns the lighting and fade state of one renderer into shader values, mostly through
 * WritePerObjectVector, which keeps the device and the pending block equal. The caches remember
 * what was last written: a draw loop creates them once, which writes known defaults, then calls
 * Apply before each object. Draws already queued must be flushed before new values go in. The
 * reflection probe set-up and the lightmap Write flush by themselves, while
 * SetupPerObjectSHProperties leaves that to its caller. The two functions that take a GfxDevice
 * instead of a batch renderer touch no pending block and flush nothing.
 */
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Both stay at -1 until EnsureLODKeywords has created the keywords.
int s_LODFadePercentageKeyword = -1;
int s_LODFadeCrossfadeKeyword = -1;

void EnsureLODKeywords()
{
    // Testing one index is enough, because the two keywords are created together.
    if (s_LODFadePercentageKeyword < 0)
    {
        s_LODFadePercentageKeyword = CreateShaderKeyword("LOD_FADE_PERCENTAGE");
        s_LODFadeCrossfadeKeyword = CreateShaderKeyword("LOD_FADE_CROSSFADE");
    }
}

// Writes the vector to the device and adds it to the pending block.
void WritePerObjectVector(BatchRenderer& batch, const BuiltinName& name, const Vector4f& value)
{
    SetBuiltinVector(batch.GetDevice(), name, value);
    batch.GetProperties().AddPropertyVector(name.name, value);
}

// An index of 0xFFFE or above means no lightmap, and either a static or a dynamic one is enough.
bool IsLightmapped(const BaseRenderer& renderer)
{
    const LightmapIndices& indices = renderer.GetLightmapIndices();
    return indices.indices[kStaticLightmap] < 0xFFFE || indices.indices[kDynamicLightmap] < 0xFFFE;
}
} // namespace

void SetupLODFadeKeywords(GfxDevice& device, Tintral::ShaderPassContext& context, float fade)
{
    EnsureLODKeywords();
    static const BuiltinName kLODFade("kavri_LODFade");
    const float magnitude = std::fabs(fade);
    // The second component is the fade cut into sixteen steps. A fade of -0.53 gives floor(8.48) /
    // 16 = 0.5, and a full fade of 1 gives 16, held at 15, so 0.9375: the step stays below 1.
    SetBuiltinVector(device, kLODFade,
                     Vector4f(magnitude, std::min(std::floor(16.0f * magnitude), 15.0f) / 16.0f, 0.0f, 0.0f));
    // The context may still carry the keyword of the object before, so both go off before at most
    // one comes on. With a fade of 0 both stay off.
    context.keywords.Disable(s_LODFadeCrossfadeKeyword);
    context.keywords.Disable(s_LODFadePercentageKeyword);
    if (fade > 0.0f)
        context.keywords.Enable(s_LODFadeCrossfadeKeyword);
    else if (fade < 0.0f)
        context.keywords.Enable(s_LODFadePercentageKeyword);
}

// Does not flush: the caller must do so first, or queued draws would pick up the new lighting.
void SetupPerObjectSHProperties(BatchRenderer& batch, const SphericalHarmonicsL2& probe)
{
    static const BuiltinName kNames[7] = {
        BuiltinName("kavri_SHAr"), BuiltinName("kavri_SHAg"), BuiltinName("kavri_SHAb"), BuiltinName("kavri_SHBr"),
        BuiltinName("kavri_SHBg"), BuiltinName("kavri_SHBb"), BuiltinName("kavri_SHC")};
    const float* sh = probe.sh;
    // Each colour channel has nine coefficients in a row: red from 0, green from 9, blue from 18.
    // The first three vectors hold the linear terms in x, y, z and the constant in w. Coefficient
    // 6 of a channel scales 3z² - 1, so its -1 part is folded into the constant and its 3z² part
    // goes into the matching SHB vector. With sh[0] = 1 and sh[6] = 0.2, w is 0.8 and the z of
    // kavri_SHBr is 0.6. The last vector collects the ninth coefficient of each channel.
    const Vector4f values[7] = {Vector4f(sh[3], sh[1], sh[2], sh[0] - sh[6]),
                                Vector4f(sh[12], sh[10], sh[11], sh[9] - sh[15]),
                                Vector4f(sh[21], sh[19], sh[20], sh[18] - sh[24]),
                                Vector4f(sh[4], sh[5], 3.0f * sh[6], sh[7]),
                                Vector4f(sh[13], sh[14], 3.0f * sh[15], sh[16]),
                                Vector4f(sh[22], sh[23], 3.0f * sh[24], sh[25]),
                                Vector4f(sh[8], sh[17], sh[26], 1.0f)};
    for (int i = 0; i < 7; ++i)
        WritePerObjectVector(batch, kNames[i], values[i]);
}

// Writes the zero set at once, so that m_Current matches the device before the first Apply
// compares against it.
PerObjectSHCache::PerObjectSHCache(BatchRenderer& batch) : m_Batch(batch)
{
    m_Current.SetZero();
    m_Batch.Flush();
    SetupPerObjectSHProperties(m_Batch, m_Current);
}

void PerObjectSHCache::Apply(const SphericalHarmonicsL2& sh)
{
    // The comparison is on bytes, so 0 and -0 count as different. That costs an extra flush but
    // never leaves a stale value.
    if (std::memcmp(sh.sh, m_Current.sh, sizeof(m_Current.sh)) == 0)
        return;
    // The flush has to come before the write, since the queued draws belong to the previous
    // coefficients.
    m_Batch.Flush();
    m_Current = sh;
    SetupPerObjectSHProperties(m_Batch, m_Current);
}

void SetupReflectionProbeProperties(BatchRenderer& batch, const ReflectionProbeBlendData& data)
{
    struct ProbeNames
    {
        Tintral::FastPropertyName cube;
        BuiltinName hdr, boxMin, boxMax, position;
    };
    // Built on the first call and kept, so the names are looked up once. The index is the probe
    // slot, 0 or 1.
    static const ProbeNames kNames[2] = {
        {Tintral::FastPropertyName("kavri_SpecCube0"), BuiltinName("kavri_SpecCube0_HDR"),
         BuiltinName("kavri_SpecCube0_BoxMin"), BuiltinName("kavri_SpecCube0_BoxMax"),
         BuiltinName("kavri_SpecCube0_ProbePosition")},
        {Tintral::FastPropertyName("kavri_SpecCube1"), BuiltinName("kavri_SpecCube1_HDR"),
         BuiltinName("kavri_SpecCube1_BoxMin"), BuiltinName("kavri_SpecCube1_BoxMax"),
         BuiltinName("kavri_SpecCube1_ProbePosition")},
    };
    // One flush covers both probes, as nothing is queued between the writes below.
    batch.Flush();
    GfxDevice& device = batch.GetDevice();
    for (int k = 0; k < 2; ++k)
    {
        const ReflectionProbeEntry& probe = data.probes[k];
        const ProbeNames& names = kNames[k];
        // The device has a texture slot only for names that resolve to a built-in texture. The
        // pending block gets the cube in either case.
        if (names.cube.IsBuiltinTexture())
        {
            BuiltinTexEnv& environment = device.GetBuiltinParamValues().texEnvs[names.cube.BuiltinIndex()];
            environment.texture = TextureID(probe.texture);
            environment.dimension = kTexDimCube;
        }
        batch.GetProperties().AddPropertyTexture(names.cube, kTexDimCube, TextureID(probe.texture));
        // The extents are half sizes: a centre of 2 with an extent of 3 gives a box from -1 to 5
        // on that axis.
        const Vector3f boxMin = probe.boxCenter - probe.boxExtents;
        const Vector3f boxMax = probe.boxCenter + probe.boxExtents;
        WritePerObjectVector(batch, names.hdr, probe.decodeValues);
        WritePerObjectVector(batch, names.boxMin, Vector4f(boxMin.x, boxMin.y, boxMin.z, k == 0 ? data.blend : 1.0f));
        WritePerObjectVector(batch, names.boxMax, Vector4f(boxMax.x, boxMax.y, boxMax.z, 1.0f));
        // The w of the position carries the box projection value of the probe.
        WritePerObjectVector(batch, names.position,
                             Vector4f(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection));
    }
}

// Must test the same condition as GetRendererReflectionProbes, or a loop would skip renderers that
// need probes of their own.
bool RendererTakesDefaultReflectionProbes(const BaseRenderer& renderer)
{
    return GetReflectionProbesPtr() == nullptr || renderer.GetReflectionProbeUsage() <= kReflectionProbesOff;
}

void GetRendererReflectionProbes(const BaseRenderer& renderer, const AABB& worldBounds,
                                 const ReflectionProbeBlendData& defaults, ReflectionProbeBlendData& out)
{
    const ReflectionProbes* manager = GetReflectionProbesPtr();
    const int usage = renderer.GetReflectionProbeUsage();
    if (manager == nullptr || usage <= kReflectionProbesOff)
    {
        out = defaults;
        return;
    }
    const Transform* anchor = renderer.GetProbeAnchor();
    manager->CalculateBlendData(worldBounds, anchor, usage, out);
}

// No flush is needed here, because SetupReflectionProbeProperties starts with one.
PerObjectReflectionProbeCache::PerObjectReflectionProbeCache(BatchRenderer& batch) : m_Batch(batch)
{
    if (const ReflectionProbes* manager = GetReflectionProbesPtr())
        m_Current = manager->GetDefaultBlendData();
    else
        m_Current.Clear();
    SetupReflectionProbeProperties(m_Batch, m_Current);
}

void PerObjectReflectionProbeCache::Apply(const ReflectionProbeBlendData& data)
{
    if (std::memcmp(&data, &m_Current, sizeof(m_Current)) == 0)
        return;
    m_Current = data;
    SetupReflectionProbeProperties(m_Batch, m_Current);
}

PerObjectLightmapSTCache::PerObjectLightmapSTCache(BatchRenderer& batch) : m_Batch(batch) { SetDefaults(); }

// Flushes and writes both vectors without comparing; the callers decide whether a write is needed.
void PerObjectLightmapSTCache::Write(const Vector4f& staticST, const Vector4f& dynamicST)
{
    static const BuiltinName kLightmapST("kavri_LightmapST"), kDynamicLightmapST("kavri_DynamicLightmapST");
    m_Batch.Flush();
    WritePerObjectVector(m_Batch, kLightmapST, staticST);
    WritePerObjectVector(m_Batch, kDynamicLightmapST, dynamicST);
}

// A scale of 1 and an offset of 0 leave the lightmap coordinates unchanged.
void PerObjectLightmapSTCache::SetDefaults()
{
    Write(Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0));
    m_UsingDefaults = true;
}

// Only a lightmapped renderer with static batch index 0 gets its own values. These are written on
// each call without a comparison, so such a renderer always ends the current batch, while a run of
// renderers on the identity shares one.
void PerObjectLightmapSTCache::Apply(const BaseRenderer& renderer, int staticBatchIndex)
{
    if (!IsLightmapped(renderer) || staticBatchIndex != 0)
    {
        if (!m_UsingDefaults)
            SetDefaults();
        return;
    }
    Write(renderer.GetLightmapST(kStaticLightmap), renderer.GetLightmapST(kDynamicLightmap));
    m_UsingDefaults = false;
}

// Sets the static scale and offset only; the dynamic one is left as it is.
void SetupLightmapSTOnDevice(const BaseRenderer& renderer, GfxDevice& device, bool forceIdentity)
{
    device.SetLightmapST(forceIdentity || !IsLightmapped(renderer) ? Vector4f(1, 1, 0, 0)
                                                                   : renderer.GetLightmapST(kStaticLightmap));
}
