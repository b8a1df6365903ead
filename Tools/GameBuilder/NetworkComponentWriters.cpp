/*
 * Reads a NetworkView component from its JSON through a field table, checks it against its
 * finished object and writes its stored fields. Reading keeps the component's place in the record,
 * because the check on the observed component has to wait for the object's other components and
 * must still name the view. Writing relies on the order of the scene's objects to number a view
 * without an ID, and on the scene's layout to find the path ID of the component it observes.
 */
#include "Tools/GameBuilder/NetworkComponentWriters.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/BehaviourStart.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/SceneLayout.h"

using namespace DescriptionReading;

namespace
{
constexpr FieldChoice kSynchronizations[] = {{"Off", 0}, {"ReliableDeltaCompressed", 1}, {"Unreliable", 2}};
constexpr FieldChoice kObserved[] = {{"None", NetworkViewDescription::kObserveNothing},
                                     {"Transform", NetworkViewDescription::kObserveTransform},
                                     {"Rigidbody", NetworkViewDescription::kObserveRigidbody},
                                     {"Animation", NetworkViewDescription::kObserveAnimation}};

constexpr FieldTable kNetworkViewFields(
    "NetworkView component", "\"type\": \"NetworkView\"",
    {
        OwnField<NetworkViewDescription>("type", "string", "\"NetworkView\""),
        MemberField("enabled", "boolean", "starts enabled", &NetworkViewDescription::enabled),
        ChoiceField("stateSynchronization", "\"Off\", \"ReliableDeltaCompressed\" or \"Unreliable\"",
                    "how the observed component is kept in step", &NetworkViewDescription::stateSynchronization,
                    kSynchronizations),
        ChoiceField("observed", "\"Transform\", \"Rigidbody\", \"Animation\" or \"None\"",
                    "the component of the object synchronised", &NetworkViewDescription::observed, kObserved),
        MemberField("viewID", "whole number", "the scene view ID, 1 to 16383 (0: by position)",
                    &NetworkViewDescription::viewID, 0, 16383),
    });
} // namespace

const KeyTable KeyTables::kNetworkView = kNetworkViewFields.Keys();

void ReadNetworkViewComponent(const json& component, const Place& place, NetworkViewDescription& view)
{
    ReadFields(component, place, kNetworkViewFields, view);
    // CheckNetworkViewsObserved reports its faults through this place, after the JSON that was
    // read here has been left behind.
    view.place = place;
}

void CheckNetworkViewsObserved(const SceneDescription& scene)
{
    for (const GameObjectDescription& object : scene.objects)
    {
        // One view per object is looked at, the one FindComponent returns.
        const NetworkViewDescription* found = FindComponent<NetworkViewDescription>(object);
        if (found == nullptr)
            continue;
        const NetworkViewDescription& view = *found;
        if (view.observed == NetworkViewDescription::kObserveRigidbody && !HasComponent(object, "Rigidbody"))
            view.place.FailField("observed", "is \"Rigidbody\", but the object has no Rigidbody");
        if (view.observed == NetworkViewDescription::kObserveAnimation && !HasComponent(object, "Animation"))
            view.place.FailField("observed", "is \"Animation\", but the object has no Animation");
        // Zero stands for "not given", so an explicit "viewID": 0 in a prefab passes as well.
        if (scene.prefabs && view.viewID != 0)
            view.place.FailField("viewID", "is given in a prefab, whose copies get their view IDs when they are made");
    }
}

void WriteNetworkViewComponent(const SceneDescription& scene, const SceneLayout& layout, size_t object,
                               int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // The object must have a NetworkView, since the result is dereferenced unconditionally;
    // callers pass indices of objects that do.
    const NetworkViewDescription& view = *FindComponent<NetworkViewDescription>(scene.objects[object]);
    uint32_t viewID = view.viewID;
    if (viewID == 0 && !scene.prefabs)
    {
        // The number is one more than the count of earlier objects with a view, whether those
        // views have IDs of their own or not. With views on objects 0, 2 and 5, the one on object
        // 5 gets 3. Reordering the scene's objects therefore changes these IDs.
        viewID = 1;
        for (size_t i = 0; i < object; ++i)
            viewID += FindComponent<NetworkViewDescription>(scene.objects[i]) != nullptr ? 1 : 0;
    }
    // Stays 0 for kObserveNothing, which stores a null reference.
    int64_t observed = 0;
    switch (view.observed)
    {
        case NetworkViewDescription::kObserveTransform: observed = gameObjectPathID + 1; break; // follows its object
        case NetworkViewDescription::kObserveRigidbody: observed = layout.FirstComponent(object, "Rigidbody"); break;
        case NetworkViewDescription::kObserveAnimation: observed = layout.FirstComponent(object, "Animation"); break;
        default: break;
    }
    WriteBehaviourStart(view.enabled, gameObjectPathID, out);
    out.Int("m_StateSynchronization", view.stateSynchronization);
    out.PPtr("Component", "m_Observed", 0, observed);
    out.Begin("NetworkViewID", "m_ViewID", 16);
    // A prefab's view is unassigned (the allocated kind, number 0).
    out.UInt("m_ID", viewID);
    out.UInt("m_Type", scene.prefabs ? 0 : 1);
    out.End();
}
