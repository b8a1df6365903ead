// The manager's four internal remote procedures: view-ID batches requested by clients and handed
// out by the server, network instantiation of prefabs and network destruction of objects.
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPCInvoke.h"
#include "Runtime/Network/NetworkScriptSerialization.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

using NetKit::BitStream;

namespace
{
// Both ends find the handler by these texts. A call under a name the receiver has not registered
// goes to its unknown-call handler, OnScriptRPC, instead.
const char kRequestViewIDBatch[] = "__RPCRequestViewIDBatch";
const char kReceiveViewIDBatch[] = "__RPCReceiveViewIDBatch";
const char kNetworkInstantiate[] = "__RPCNetworkInstantiate";
const char kNetworkDestroy[] = "__RPCNetworkDestroy";
// An instantiation naming more views than this is refused as hostile.
const uint32_t kMaxInstantiatedViews = 4096;

// The network views of a hierarchy: each game object's components in order, then its children.
void CollectViews(Transform& transform, std::vector<NetworkView*>& views)
{
    // The order is part of the protocol: Instantiate allocates one ID for each view in this order
    // and ReceiveInstantiate hands them out by index, so both ends must walk the prefab alike.
    Kavri::GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (object.GetComponentAtIndex(i).IsDerivedFrom<NetworkView>())
            views.push_back(static_cast<NetworkView*>(&object.GetComponentAtIndex(i)));
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectViews(transform.GetChild(i), views);
}

// The same walk as CollectViews, for script components. The list is complete before
// DeliverNetworkInstantiate calls the first script, so objects that a script adds do not change
// who gets the message.
void CollectBehaviours(Transform& transform, std::vector<MonoBehaviour*>& behaviours)
{
    Kavri::GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (object.GetComponentAtIndex(i).IsDerivedFrom<MonoBehaviour>())
            behaviours.push_back(static_cast<MonoBehaviour*>(&object.GetComponentAtIndex(i)));
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectBehaviours(transform.GetChild(i), behaviours);
}

// Copies the call's payload, whose length is counted in bits, into a stream of its own, so that a
// handler can read it, rewind it and pass the same bits on.
BitStream CallStream(const NetKit::RPCParameters& call)
{
    BitStream stream;
    stream.WriteBits(call.input, call.numberOfBitsOfData, false);
    return stream;
}
} // namespace

// The handlers capture this, so the peer must not deliver calls once the manager is gone. Calls
// under any other name reach OnScriptRPC.
void NetworkManager::RegisterInternalRPCs()
{
    m_Peer->RegisterRPC(kRequestViewIDBatch, [this](const NetKit::RPCParameters& call) { OnRequestViewIDBatch(call); });
    m_Peer->RegisterRPC(kReceiveViewIDBatch, [this](const NetKit::RPCParameters& call) { OnReceiveViewIDBatch(call); });
    m_Peer->RegisterRPC(kNetworkInstantiate, [this](const NetKit::RPCParameters& call) { OnNetworkInstantiate(call); });
    m_Peer->RegisterRPC(kNetworkDestroy, [this](const NetKit::RPCParameters& call) { OnNetworkDestroy(call); });
    m_Peer->SetUnknownRPCHandler([this](const NetKit::RPCParameters& call) { OnScriptRPC(call); });
}

// A server makes the batches it lacks on the spot. A client can only ask for them, and the answers
// arrive later through OnReceiveViewIDBatch, so the ID returned now has to come from batches it
// already holds.
NetworkViewID NetworkManager::AllocateViewID()
{
    int batches = m_Allocator.BatchesToRequest();
    if (batches > 0 && m_PeerType == kServer)
        for (int i = 0; i < batches; ++i)
            m_Allocator.AddServerBatch(m_Allocator.AddBatchOwner(m_PlayerID));
    else if (batches > 0 && m_PeerType == kClient)
    {
        // Counts the batches under way; OnReceiveViewIDBatch takes one off for each batch it
        // accepts.
        m_Allocator.AddPendingBatches(batches);
        BitStream empty;
        for (int i = 0; i < batches; ++i)
            if (!m_Peer->RPC(kRequestViewIDBatch, empty, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                             m_ServerAddress, false, nullptr))
                NetworkError(this, "Failed to request view id batch");
    }
    // With no ID left, the error is logged and the unassigned ID is still returned, so callers
    // must be ready for it.
    NetworkViewID id = m_Allocator.AllocateViewID();
    if (id.IsUnassigned())
        NetworkError(this, "Failed to allocate view id because no NetworkView's were available to allocate from. You "
                           "should increase the minimum client NetworkViewID count.");
    NetworkInfo(this, "Allocating view ID %s.\n", id.ToString().c_str());
    return id;
}

void NetworkManager::OnRequestViewIDBatch(const NetKit::RPCParameters& call)
{
    // One value covers both refusals: a peer that is not the server gets -1 outright, and
    // FindPlayerID gives -1 for an address outside the player list.
    int playerID = m_PeerType == kServer ? FindPlayerID(call.sender) : -1;
    if (playerID == -1)
    {
        NetworkError(this, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // The owner is recorded before the batch is sent, because OnNetworkDestroy later compares the
    // sender with the owner the allocator finds for a view ID.
    uint32_t batch = m_Allocator.AddBatchOwner(playerID);
    BitStream answer;
    answer.WriteInt32(int32_t(batch));
    if (m_Peer->RPC(kReceiveViewIDBatch, answer, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, call.sender, false,
                    nullptr))
        NetworkFull(this, "Sent batch %d of size %d to %d\n", int(batch), m_Allocator.GetBatchSize(), playerID);
    else
        NetworkError(this, "Failed to send RPC batch to client!");
}

void NetworkManager::OnReceiveViewIDBatch(const NetKit::RPCParameters& call)
{
    BitStream stream = CallStream(call);
    int32_t batch = 0;
    // Only the server hands out batches, since it alone knows which are taken; one accepted from
    // elsewhere could give two players the same view IDs.
    if (!stream.ReadInt32(batch) || call.sender != m_ServerAddress || m_PeerType != kClient)
    {
        NetworkError(this, "Failed receiving RPC batch index");
        return;
    }
    m_Allocator.ReceiveBatch(uint32_t(batch));
    m_Allocator.AddPendingBatches(-1);
}

// Turns the prefab into a message (asset GUID, placement and one view ID for each network view),
// sends it, then feeds the same stream to ReceiveInstantiate. The local object is thus built by
// the same code as the remote ones. Returns null when not connected, when the reference is not
// usable or when the local build fails.
Kavri::GameObject* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation,
                                               int group)
{
    if (m_PeerType == kDisconnected)
    {
        NetworkError(this, "Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Kavri::GameObject* object = nullptr;
    // 255 stands for the game object itself; a smaller value is the position of the component that
    // was passed in.
    int componentIndex = 255;
    if (prefab.IsDerivedFrom<Kavri::GameObject>())
        object = static_cast<Kavri::GameObject*>(&prefab);
    else if (prefab.IsDerivedFrom<Kavri::Component>() && static_cast<Kavri::Component&>(prefab).GetGameObjectPtr())
    {
        object = static_cast<Kavri::Component&>(prefab).GetGameObjectPtr();
        for (int i = 0; i < object->GetComponentCount(); ++i)
            if (&object->GetComponentAtIndex(i) == &prefab)
                componentIndex = i & 255;
    }
    if (object == nullptr)
    {
        NetworkError(this, "The prefab '%s' reference must be a component or game object.", prefab.GetName());
        return nullptr;
    }
    // Receivers know a prefab only by its asset GUID, so an object without an entry here, such as
    // one living in the scene, cannot be sent.
    auto asset = m_PrefabToAsset.find(object->GetInstanceID());
    if (asset == m_PrefabToAsset.end())
    {
        NetworkError(this, "The object %s must be a prefab in the project view.", object->GetName());
        return nullptr;
    }
    std::vector<NetworkView*> views;
    if (Transform* transform = object->QueryComponent<Transform>())
        CollectViews(*transform, views);
    // A failed allocation still adds an unassigned ID, which keeps this list as long as the list
    // of views and the indices in step.
    std::vector<NetworkViewID> ids;
    for (size_t i = 0; i < views.size(); ++i)
        ids.push_back(AllocateViewID());

    // ReceiveInstantiate must read the fields in exactly this order: group, four GUID words,
    // component index, position, rotation, ID count, IDs. The group comes first because
    // OnNetworkInstantiate reads it alone before deciding whether to go on.
    BitStream stream;
    BitstreamPacker packer(stream, false);
    int groupValue = group;
    NetworkAssetGUID guid = asset->second;
    packer.Serialize(groupValue);
    for (uint32_t& word : guid.data)
        packer.Serialize(reinterpret_cast<int&>(word));
    // Sent as one byte. Where char is signed, 255 becomes -1 here, and the receiver's cast to
    // uint8_t turns it back into 255.
    char index = char(componentIndex);
    packer.Serialize(index);
    // Serialize takes its values by reference, as it also fills them when reading, so the const
    // parameters need local copies.
    Vector3f p = position;
    Quaternionf r = rotation;
    packer.Serialize(p, 0);
    packer.Serialize(r, 0);
    int count = int(ids.size());
    packer.Serialize(count);
    for (NetworkViewID& id : ids)
        packer.Serialize(id);
    SendRPC(kNetworkInstantiate, 6, stream, ids.empty() ? NetworkViewID() : ids[0], group);
    // Reading starts again at the group. The local build is given this peer's own address as
    // sender and the current kit time as send time.
    stream.ResetReadPointer();
    return ReceiveInstantiate(stream, m_Peer->GetInternalID(), GetKitTime());
}

void NetworkManager::OnNetworkInstantiate(const NetKit::RPCParameters& call)
{
    BitStream stream = CallStream(call);
    int32_t group = 0;
    // Looks at the group only; the stream is rewound below so that ReceiveInstantiate sees the
    // whole message.
    if (!stream.ReadInt32(group))
    {
        NetworkError(this, "Dropped a malformed Network.Instantiate from %s", call.sender.ToString().c_str());
        return;
    }
    // Returning here skips the relay as well as the local object.
    if (!IsReceivingEnabled(call.sender, group))
    {
        NetworkInfo(this, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    stream.ResetReadPointer();
    ReceiveInstantiate(stream, call.sender, call.remoteTimestamp);
    stream.ResetReadPointer();
    // Passes on the first sender's address and timestamp in place of this peer's own.
    RelayRPC(kNetworkInstantiate, 6, NetworkViewID(), group, call.remoteTimestamp, call.sender, stream);
}

// Used for remote messages and for the local half of Instantiate. The whole message is read and
// checked before anything is cloned, so a null return from a malformed message or an unknown asset
// leaves no half-built object behind.
Kavri::GameObject* NetworkManager::ReceiveInstantiate(BitStream& stream, const NetKit::SystemAddress& sender,
                                                      int64_t time)
{
    BitstreamPacker packer(stream, true);
    int group = 0, count = 0;
    NetworkAssetGUID guid;
    char index = 0;
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    packer.Serialize(group);
    for (uint32_t& word : guid.data)
        packer.Serialize(reinterpret_cast<int&>(word));
    packer.Serialize(index);
    packer.Serialize(position, 0);
    packer.Serialize(rotation, 0);
    packer.Serialize(count);
    // The count has to be checked before it sizes the vector: a negative value would turn into a
    // huge size_t. 4096 views pass and 4097 are refused.
    if (!packer.NoError() || count < 0 || uint32_t(count) > kMaxInstantiatedViews)
    {
        NetworkError(this, "Dropped a malformed Network.Instantiate from %s", sender.ToString().c_str());
        return nullptr;
    }
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    for (NetworkViewID& id : ids)
        packer.Serialize(id);
    // The IDs were read after the first check, so a message cut off among them is caught only
    // here.
    if (!packer.NoError())
    {
        NetworkError(this, "Dropped a malformed Network.Instantiate from %s", sender.ToString().c_str());
        return nullptr;
    }
    auto asset = m_AssetToPrefab.find(guid);
    if (asset == m_AssetToPrefab.end())
    {
        NetworkError(this, "Network.Instantiate on the receiving client failed because the asset couldn't be found in "
                           "the project");
        return nullptr;
    }
    // The table can hold an entry whose reference does not lead to a game object, which is a
    // different failure from a GUID that is not listed.
    Kavri::GameObject* prefab = asset->second;
    if (prefab == nullptr)
    {
        NetworkError(this, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    uint8_t componentIndex = uint8_t(index);
    if (componentIndex != 255)
    {
        // The index comes from the sender, whose prefab may differ. With three components, 0 to 2
        // are accepted and 3 is refused.
        if (componentIndex >= prefab->GetComponentCount())
        {
            NetworkError(this, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &prefab->GetComponentAtIndex(componentIndex);
    }
    Object* clone = InstantiateObject(*source, position, rotation);
    if (clone == nullptr)
        return nullptr;
    // Cloning a component yields a component, so step up to its game object; the views are
    // collected from there.
    Kavri::GameObject* object = clone->IsDerivedFrom<Kavri::GameObject>()
                                    ? static_cast<Kavri::GameObject*>(clone)
                                    : static_cast<Kavri::Component*>(clone)->GetGameObjectPtr();
    std::vector<NetworkView*> views;
    if (Transform* transform = object->QueryComponent<Transform>())
        CollectViews(*transform, views);
    // Stops at the shorter list. With three views and two IDs the third view gets no ID from the
    // message; the mismatch is logged and the object is kept.
    for (size_t i = 0; i < views.size() && i < ids.size(); ++i)
        views[i]->SetViewID(ids[i]);
    if (views.size() != ids.size())
        NetworkError(this, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    // Comes last so that scripts find the view IDs already set.
    DeliverNetworkInstantiate(*object, sender, time);
    return object;
}

// Destroys the local object first, then tells the others. A client sends only to the server, which
// passes the call on in OnNetworkDestroy; otherwise it goes straight to all players.
void NetworkManager::Destroy(const NetworkViewID& id)
{
    if (m_DebugLevel > 0)
        NetworkLogLine(this, "Destroying object with view ID '%s'", id.ToString().c_str());
    NetworkView* view = ViewIDToNetworkView(id, false);
    if (view == nullptr)
    {
        NetworkError(this, "Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Must be read before the object is destroyed, because the view goes with it.
    int group = view->GetGroup();
    DestroyObjectHighLevel(view->GetGameObjectPtr());
    BitStream stream;
    id.Pack(stream);
    if (m_PeerType == kClient)
    {
        if (ConnectedPlayer* server = FindPlayer(0))
        {
            ConnectedPlayer copy = *server;
            // sendingGroups holds one bit for each group: group 5 tests bit 5. The mask keeps the
            // shift below 32. With the bit off, nothing is sent to the server.
            if ((copy.sendingGroups >> (group & 31)) & 1)
                m_Peer->RPC(kNetworkDestroy, stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, copy.address,
                            false, nullptr);
        }
    }
    else
        SendRPCToAll(kNetworkDestroy, stream, NetKit::kUnassignedSystemAddress, nullptr, group);
}

void NetworkManager::OnNetworkDestroy(const NetKit::RPCParameters& call)
{
    BitStream stream = CallStream(call);
    NetworkViewID id;
    if (!id.Unpack(stream))
    {
        NetworkError(this, "Dropped a malformed Network.Destroy from %s", call.sender.ToString().c_str());
        return;
    }
    NetworkFull(this, "Network destroying view ID '%s'", id.ToString().c_str());
    int group = 0;
    if (NetworkView* view = ViewIDToNetworkView(id, false))
    {
        group = view->GetGroup();
        // A client may destroy only what it owns; the server may destroy anything.
        int sender = FindPlayerID(call.sender);
        if (m_PeerType == kServer && m_Allocator.FindOwner(id) != sender)
        {
            NetworkError(this, "Dropped a Network.Destroy of '%s' from %s, which does not own it",
                         id.ToString().c_str(), call.sender.ToString().c_str());
            return;
        }
        // The group was read above, while the view still existed.
        DestroyObjectHighLevel(view->GetGameObjectPtr());
    }
    else
        NetworkError(this,
                     "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                     id.ToString().c_str());
    if (m_PeerType == kServer)
    {
        // Unpack has moved the read position, so rewind before passing the same bits on. The
        // sender is left out, having destroyed its own copy in Destroy.
        stream.ResetReadPointer();
        SendRPCToAll(kNetworkDestroy, stream, call.sender, nullptr, group);
    }
}

// The server may clear up after any player, a client only after itself.
void NetworkManager::DestroyPlayerObjects(int playerID)
{
    if (m_PeerType == kClient && playerID != m_PlayerID)
    {
        NetworkError(this, "A client can only destroy his own player objects, %d is a remote player", playerID);
        return;
    }
    NetworkInfo(this, "Destroying objects belonging to player %d", playerID);
    // The IDs are copied out first because Destroy can take views off the very lists being walked.
    std::vector<NetworkViewID> owned;
    for (const std::list<NetworkView*>* list : {&m_SyncedViews, &m_UnsyncedViews})
        for (NetworkView* view : *list)
            if (m_Allocator.FindOwner(view->GetViewID()) == playerID)
                owned.push_back(view->GetViewID());
    for (const NetworkViewID& id : owned)
        Destroy(id);
    if (owned.empty())
        NetworkLogLine(this, "No objects for the given player ID were deleted %d", playerID);
}

void NetworkManager::DeliverNetworkInstantiate(Kavri::GameObject& object, const NetKit::SystemAddress& sender,
                                               int64_t time)
{
    std::vector<MonoBehaviour*> behaviours;
    if (Transform* transform = object.QueryComponent<Transform>())
        CollectBehaviours(*transform, behaviours);
    for (MonoBehaviour* behaviour : behaviours)
    {
        // A component whose script is missing is reported and skipped; the others still get their
        // message.
        if (behaviour->GetInstance() == nullptr)
        {
            NetworkError(this, "Network instantiated object, %s, has a missing script component attached",
                         behaviour->GetGameObject().GetName());
            continue;
        }
        ScriptingMethodMono method = behaviour->GetMethodInSlot(kSlotNetworkInstantiate);
        if (!method.IsValid())
            continue;
        NetworkMessageInfo info;
        // Kit time is in milliseconds and scripts get seconds: 1500 becomes 1.5.
        info.timeStamp = double(time) / 1000.0;
        // Comes out as -1 when the address is not in the player list.
        info.sender = FindPlayerID(sender);
        void* arguments[1] = {&info};
        // Not looked at afterwards: a script that throws does not keep the remaining ones from
        // being called.
        bool threw = false;
        CallScriptMethod(*behaviour, method, arguments, threw);
    }
}
