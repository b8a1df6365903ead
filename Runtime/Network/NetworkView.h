#pragma once
// NetworkView (class 148): the component that makes a game object addressable across the
// network. It carries the object's view ID, is the target of remote procedure calls, and keeps
// one observed component's state in step on every peer: its owner sends an initial state (128)
// to each player in scope once, then updates (127).
//
// Synchronisation modes: 0 off, 1 reliable delta-compressed (both ends keep the image of the last
// state exchanged; an update carries only what changed), 2 unreliable (whole state each time).
// Observed kinds: Transform (local position, rotation, scale) and scripts (their
// "OnSerializeNetworkView"); any other component is refused with the log line of the state send.
//
// Invariants:
// - A view is on its manager's awake list from its awakening to its destruction, and on the
//   synchronised or unsynchronised list while enabled.
// - In mode 1 a receiver drops updates until its first initial state arrived.
#include "External/NetKit/NetKitAddress.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NetKit
{
class BitStream;
}
class NetworkManager;
class BitstreamPacker;
namespace Kavri
{
class Component;
}

class NetworkView : public Behaviour
{
    REGISTER_CLASS(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE(NetworkView)

public:
    enum StateSynchronization
    {
        kNoStateSynch = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2
    };

    NetworkView(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void MainThreadCleanup() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Stores the ID and works out who owns the view as this peer sees it.
    void SetViewID(const NetworkViewID& id);
    // The ID as stored, without asking the manager (scene repair, loading).
    void SetViewIDRaw(const NetworkViewID& id) { m_ViewID = id; }
    Kavri::Component* GetObserved() const;
    void SetObserved(Kavri::Component* component);
    int GetGroup() const { return m_Group; }
    // 0 to 31; anything else logs "Groups must be between 0 and 31." and keeps the group.
    void SetGroup(unsigned group);
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    const NetKit::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }

    // Scope and initial-state bits per scope slot.
    void SetScope(unsigned slot, bool inScope);
    bool GetScope(unsigned slot) const { return slot < m_Scope.size() && m_Scope[slot]; }
    void SetInitialState(unsigned slot, bool sent);
    // The scope of a player by number; false (logged) for a player not connected.
    bool SetPlayerScope(int playerID, bool relevant);

    // The owner's state send and the receiver's unpacking.
    bool PackState(NetKit::BitStream& stream, std::vector<uint8_t>* newState, const std::vector<uint8_t>& previous,
                   uint8_t messageID);
    void SendState(const NetKit::SystemAddress& target, bool broadcast);
    void UnpackState(NetKit::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID);

    // Remote procedure calls from scripts (NetworkRPCRouting.cpp).
    void RPCCall(const std::string& name, int mode, void* managedArguments);
    void RPCCallSpecificTarget(const std::string& name, int targetPlayer, void* managedArguments);

    // The manager's connection ended or the manager is gone.
    void ClearConnectionState();
    void ForgetManager() { m_Manager = nullptr; }

private:
    // The manager a remote procedure call goes through; null (logged) while disconnected or when
    // the view's group is muted.
    NetworkManager* ManagerForRPC(const std::string& name);
    // Runs the observed component's serializer; false when the kind is not supported.
    bool SerializeObserved(BitstreamPacker& packer, const NetworkMessageInfo& info);

    NetworkViewID m_ViewID;
    PPtr<Kavri::Component> m_Observed;
    NetKit::SystemAddress m_OwnerAddress;
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    bool m_InitialStateReceived = false;
    NetworkManager* m_Manager = nullptr; // the manager whose lists hold this view
    bool m_OnEnabledList = false;        // on the manager's enabled lists
};
