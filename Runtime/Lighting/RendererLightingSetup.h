#pragma once
// What the render loops set up of a renderer's baked lighting before they draw it: its lightmap
// keywords and textures (from the scene's lightmap settings), the lightmaps' decode vectors once
// per loop, and its light-probe spherical harmonics. They hold no state of their own.
#include <cstdint>
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

class BaseRenderer;
class GfxDevice;
class LightmapSettings;
class Texture;
struct VisibleNode;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class ShaderPassContext;
}

// "kavri_Lightmap_HDR" and "kavri_DynamicLightmap_HDR" from the settings (null: the values of
// a scene without lightmaps).
void SetLightmapDecodeVectors(const LightmapSettings* settings, GfxDevice& device);

// The lightmap keywords of a renderer's indices (static in the low 16 bits, realtime in the
// high ones; 0xFFFF none, 0xFFFE no static lightmap either) and its textures bound to
// "kavri_Lightmap", "kavri_LightmapInd", "kavri_DynamicLightmap", "kavri_DynamicDirectionality"
// and "kavri_DynamicNormal" (the settings' fallback entry, all 0, past their tables; null
// settings: the fallback and mode 0).
void SetupRendererLightmaps(const LightmapSettings* settings, uint32_t packedIndices,
                            Tintral::ShaderPassContext& context, GfxDevice& device);

// The scene's two light-probe flags: probes that can be interpolated, probes at all.
struct SceneLightProbeFlags
{
    bool tetrahedralized = false;
    bool present = false;
};
SceneLightProbeFlags GetSceneLightProbeFlags();

// A renderer's probe lighting by its light-probe mode: blend (1) interpolates the scene's probes
// at its anchor's position (else at position), walking from and updating its last cell; a
// specified probe (2) reads that probe. False for other modes or when the scene has no probes
// to read.
bool GetRendererLightProbeSH(BaseRenderer& renderer, const Vector3f& position, SphericalHarmonicsL2& out);
// The node's probe lighting at its world box centre when probesEnabled and it has some, else
// defaults.
void GetRendererProbeSH(const VisibleNode& node, const SphericalHarmonicsL2& defaults, bool probesEnabled,
                        SphericalHarmonicsL2& out);

// The pass of the material's active sub-shader may be drawn at the current quality level: it
// requires nothing, or soft vegetation and the level has it on.
bool CheckPassRequireOptions(int passIndex, const Kavri::Material& material);

// The decode vector of a texture's usage mode (the texture's colour space counts only in
// linear rendering); without a texture, that of mode 0 at intensity 1.
Vector4f GetTextureDecodeValuesFor(const Texture* texture, float intensity);
