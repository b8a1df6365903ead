/*
 * Ties an object to the network manager and exchanges the state of its observed component. The
 * view registers on awake and on enabling, and must unregister before its manager pointer is
 * cleared. SendState sorts players by scope and by whether they have had an initial state, then
 * packs one message for each of the two sets. UnpackState is the receiving side. With delta
 * compression each end keeps an image of the last state, and the two images have to advance in
 * step for updates to be readable.
 */
#include "Runtime/Network/NetworkView.h"

#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkStateSerializers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

namespace
{
// Grows the list on demand and fills the gap with false: setting slot 4 in a list of 2 gives 5
// entries, with slots 2 and 3 false.
void SetBit(std::vector<bool>& bits, unsigned slot, bool value)
{
    if (slot >= bits.size())
        bits.resize(slot + 1, false);
    bits[slot] = value;
}
} // namespace

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void NetworkView::InitializeClass() {}

void NetworkView::Reset()
{
    Super::Reset();
    // Observes the object's own transform by default, but keeps a component that is already set.
    if (GetObserved() == nullptr && GetGameObjectPtr() != nullptr)
        m_Observed = GetGameObject().QueryComponent<Transform>();
}

Kavri::Component* NetworkView::GetObserved() const { return m_Observed; }

void NetworkView::SetObserved(Kavri::Component* component) { m_Observed = component; }

void NetworkView::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The null test makes the view register as awake only once, since AddToManager may already
    // have linked it.
    if (m_Manager == nullptr)
    {
        if ((m_Manager = GetNetworkManagerPtr()) != nullptr)
            m_Manager->AddAwakeView(*this);
    }
    if (m_Manager != nullptr && m_ViewID.IsSceneID())
    {
        // The prefix is set after validation because validation replaces the whole ID and would
        // overwrite it.
        m_ViewID = m_Manager->ValidateSceneViewID(*this, m_ViewID);
        m_ViewID.m_LevelPrefix = uint32_t(m_Manager->GetLevelPrefix());
    }
    Super::AwakeFromLoad(mode);
}

void NetworkView::AddToManager()
{
    if (m_Manager == nullptr && (m_Manager = GetNetworkManagerPtr()) != nullptr)
        m_Manager->AddAwakeView(*this);
    // The flag keeps a view that is enabled twice from being listed twice.
    if (m_Manager == nullptr || m_OnEnabledList)
        return;
    m_Manager->AddEnabledView(*this, m_StateSynchronization != kNoStateSynch);
    m_OnEnabledList = true;
}

void NetworkView::RemoveFromManager()
{
    if (m_Manager != nullptr && m_OnEnabledList)
        m_Manager->RemoveEnabledView(*this);
    // Cleared even without a manager, so that a later AddToManager can list the view again.
    m_OnEnabledList = false;
}

void NetworkView::MainThreadCleanup()
{
    // Must come first: both removals need m_Manager, which is cleared below.
    RemoveFromManager();
    if (m_Manager != nullptr)
        m_Manager->RemoveAwakeView(*this);
    m_Manager = nullptr;
    Super::MainThreadCleanup();
}

void NetworkView::ClearConnectionState()
{
    // With no slot marked as sent, the next SendState gives every player in scope a full initial
    // state again.
    m_InitialStateSent.clear();
    m_OwnerAddress = NetKit::kUnassignedSystemAddress;
}

void NetworkView::SetGroup(unsigned group)
{
    // The parameter is unsigned, so a negative argument arrives as a huge value and is refused
    // too. The range matches the 32-bit group masks, where the group is used as a shift.
    if (group > 31)
    {
        NetworkError(this, "Groups must be between 0 and 31.");
        return;
    }
    m_Group = int(group);
}

void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkFull(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                id.ToString().c_str());
    NetworkManager* manager = m_Manager != nullptr ? m_Manager : GetNetworkManagerPtr();
    // The owner's address stays unassigned unless this peer owns the ID or is the server. A client
    // therefore does not record an address for a view owned by another player.
    m_OwnerAddress = NetKit::kUnassignedSystemAddress;
    if (manager != nullptr)
    {
        int owner = manager->GetAllocator().FindOwner(id);
        if (owner == manager->GetPlayerID())
            m_OwnerAddress = manager->GetInternalAddress();
        else if (manager->GetPeerType() == NetworkManager::kServer)
            m_OwnerAddress = manager->FindPlayerAddress(owner);
        // New slots start in scope, so a player receives the view until it is explicitly scoped
        // out.
        if (m_Scope.size() < size_t(manager->GetScopeSlotCount()))
            m_Scope.resize(size_t(manager->GetScopeSlotCount()), true);
    }
    m_ViewID = id;
}

void NetworkView::SetScope(unsigned slot, bool inScope)
{
    bool grown = slot >= m_Scope.size();
    // Skipped slots are filled as in scope: setting slot 3 in a list of 1 makes slots 1 and 2
    // true, and slot 3 then takes the given value.
    if (grown)
        m_Scope.resize(slot + 1, true);
    m_Scope[slot] = inScope;
    NetworkInfo(this, grown ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
                int(slot), inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

void NetworkView::SetInitialState(unsigned slot, bool sent)
{
    if (slot < m_InitialStateSent.size())
    {
        m_InitialStateSent[slot] = sent;
        NetworkInfo(this, "Initial state being sent to index %d", int(slot));
    }
    else if (sent)
        SetBit(m_InitialStateSent, slot, true);
}

bool NetworkView::SetPlayerScope(int playerID, bool relevant)
{
    ConnectedPlayer* player = m_Manager != nullptr ? m_Manager->FindPlayer(playerID) : nullptr;
    // A scopeSlot of -1 means the player has no slot. It must be caught here, as the cast to
    // unsigned below would turn it into a huge index.
    if (player == nullptr || player->scopeSlot == -1)
    {
        NetworkError(this, "Player index %d not found when setting scope in network view %s", playerID,
                     m_ViewID.ToString().c_str());
        return false;
    }
    SetScope(unsigned(player->scopeSlot), relevant);
    return true;
}

// False means either that nothing is observed or that its kind is unsupported; callers test
// GetObserved to tell the two apart.
bool NetworkView::SerializeObserved(BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    Kavri::Component* observed = GetObserved();
    return observed != nullptr && SerializeObservedState(*observed, packer, info);
}

// Writes the message header and then the state, compared with `previous`; an empty `previous`
// leaves nothing to compare with. Returns whether the packer wrote anything, which lets SendState
// skip an update without changes.
bool NetworkView::PackState(NetKit::BitStream& stream, std::vector<uint8_t>* newState,
                            const std::vector<uint8_t>& previous, uint8_t messageID)
{
    stream.Reset();
    // The proxy marker has to be the first byte, ahead of the time stamp, so a client using a
    // proxy adds it before anything else.
    if (m_Manager != nullptr && m_Manager->GetPeerType() == NetworkManager::kClient && m_Manager->GetUseProxy())
        stream.WriteUInt8(kMsgProxiedToServer);
    stream.WriteUInt8(NetKit::kIdTimestamp);
    stream.WriteInt64(NetKit::GetTime());
    stream.WriteUInt8(messageID);
    m_ViewID.Pack(stream);
    BitstreamPacker packer(stream, newState, previous.data(), int(previous.size()), false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    if (SerializeObserved(packer, info))
        return packer.HasWritten();
    if (GetObserved() != nullptr)
        NetworkError(this,
                     "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                     m_ViewID.ToString().c_str());
    return false;
}

void NetworkView::SendState(const NetKit::SystemAddress& target, bool broadcast)
{
    if (m_Manager == nullptr)
        return;
    bool client = m_Manager->GetPeerType() == NetworkManager::kClient;
    std::vector<ConnectedPlayer> players = m_Manager->GetPlayers();
    std::vector<NetKit::SystemAddress> updates, initials;
    for (const ConnectedPlayer& player : players)
    {
        // `target` has two meanings: in a broadcast it is the one address to leave out, otherwise
        // it is the only one to send to.
        bool matches = broadcast ? player.address != target : player.address == target;
        // The per-player group switch is tested only when this peer is not a client.
        if (!matches || (!client && !m_Manager->IsSendingEnabled(player.address, m_Group)) || player.scopeSlot < 0)
            continue;
        unsigned slot = unsigned(player.scopeSlot);
        if (slot >= m_Scope.size())
            SetBit(m_Scope, slot, true);
        else if (!m_Scope[slot])
            continue;
        // Only players already marked as having the initial state get the smaller update; the
        // others are marked now and get the full state below.
        if (slot < m_InitialStateSent.size() && m_InitialStateSent[slot])
            updates.push_back(player.address);
        else
        {
            if (slot < m_InitialStateSent.size())
                NetworkInfo(this, "Initial state being sent to index %d", int(slot));
            SetBit(m_InitialStateSent, slot, true);
            initials.push_back(player.address);
        }
    }
    bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    NetKit::BitStream stream;
    NetKit::Peer& peer = m_Manager->GetPeer();
    if (!updates.empty())
    {
        std::vector<uint8_t> image(m_LastSentState.size(), 0);
        // Updates are packed before the initial state because they are deltas against the old
        // m_LastSentState. The initial branch replaces that image, and packing updates after it
        // would hide the changes these players still lack.
        if (PackState(stream, delta ? &image : nullptr, m_LastSentState, kMsgStateUpdate))
        {
            for (const NetKit::SystemAddress& address : updates)
                if (!peer.Send(stream, NetKit::kHighPriority,
                               delta ? NetKit::kReliableOrdered : NetKit::kUnreliableSequenced, 0, address, false))
                    NetworkError(this, "Failed to send state update");
            NetworkFull(this, "Sending generic state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                        m_ViewID.ToString().c_str());
            // The new image is kept only when something was written, so the stored state stays the
            // one the receivers have.
            if (delta)
                m_LastSentState.swap(image);
        }
    }
    if (!initials.empty())
    {
        std::vector<uint8_t> image(m_LastSentState.size(), 0);
        // Packed against an empty previous state, since these players have no image to apply a
        // delta to.
        PackState(stream, delta ? &image : nullptr, std::vector<uint8_t>(), kMsgStateUpdateInitial);
        for (const NetKit::SystemAddress& address : initials)
            if (!peer.Send(stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, address, false))
                NetworkError(this, "Failed to send initial update");
        NetworkFull(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n",
                    broadcast ? "on" : "off", m_ViewID.ToString().c_str());
        if (delta)
            m_LastSentState.swap(image);
    }
}

void NetworkView::UnpackState(NetKit::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    if (messageID == kMsgStateUpdateInitial)
    {
        m_InitialStateReceived = true;
        // Matches the sender, which packs an initial state against an empty image.
        m_LastReceivedState.clear();
    }
    else if (!m_InitialStateReceived && delta)
    {
        NetworkError(
            this, "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
            m_ViewID.ToString().c_str());
        return;
    }
    std::vector<uint8_t> image(m_LastReceivedState.size(), 0);
    BitstreamPacker packer(stream, delta ? &image : nullptr, m_LastReceivedState.data(),
                           int(m_LastReceivedState.size()), true);
    if (!SerializeObserved(packer, info))
    {
        if (GetObserved() != nullptr)
            ErrorStringObject("Network View synchronization error. Received packet but the observed class is not "
                              "supported as a synchronization type",
                              GetInstanceID());
        else
            NetworkLogLine(this, "Receiving state for an object whose network view exists but the observed object no "
                                 "longer exists");
    }
    NetworkFull(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    // The state just read becomes the base for the next delta, as the sender does with
    // m_LastSentState.
    if (delta)
        m_LastReceivedState.swap(image);
}

// Only the synchronisation mode, the observed component and the view ID are transferred here;
// group, scope, owner address and delta images are left out.
template<class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", TransferMetaFlags(0x10));
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(NetworkView)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)
