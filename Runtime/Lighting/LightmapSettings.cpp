/*
 * Reads and writes a scene's lightmap, light probe and global illumination settings, and answers
 * the lookups that rendering makes on them. Loading runs Transfer, which also upgrades older data,
 * and then AwakeFromLoad, which turns the lightmap references into a flat array of texture
 * handles. That array mirrors m_Lightmaps index by index, so code that changes the list has to
 * rebuild it before the next lookup. Realtime lightmap handles are not serialised here and come
 * from SetRealtimeLightmapTextures. Probe queries are forwarded to the LightProbes asset with the
 * indirect output scale from the GI settings.
 */
#include "Runtime/Lighting/LightmapSettings.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture2D.h"

template<class TransferFunction> void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}
INSTANTIATE_TEMPLATE_TRANSFER(LightmapData)

template<class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    // Realigns the stream after the two flags, so what follows starts on an aligned position.
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Older data said whether the sky feeds realtime GI as a flag (absent: it does).
        bool dynamicEnvironment = true;
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        // Replaces the m_EnvironmentLightingMode transferred above, which version 1 data expressed
        // only through the flag: true becomes mode 0, false becomes mode 1.
        m_EnvironmentLightingMode = dynamicEnvironment ? 0 : 1;
    }
}
INSTANTIATE_TEMPLATE_TRANSFER(GISettings)

template<class TransferFunction> void GIRendererInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}
INSTANTIATE_TEMPLATE_TRANSFER(GIRendererInformation)

template<class TransferFunction> void GISystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}
INSTANTIATE_TEMPLATE_TRANSFER(GISystemInformation)

template<class TransferFunction> void GISystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}
INSTANTIATE_TEMPLATE_TRANSFER(GISystemAtlasInformation)

template<class TransferFunction> void GITerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}
INSTANTIATE_TEMPLATE_TRANSFER(GITerrainChunksInformation)

template<class TransferFunction> void GISceneMapping::Transfer(TransferFunction& transfer)
{
    // The renderer lookup is not part of the stream, so it is rebuilt after a read, once the lists
    // are filled.
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    if (transfer.IsReading())
        RebuildRendererLookup();
}
INSTANTIATE_TEMPLATE_TRANSFER(GISceneMapping)

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LightmapsMode(1), m_RuntimeCPUUsage(25), m_LightmapTextures(label),
      m_RealtimeLightmapTextures(label)
{
}

template<class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // The stored name differs from the member's name; data is matched by the stored one, so it has
    // to stay as it is.
    transfer.Transfer(m_SceneMapping, "m_GISceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    // Data up to version 3 gets mode 1, the constructor's default, whatever value was just read.
    if (transfer.IsVersionSmallerOrEqual(3))
        m_LightmapsMode = 1;
    // Runs after m_GISettings has been transferred, since reading it later would overwrite these
    // flags. Version 1 data passes the check above as well, so it ends with mode 1, baked
    // lightmaps on and realtime ones off.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        m_GISettings.m_EnableBakedLightmaps = true;
        m_GISettings.m_EnableRealtimeLightmaps = false;
    }
}

IMPLEMENT_REGISTER_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RebuildLightmapTextures();
}

// Restores the same mode and CPU usage as the constructor (1 and 25) and default GI settings. The
// lightmaps, the probes and the texture handles are left alone, so no rebuild is needed.
void LightmapSettings::Reset()
{
    Super::Reset();
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

// Gives black for a missing texture, so a lightmap slot with an empty reference still has a usable
// handle.
TextureID GetTextureIDOrBlack(const Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

void LightmapSettings::RebuildLightmapTextures()
{
    // The resized entries hold no defined values until the loop assigns them.
    m_LightmapTextures.resize_uninitialized(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_LightmapTextures[i].color = GetTextureIDOrBlack(m_Lightmaps[i].m_Lightmap);
        m_LightmapTextures[i].indirect = GetTextureIDOrBlack(m_Lightmaps[i].m_IndirectLightmap);
    }
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTextures();
}

// Adds at the end, so indices already handed out to objects keep their lightmap. When the list
// would pass kMaxLightmaps, only the first entries that fit are taken: with 10 slots free and 12
// passed in, taken is 10 and an error is logged.
void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int current = int(m_Lightmaps.size());
    const int added = int(lightmaps.size());
    int taken = added;
    if (current + added > kMaxLightmaps)
    {
        // The list can already be over the limit, as loading and SetLightmaps do not cap it;
        // without the clamp the count would be negative and the insert range below would run
        // backwards.
        taken = std::max(kMaxLightmaps - current, 0);
        ErrorStringObject(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                 "Appending only %i lightmaps. Objects that use lightmaps past that limit won't "
                                 "get proper lightmaps.",
                                 added, int(kMaxLightmaps), taken)
                              .c_str(),
                          GetInstanceID());
    }
    if (taken == 0)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + taken);
    RebuildLightmapTextures();
}

LightProbes* LightmapSettings::GetLightProbes() const { return m_LightProbes; }

void LightmapSettings::SetLightProbes(LightProbes* probes) { m_LightProbes = probes; }

bool LightmapSettings::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0;
}

// Stricter than HasLightProbes: an asset can have probe positions but no cells, for instance after
// its consistency check dropped them, and then interpolation yields zero.
bool LightmapSettings::HasTetrahedralizedLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetCellCount() > 0;
}

// Needs a probe asset to be set, which HasLightProbes can tell beforehand. On entry cell is where
// the walk starts and on return where it ended, so passing the last result back for a slowly
// moving object keeps the walk short. The weights and t are discarded.
void LightmapSettings::GetInterpolatedLightProbe(const Vector3f& position, int& cell, SphericalHarmonicsL2& out) const
{
    Vector4f weights;
    float t = 0.0f;
    GetLightProbes()->GetInterpolatedLightProbe(position, m_GISettings.m_IndirectOutputScale, cell, weights, t, out);
}

// Like the interpolated query, this needs a probe asset to be set. The scale is passed on for the
// realtime part of the coefficients.
bool LightmapSettings::GetLightProbe(int probe, SphericalHarmonicsL2& out) const
{
    return GetLightProbes()->GetProbeCoefficients(probe, m_GISettings.m_IndirectOutputScale, out);
}

// An index outside the list, negative ones included, gives a shared fallback: with three
// lightmaps, 2 is the last real entry, while 3 and -1 give the fallback. A reference to a real
// entry should not be kept across a rebuild, which may move the array.
const LightmapTextures& LightmapSettings::GetLightmapTextures(int index) const
{
    static const LightmapTextures kFallback;
    return index >= 0 && size_t(index) < m_LightmapTextures.size() ? m_LightmapTextures[size_t(index)] : kFallback;
}

const RealtimeLightmapTextures& LightmapSettings::GetRealtimeLightmapTextures(int index) const
{
    static const RealtimeLightmapTextures kFallback;
    return index >= 0 && size_t(index) < m_RealtimeLightmapTextures.size() ? m_RealtimeLightmapTextures[size_t(index)]
                                                                           : kFallback;
}

// Replaces the whole list with a copy of the caller's entries; a count of 0 empties it, after
// which lookups return the fallback.
void LightmapSettings::SetRealtimeLightmapTextures(const RealtimeLightmapTextures* textures, size_t count)
{
    m_RealtimeLightmapTextures.assign(textures, textures + count);
}

// One set of values serves the whole list and is taken from the first lightmap, so the others need
// the same encoding. With no first texture, usage mode 0 without linear decoding is used.
Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    const Texture2D* texture = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false, 1.0f);
    // Both conditions must hold: the active colour space is 1 and the texture's stored colour
    // space is not 0.
    const bool linear = GetActiveColorSpace() == 1 && texture->GetStoredColorSpace() != 0;
    return GetTextureDecodeValues(texture->GetUsageMode(), linear, 1.0f);
}

// Only y depends on the colour space: about 1/2.2 when the active one is 0, otherwise 1.
Vector4f LightmapSettings::GetDynamicLightmapDecodeValues()
{
    return Vector4f(5.0f, GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f, 0.0f, 0.0f);
}

// The class is checked before the cast because the context hands out a plain Object. Callers must
// handle null, returned when the slot is empty or holds another class.
LightmapSettings* GetLightmapSettingsPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    return object != nullptr && object->GetClassID() == ClassID(LightmapSettings)
               ? static_cast<LightmapSettings*>(object)
               : nullptr;
}
