/*
 * Turns a wind zone from a game description into the serialized fields of a component.
 * ReadWindZoneComponent fills a WindZoneDescription as kWindZoneFields directs, and
 * WriteWindZoneComponent puts that record out in stored order. The same table yields the key list
 * in KeyTables::kWindZone, so a field added to it reaches the reader and the key list together;
 * the writer has to be extended by hand.
 */
#include "Tools/GameBuilder/WindZoneWriter.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kWindZoneOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// The numbers are what the record holds and what goes out as m_Mode, so "spherical" is stored as
// 1.
constexpr FieldChoice kWindZoneModes[] = {{"directional", 0}, {"spherical", 1}};
// Strengths and frequencies as large as a game could mean; the radius may be anything finite.
constexpr double kWindLimit = 1e6;

using Zone = WindZoneDescription;
// "type" has no member behind it, while the other entries name the member they fill. The radius,
// strengths and frequency share the bounds -kWindLimit to kWindLimit.
constexpr FieldTable kWindZoneFields(
    "WindZone component", "\"type\": \"WindZone\"",
    {
        OwnField<Zone>("type", "string", "\"WindZone\""),
        MemberField("enabled", "boolean", "starts enabled", &Zone::enabled),
        ChoiceField("mode", "one of \"directional\", \"spherical\"",
                    "along the object's forward axis everywhere, or outward from it within the radius", &Zone::mode,
                    kWindZoneModes),
        MemberField("radius", "number", "a spherical zone's reach in world units", &Zone::radius, -kWindLimit,
                    kWindLimit),
        MemberField("windMain", "number", "the main wind strength", &Zone::windMain, -kWindLimit, kWindLimit),
        MemberField("windTurbulence", "number", "how turbulent the wind is for bending trees", &Zone::windTurbulence,
                    -kWindLimit, kWindLimit),
        MemberField("windPulseMagnitude", "number", "how much the strength pulses", &Zone::windPulseMagnitude,
                    -kWindLimit, kWindLimit),
        MemberField("windPulseFrequency", "number", "how fast the strength pulses", &Zone::windPulseFrequency,
                    -kWindLimit, kWindLimit),
    });
} // namespace

// The field table is constexpr, so it is complete before this initializer runs.
const KeyTable KeyTables::kWindZone = kWindZoneFields.Keys();

void ReadWindZoneComponent(const json& component, const Place& place, WindZoneDescription& zone)
{
    ReadFields(component, place, kWindZoneFields, zone);
}

void WriteWindZoneComponent(const WindZoneDescription& zone, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kWindZoneOwnerLinkFlags);
    out.UInt8("m_Enabled", zone.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    // m_Enabled takes one byte; the padding puts m_Mode and the floats after it back on an aligned
    // offset.
    out.Align();
    out.Int("m_Mode", zone.mode);
    out.Float("m_Radius", zone.radius);
    out.Float("m_WindMain", zone.windMain);
    out.Float("m_WindTurbulence", zone.windTurbulence);
    out.Float("m_WindPulseMagnitude", zone.windPulseMagnitude);
    out.Float("m_WindPulseFrequency", zone.windPulseFrequency);
}
