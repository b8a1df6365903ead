#include "Tools/GameBuilder/NetworkComponentWriters.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/BehaviourStart.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"

using namespace DescriptionReading;

namespace
{
constexpr FieldChoice kSynchronizations[] = {{"Off", 0}, {"ReliableDeltaCompressed", 1}, {"Unreliable", 2}};
constexpr FieldChoice kObserved[] = {{"None", 0}, {"Transform", 1}};

constexpr FieldTable kNetworkViewFields(
    "NetworkView component", "\"type\": \"NetworkView\"",
    {
        OwnField<NetworkViewDescription>("type", "string", "\"NetworkView\""),
        MemberField("enabled", "boolean", "starts enabled", &NetworkViewDescription::enabled),
        ChoiceField("stateSynchronization", "\"Off\", \"ReliableDeltaCompressed\" or \"Unreliable\"",
                    "how the observed component is kept in step", &NetworkViewDescription::stateSynchronization,
                    kSynchronizations),
        ChoiceField("observed", "\"Transform\" or \"None\"", "the component synchronised",
                    &NetworkViewDescription::observed, kObserved),
        MemberField("viewID", "whole number", "the scene view ID, 1 to 16383 (0: by position)",
                    &NetworkViewDescription::viewID, 0, 16383),
    });
} // namespace

const KeyTable KeyTables::kNetworkView = kNetworkViewFields.Keys();

void ReadNetworkViewComponent(const json& component, const Place& place, NetworkViewDescription& view)
{
    ReadFields(component, place, kNetworkViewFields, view);
}

void WriteNetworkViewComponent(const SceneDescription& scene, size_t object, int64_t gameObjectPathID,
                               ObjectDataBuilder& out)
{
    const NetworkViewDescription& view = *FindComponent<NetworkViewDescription>(scene.objects[object]);
    uint32_t viewID = view.viewID;
    if (viewID == 0)
    {
        viewID = 1;
        for (size_t i = 0; i < object; ++i)
            viewID += FindComponent<NetworkViewDescription>(scene.objects[i]) != nullptr ? 1 : 0;
    }
    WriteBehaviourStart(view.enabled, gameObjectPathID, out);
    out.Int("m_StateSynchronization", view.stateSynchronization);
    // The transform follows its game object's path ID.
    out.PPtr("Component", "m_Observed", 0, view.observed == 1 ? gameObjectPathID + 1 : 0);
    out.Begin("NetworkViewID", "m_ViewID", 16);
    out.UInt("m_ID", viewID);
    out.UInt("m_Type", 1);
    out.End();
}
