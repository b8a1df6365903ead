#include "Tools/GameBuilder/ReflectionProbeWriters.h"

#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kProbeOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
} // namespace

void ReadReflectionProbeComponent(const json& component, const Place& place, ReflectionProbeDescription& probe)
{
    CheckKeys(component, place, KeyTables::kReflectionProbe);
    probe.enabled = ReadBool(component, "enabled", place, true);
    probe.probeType = ReadNamedChoice(component, "probeType", place, 0, {{"cube", 0}, {"card", 1}});
    probe.mode = ReadNamedChoice(component, "mode", place, 0, {{"baked", 0}, {"realtime", 1}, {"custom", 2}});
    probe.refreshMode =
        ReadNamedChoice(component, "refreshMode", place, 0, {{"onAwake", 0}, {"everyFrame", 1}, {"viaScripting", 2}});
    probe.timeSlicing = ReadNamedChoice(component, "timeSlicing", place, 0,
                                        {{"allFacesAtOnce", 0}, {"individualFaces", 1}, {"noTimeSlicing", 2}});
    probe.resolution = int32_t(ReadInteger(component, "resolution", place, probe.resolution, 2, 4096));
    probe.importance = int32_t(ReadInteger(component, "importance", place, probe.importance, 0, 0x7FFFFFFF));
    if (const json* size = Find(component, "size"))
        ReadNumbers(*size, "size", place, probe.size, 3);
    if (const json* center = Find(component, "center"))
        ReadNumbers(*center, "center", place, probe.center, 3);
    probe.nearClip = ReadFloat(component, "near", place, probe.nearClip, 0.01, 1e6);
    probe.farClip = ReadFloat(component, "far", place, probe.farClip, 0.01, 1e9);
    if (probe.farClip < probe.nearClip + 1e-5f)
        place.FailField("far", "must be at least 0.00001 beyond 'near'");
    probe.shadowDistance = ReadFloat(component, "shadowDistance", place, probe.shadowDistance, 0, 1e9);
    probe.clearFlags = uint32_t(ReadNamedChoice(component, "clearFlags", place, 1, {{"skybox", 1}, {"solidColor", 2}}));
    if (const json* color = Find(component, "backgroundColor"))
        ReadNumbers(*color, "backgroundColor", place, probe.backgroundColor, 4);
    probe.cullingMask = uint32_t(ReadInteger(component, "cullingMask", place, 0xFFFFFFFFll, 0, 0xFFFFFFFFll));
    probe.intensity = ReadFloat(component, "intensity", place, probe.intensity, 0, 1e6);
    probe.hdr = ReadBool(component, "hdr", place, true);
    probe.boxProjection = ReadBool(component, "boxProjection", place, false);
    probe.occlusionCulling = ReadBool(component, "occlusionCulling", place, true);
}

void WriteReflectionProbeComponent(const ReflectionProbeDescription& probe, int64_t gameObjectPathID,
                                   ObjectDataBuilder& out)
{
    out.Version(2);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kProbeOwnerLinkFlags);
    out.UInt8("m_Enabled", probe.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Int("m_Type", probe.probeType);
    out.Int("m_Mode", probe.mode);
    out.Int("m_RefreshMode", probe.refreshMode);
    out.Int("m_TimeSlicingMode", probe.timeSlicing);
    out.Int("m_Resolution", probe.resolution);
    out.Int("m_UpdateFrequency", 0);
    out.Int("m_Importance", probe.importance);
    out.Vector3("m_BoxSize", probe.size);
    out.Vector3("m_BoxOffset", probe.center);
    out.Float("m_NearClip", probe.nearClip);
    out.Float("m_FarClip", probe.farClip);
    out.Float("m_ShadowDistance", probe.shadowDistance);
    out.UInt("m_ClearFlags", probe.clearFlags);
    out.Color("m_BackGroundColor", probe.backgroundColor);
    out.Begin("BitField", "m_CullingMask");
    out.Version(2);
    out.UInt("m_Bits", probe.cullingMask, kMetaBitField | kMetaInnerField);
    out.End();
    out.Float("m_IntensityMultiplier", probe.intensity);
    out.Bool("m_HDR", probe.hdr);
    out.Bool("m_BoxProjection", probe.boxProjection);
    out.Bool("m_RenderDynamicObjects", false);
    out.Bool("m_UseOcclusionCulling", probe.occlusionCulling);
    out.Align();
    out.PPtr("Texture", "m_CustomBakedTexture", 0, 0);
    out.PPtr("Texture", "m_BakedTexture", 0, 0);
}
