#pragma once
// Values the loops hand the shaders per object: the level-of-detail fade with its keywords, the
// spherical-harmonics lighting, the two reflection probes with their blend and the lightmap
// scale/offset. Each is written into the device's
// built-in values and into the batch renderer's pending block, after the pending draws were
// flushed (they keep the previous object's values). The caches write a value only when it
// differs from the previous object's, so that equal objects stay in one batch.
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"

class BaseRenderer;
class BatchRenderer;
class GfxDevice;
namespace Tintral
{
class ShaderPassContext;
}

// "kavri_LODFade" = (|fade|, min(floor(16 |fade|), 15) / 16, 0, 0); a positive fade turns the
// cross-fade keyword on, a negative one the percentage keyword, 0 neither.
void SetupLODFadeKeywords(GfxDevice& device, Tintral::ShaderPassContext& context, float fade);

// The seven "kavri_SH*" vectors packed from the 27 coefficients.
void SetupPerObjectSHProperties(BatchRenderer& batch, const SphericalHarmonicsL2& sh);

class PerObjectSHCache
{
public:
    // Applies the zero set.
    explicit PerObjectSHCache(BatchRenderer& batch);
    // Applies the coefficients when any differs from the current ones.
    void Apply(const SphericalHarmonicsL2& sh);
    const SphericalHarmonicsL2& GetCurrent() const { return m_Current; }

private:
    SphericalHarmonicsL2 m_Current;
    BatchRenderer& m_Batch;
};

// "kavri_SpecCube0" and "kavri_SpecCube1" (cube textures) with their "_HDR", "_BoxMin" (w: the
// first probe's blend, 1 for the second), "_BoxMax" (w 1) and "_ProbePosition" vectors.
void SetupReflectionProbeProperties(BatchRenderer& batch, const ReflectionProbeBlendData& data);

// The renderer's probes when it uses them (the manager's choice for its box, anchor and usage),
// else the default record.
void GetRendererReflectionProbes(const BaseRenderer& renderer, const AABB& worldBounds,
                                 const ReflectionProbeBlendData& defaults, ReflectionProbeBlendData& out);
// True when GetRendererReflectionProbes gives the renderer the default record (no manager, or the
// renderer uses no probes): a loop that already applied the defaults has nothing to do.
bool RendererTakesDefaultReflectionProbes(const BaseRenderer& renderer);

class PerObjectReflectionProbeCache
{
public:
    // Applies the manager's default record (all zero without a manager).
    explicit PerObjectReflectionProbeCache(BatchRenderer& batch);
    // Applies the record when any word differs from the current one.
    void Apply(const ReflectionProbeBlendData& data);
    const ReflectionProbeBlendData& GetCurrent() const { return m_Current; }

private:
    ReflectionProbeBlendData m_Current;
    BatchRenderer& m_Batch;
};

class PerObjectLightmapSTCache
{
public:
    bool IsUsingDefaults() const { return m_UsingDefaults; }
    // Sets the defaults.
    explicit PerObjectLightmapSTCache(BatchRenderer& batch);
    // The renderer's static and dynamic scale/offset, or the identity for an unlightmapped or
    // statically batched renderer (written only when it was not already the identity).
    void Apply(const BaseRenderer& renderer, int staticBatchIndex);
    void SetDefaults();

private:
    void Write(const Vector4f& staticST, const Vector4f& dynamicST);

    BatchRenderer& m_Batch;
    bool m_UsingDefaults = false;
};

// The device's lightmap scale/offset only (loops without batching blocks).
void SetupLightmapSTOnDevice(const BaseRenderer& renderer, GfxDevice& device, bool forceIdentity);
