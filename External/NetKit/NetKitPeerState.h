#pragma once
// The peer's inner state, shared by its files: the ENet host, the connections by ENet peer, the
// queue of arrived packets, and the service thread. `mutex` guards everything but `rpcs` (the
// caller's thread only).
#include "NetKitPeer.h"

#include <atomic>
#include <deque>
#include <enet/enet.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace NetKit
{
// ENet channel 0 carries the kit's own connection messages; ordering channel c is ENet
// channel c + 1.
const int kControlChannel = 0;
const int kEnetChannelCount = kOrderingChannels + 1;

// Connection messages on the control channel.
enum ControlMessage : uint8_t
{
    kControlRequest = 0xF0, // u8 version, i64 time, u64 GUID, u8 password length, password
    kControlAccept = 0xF1,  // i64 time, u64 GUID
    kControlRefuse = 0xF2   // u8 message ID the connecting side reports
};

// The disconnect data ENet carries: a notice from the other side, or a refusal.
const enet_uint32 kDisconnectNotice = 1;

struct Connection
{
    SystemAddress address;
    Guid guid;
    bool outgoing = false;
    bool accepted = false;   // the kit's handshake is done
    bool refused = false;    // the other side refused us; its reason is already queued
    bool closing = false;    // we closed it: no packet when ENet reports the end
    int64_t clockOffset = 0; // the other side's clock minus ours
    std::string password;    // presented by an outgoing connection
};

// A punch-through under way: datagrams go to the other peer until one of its arrives or the
// attempt runs out of time.
struct PunchAttempt
{
    SystemAddress target;
    Guid guid;
    bool initiator = false;
    int64_t deadline = 0;
    int64_t nextSend = 0;
};

struct Peer::State
{
    mutable std::mutex mutex;
    ENetHost* host = nullptr;
    std::thread thread;
    std::atomic<bool> running{false};
    std::map<ENetPeer*, Connection> connections;
    std::deque<Packet*> incoming;
    unsigned maxIncoming = 0;
    std::string password;
    bool secure = false;
    Guid guid;
    std::map<std::string, RPCHandler> rpcs;
    RPCHandler unknownRPC;
    std::string lastRPCError;
    std::vector<PunchAttempt> punches;

    void ServiceOnce();
    // Punch-through (NetKitNatPunchthrough.cpp): an introduction from a facilitator starts an
    // attempt; each service pass sends what is due and ends attempts out of time.
    void StartPunch(const uint8_t* data, size_t length);
    void ServicePunches();
    // A punch datagram (kind 2) or its answer (kind 3) from `from`, carrying the sender's GUID.
    void ReceivePunch(ENetHost* host, const SystemAddress& from, uint8_t kind, uint64_t senderGuid);
    void HandleEvent(ENetEvent& event);
    void HandleControl(ENetPeer* enetPeer, Connection& connection, const uint8_t* data, size_t length);
    void QueueMessage(uint8_t id, const SystemAddress& from, const Guid& guid, const uint8_t* body = nullptr,
                      size_t bodyLength = 0);
    void QueueData(const uint8_t* data, size_t length, const Connection& from);
    ENetPeer* FindAccepted(const SystemAddress& address) const;
    // Resolves the host (a dotted address or a name) at exactly the port and takes the lock;
    // false when the host cannot be resolved or the peer is not running.
    bool LockRunningForTarget(const char* host, uint16_t port, SystemAddress& target,
                              std::unique_lock<std::mutex>& lock);
    bool SendRaw(const uint8_t* data, size_t length, PacketReliability reliability, int orderingChannel,
                 const SystemAddress& target, bool broadcast);
};

SystemAddress FromEnetAddress(const ENetAddress& address);
ENetAddress ToEnetAddress(const SystemAddress& address);
void WriteBigEndian64(uint8_t* out, uint64_t value);
uint64_t ReadBigEndian64(const uint8_t* in);
} // namespace NetKit
