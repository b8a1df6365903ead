#pragma once
// The kit's peer: one UDP endpoint that connects to other peers, sends bit streams to them with
// the reliability and ordering asked for, hands out what arrives as packets, and runs remote
// procedure calls by name. ENet carries the traffic; a service thread of the peer's own drives
// it (one pass every millisecond), so connections keep alive whatever the caller does.
//
// Connection life: ENet connects the two hosts, then the connecting side presents its password
// and GUID; the accepting side checks the password and its limit of incoming connections and
// answers. Only then does either side hear of the connection (kIdConnectionRequestAccepted on
// the connecting side, kIdNewIncomingConnection on the other); a refusal reaches the connecting
// side as kIdInvalidPassword or kIdNoFreeIncomingConnections. A closed connection arrives as
// kIdDisconnectionNotification when the other side closed it, kIdConnectionLost when it timed
// out.
//
// Times: GetTime is milliseconds of the monotonic clock. A time stamp that travels (a packet
// starting with kIdTimestamp and 8 bytes of time, or a remote procedure call's time) is put
// into the receiver's clock on arrival, with the clock difference measured at connection.
//
// Every operation but the remote procedure handlers is safe from one caller thread beside the
// service thread; handlers run on the thread that calls HandleRPCPacket.
#include "NetKitAddress.h"
#include "NetKitBitStream.h"
#include "NetKitMessageIds.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace NetKit
{
// One arrived message. `data` holds `length` bytes; the first is the message ID (or
// kIdTimestamp followed by the time and the ID).
struct Packet
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    SystemAddress systemAddress;
    Guid guid;
};

// What a remote procedure handler receives. `input` holds `numberOfBitsOfData` bits.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    int64_t remoteTimestamp = 0; // in this peer's clock; 0 when the call carried none
    const char* functionName = nullptr;
};

using RPCHandler = std::function<void(const RPCParameters&)>;

// Longest remote procedure name, and the most connections one peer serves.
const size_t kMaxRPCNameLength = 255;
const unsigned kMaxConnections = 4095;

int64_t GetTime();

class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Opens the socket on `port` (0: any free port) with room for `maxConnections` connections
    // and starts the service thread. False when the socket cannot be opened or the peer runs.
    bool Startup(unsigned maxConnections, uint16_t port);
    // Tells every connection it is closed, lets the notices go for at most `blockMilliseconds`,
    // then closes the socket. Queued packets are dropped.
    void Shutdown(unsigned blockMilliseconds);
    bool IsActive() const;

    // Starts connecting; the outcome arrives as a packet. False when the peer is not running,
    // the host cannot be resolved or no connection slot is free.
    bool Connect(const char* host, uint16_t port, const char* password, size_t passwordLength);
    void CloseConnection(const SystemAddress& target, bool sendNotification);
    bool IsConnected(const SystemAddress& target) const;

    // Sends the stream's bytes to `target`, or with `broadcast` to every connection but
    // `target`. False when nothing could be queued.
    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, int orderingChannel,
              const SystemAddress& target, bool broadcast);
    Packet* Receive();
    void DeallocatePacket(Packet* packet);

    void SetMaximumIncomingConnections(unsigned count);
    unsigned GetMaximumIncomingConnections() const;
    // At most 255 bytes are kept; an empty password admits everyone.
    void SetIncomingPassword(const char* password, size_t length);
    std::string GetIncomingPassword() const;
    void InitializeSecurity();
    void DisableSecurity();
    bool IsSecure() const;

    // This peer's own address (its bound address and port); unassigned while not running.
    SystemAddress GetInternalID() const;
    // This peer's address as `remote` sees it (see README.md: the bound address).
    SystemAddress GetExternalID(const SystemAddress& remote) const;
    // The GUID of a connection; the unassigned address gives this peer's own.
    Guid GetGuidFromSystemAddress(const SystemAddress& address) const;
    // Round trip time of a connection in milliseconds, -1 when not connected.
    int GetLastPing(const SystemAddress& address) const;

    // Sends an unconnected ping; a pong arrives as kIdPong from the pinged peer.
    bool Ping(const char* host, uint16_t port);
    // Asks the facilitator (a connection) to introduce this peer to `target`; the outcome arrives
    // as kIdNatPunchthroughSucceeded (the target's address), kIdNatPunchthroughFailed, or the
    // facilitator's kIdNatTargetNotConnected. False when the request cannot be sent.
    bool OpenNAT(const Guid& target, const SystemAddress& facilitator);

    void RegisterRPC(const char* name, RPCHandler handler);
    void UnregisterRPC(const char* name);
    // Runs calls of names nobody registered (the caller checks the name itself).
    void SetUnknownRPCHandler(RPCHandler handler);
    bool IsRPCRegistered(const char* name) const;
    // Sends a remote procedure call of `name` with the stream's bits; `timestamp`, when given,
    // travels with it. False when the name is too long or nothing could be queued.
    bool RPC(const char* name, const BitStream& parameters, PacketPriority priority, PacketReliability reliability,
             int orderingChannel, const SystemAddress& target, bool broadcast, const int64_t* timestamp);
    // Runs the handler of an arrived call (a packet starting with kIdRemoteProcedureCall).
    // Returns null, or a text saying why the call was refused.
    const char* HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender);

    // The inner state (NetKitPeerState.h), named here for the peer's own files.
    struct State;

private:
    std::unique_ptr<State> m_State;
};
} // namespace NetKit
