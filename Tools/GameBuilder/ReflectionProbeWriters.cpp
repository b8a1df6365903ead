/*
 * Reads a reflection probe component from the JSON description into a plain record, and writes
 * such a record out in its stored layout. One constexpr field table drives the reading: it ties
 * keys to record members with their ranges or named choices, and the same table yields the key
 * listing in KeyTables. The reader handles only the far plane by hand, since its limit depends on
 * another field. The two halves share nothing but the record, and the writer checks no values
 * itself, so it relies on the limits applied while reading.
 */
#include "Tools/GameBuilder/ReflectionProbeWriters.h"

#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kProbeOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

using Probe = ReflectionProbeDescription;
constexpr FieldChoice kProbeTypes[] = {{"cube", 0}, {"card", 1}};
constexpr FieldChoice kModes[] = {{"baked", 0}, {"realtime", 1}, {"custom", 2}};
constexpr FieldChoice kRefreshModes[] = {{"onAwake", 0}, {"everyFrame", 1}, {"viaScripting", 2}};
constexpr FieldChoice kTimeSlicings[] = {{"allFacesAtOnce", 0}, {"individualFaces", 1}, {"noTimeSlicing", 2}};
// These numbers are kept in the record and stored as m_ClearFlags unchanged. They start at 1,
// unlike the choices above, so the record's default of 1 means "skybox".
constexpr FieldChoice kClearFlags[] = {{"skybox", 1}, {"solidColor", 2}};
// A MemberField or ChoiceField entry names the member that receives the value, and trailing
// numbers give its lowest and highest value. An OwnField entry has no member, which is why 'far'
// has its own code in the reader. 'near' must stay above 'far', because the far check uses the
// near value already read.
constexpr FieldTable kReflectionProbeFields(
    "ReflectionProbe component", "\"type\": \"ReflectionProbe\"",
    {
        OwnField<Probe>("type", "string", "\"ReflectionProbe\""),
        MemberField("enabled", "boolean", "starts enabled", &Probe::enabled),
        ChoiceField("probeType", "one of \"cube\", \"card\"", "the probe's shape", &Probe::probeType, kProbeTypes),
        ChoiceField("mode", "one of \"baked\", \"realtime\", \"custom\"", "how the probe's picture is made",
                    &Probe::mode, kModes),
        ChoiceField("refreshMode", "one of \"onAwake\", \"everyFrame\", \"viaScripting\"",
                    "when a real-time probe is drawn", &Probe::refreshMode, kRefreshModes),
        ChoiceField("timeSlicing", "one of \"allFacesAtOnce\", \"individualFaces\", \"noTimeSlicing\"",
                    "how its drawing spreads over frames", &Probe::timeSlicing, kTimeSlicings),
        MemberField("resolution", "integer", "cube map size", &Probe::resolution, 2, 4096),
        MemberField("importance", "integer", "priority among overlapping probes", &Probe::importance, 0, 0x7FFFFFFF),
        MemberField("size", "[x, y, z]", "box size", &Probe::size),
        MemberField("center", "[x, y, z]", "box centre", &Probe::center),
        MemberField("near", "number", "near clip plane", &Probe::nearClip, 0.01, 1e6),
        OwnField<Probe>("far", "number", "far clip plane"),
        MemberField("shadowDistance", "number", "shadow distance while drawing", &Probe::shadowDistance, 0, 1e9),
        ChoiceField("clearFlags", "one of \"skybox\", \"solidColor\"", "what is cleared before drawing",
                    &Probe::clearFlags, kClearFlags),
        MemberField("backgroundColor", "[r, g, b, a]", "clear colour", &Probe::backgroundColor),
        MemberField("cullingMask", "integer", "layers drawn (bit mask)", &Probe::cullingMask, 0, 0xFFFFFFFF),
        MemberField("intensity", "number", "brightness of the reflection", &Probe::intensity, 0, 1e6),
        MemberField("hdr", "boolean", "draw in high dynamic range", &Probe::hdr),
        MemberField("boxProjection", "boolean", "project onto the box", &Probe::boxProjection),
        MemberField("occlusionCulling", "boolean", "use occlusion culling", &Probe::occlusionCulling),
    });
} // namespace

const KeyTable KeyTables::kReflectionProbe = kReflectionProbeFields.Keys();

void ReadReflectionProbeComponent(const json& component, const Place& place, ReflectionProbeDescription& probe)
{
    // The far plane lies beyond the near one, which comes first.
    ReadFields(component, place, kReflectionProbeFields, probe, [&](const std::string&) {
        // The near value compared here may be a given one or the record's default. With the
        // default of 0.3, a far plane of 0.3 is refused, as it is less than 0.30001, while 0.31
        // passes.
        probe.farClip = ReadFloat(component, "far", place, probe.farClip, 0.01, 1e9);
        if (probe.farClip < probe.nearClip + 1e-5f)
            place.FailField("far", "must be at least 0.00001 beyond 'near'");
    });
}

// The sequence of calls is the stored order of the fields, so a field can't be moved without
// changing the layout. m_UpdateFrequency and m_RenderDynamicObjects have no key in the description
// and get fixed values.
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
    // One Align follows the whole run of flags, not each of them, before the texture references
    // begin.
    out.Align();
    out.PPtr("Texture", "m_CustomBakedTexture", 0, 0);
    out.PPtr("Texture", "m_BakedTexture", 0, 0);
}
