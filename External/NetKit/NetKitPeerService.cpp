// The service thread's side of the peer: ENet events, the kit's connection handshake, pings,
// and moving arrived data into the packet queue with its time stamps in this peer's clock.
#include "NetKitPeerState.h"

#include <arpa/inet.h>
#include <cstring>

namespace NetKit
{
namespace
{
// The peer whose host is being serviced on this thread, for ENet's raw-datagram callback.
thread_local Peer::State* tServicing = nullptr;

// Unconnected datagrams: the magic, one byte (0 ping, 1 pong, 2 punch, 3 punch answer) and the
// sender's time (pings) or GUID (punches).
const uint8_t kPingMagic[4] = {'K', 'N', 'K', 'P'};
// 4 bytes of magic, 1 of kind and 8 of time or GUID.
const size_t kPingLength = 13;

// ENet calls this for each datagram before parsing it: 0 lets ENet go on, 1 says the datagram is
// used up. It runs inside enet_host_service with the mutex already held, so it may queue packets
// but must not lock.
int InterceptPing(ENetHost* host, ENetEvent*)
{
    // tServicing is set only during ServiceOnce; while Shutdown drives the host, these datagrams
    // are left to ENet.
    if (tServicing == nullptr || host->receivedDataLength != kPingLength ||
        std::memcmp(host->receivedData, kPingMagic, 4) != 0)
        return 0;
    const uint8_t* data = host->receivedData;
    SystemAddress from = FromEnetAddress(host->receivedAddress);
    if (data[4] == 0)
    {
        uint8_t pong[kPingLength];
        // The whole ping is copied and only its kind changed, so the sender gets its own time back
        // and no clock difference enters the result.
        std::memcpy(pong, data, kPingLength);
        pong[4] = 1;
        ENetBuffer buffer{pong, kPingLength};
        enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    }
    else if (data[4] == 1)
        tServicing->QueueMessage(kIdPong, from, Guid{}, data + 5, 8);
    else if (data[4] == 2 || data[4] == 3)
        tServicing->ReceivePunch(host, from, data[4], ReadBigEndian64(data + 5));
    // Also reached for an unknown kind, which is dropped without an answer.
    return 1;
}

// The offset of a position's time stamp within arrived data, or 0 when it carries none.
size_t TimestampOffset(const uint8_t* data, size_t length)
{
    // Offset 0 can stand for "none" because byte 0 is always the message ID.
    if (length >= 9 && data[0] == kIdTimestamp)
        return 1;
    if (length >= 2 && data[0] == kIdRemoteProcedureCall)
    {
        // A call is laid out as ID, name length, name, flag, then the time if the flag is 1. With
        // a 3-byte name the flag is at 5 and the time at 6, so at least 14 bytes are needed. The
        // length is checked before the flag is read.
        size_t flag = 2 + data[1];
        if (length >= flag + 9 && data[flag] == 1)
            return flag + 1;
    }
    return 0;
}
} // namespace

// Writes the highest byte first whatever the machine's byte order: 0x0102 gives six zero bytes,
// then 1 and 2. `out` must have room for 8 bytes.
void WriteBigEndian64(uint8_t* out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
}

uint64_t ReadBigEndian64(const uint8_t* in)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | in[i];
    return value;
}

// ENet keeps the host in network byte order but the port in the machine's own, so only the host is
// converted, here and in ToEnetAddress.
SystemAddress FromEnetAddress(const ENetAddress& address) { return SystemAddress{ntohl(address.host), address.port}; }

ENetAddress ToEnetAddress(const SystemAddress& address)
{
    ENetAddress out{};
    out.host = htonl(address.address);
    out.port = address.port;
    return out;
}

// One pass under the mutex: handle events until none is left, then see to the punches, then flush
// so that what was queued goes out now rather than on the next pass.
void Peer::State::ServiceOnce()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (host == nullptr)
        return;
    // The intercept callback receives only the ENet host, so this is how it finds the State it
    // works for.
    tServicing = this;
    host->intercept = &InterceptPing;
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0)
        HandleEvent(event);
    ServicePunches();
    enet_host_flush(host);
    tServicing = nullptr;
}

// Builds a packet of the ID and an optional body, which is copied; `body` may be null when
// bodyLength is 0. The mutex must be held, and the packet belongs to `incoming` until Receive
// hands it out.
void Peer::State::QueueMessage(uint8_t id, const SystemAddress& from, const Guid& guid, const uint8_t* body,
                               size_t bodyLength)
{
    auto* packet = new Packet;
    packet->length = static_cast<uint32_t>(1 + bodyLength);
    packet->data = new uint8_t[packet->length];
    packet->data[0] = id;
    if (bodyLength != 0)
        std::memcpy(packet->data + 1, body, bodyLength);
    packet->systemAddress = from;
    packet->guid = guid;
    incoming.push_back(packet);
}

void Peer::State::QueueData(const uint8_t* data, size_t length, const Connection& from)
{
    if (length == 0)
        return; // a message needs at least its ID
    // An introduction is used by the kit itself and never reaches the caller as a packet.
    if (data[0] == kIdNatIntroduction)
        return StartPunch(data, length);
    auto* packet = new Packet;
    packet->length = static_cast<uint32_t>(length);
    packet->data = new uint8_t[length];
    std::memcpy(packet->data, data, length);
    // clockOffset is the other clock minus ours, so subtracting it gives our time: stamp 6000 with
    // offset 4020 becomes 1980. Unsigned arithmetic wraps, so a negative offset works too.
    if (size_t at = TimestampOffset(data, length))
        WriteBigEndian64(packet->data + at, ReadBigEndian64(data + at) - static_cast<uint64_t>(from.clockOffset));
    packet->systemAddress = from.address;
    packet->guid = from.guid;
    incoming.push_back(packet);
}

// Runs with the mutex held, on the service thread or, during Shutdown, on the caller's.
void Peer::State::HandleEvent(ENetEvent& event)
{
    auto found = connections.find(event.peer);
    switch (event.type)
    {
        case ENET_EVENT_TYPE_CONNECT:
            // An unknown peer has connected to us. It gets an entry that is not yet accepted and
            // must send its request before anything else of its is heard.
            if (found == connections.end())
            {
                Connection incomingConnection;
                incomingConnection.address = FromEnetAddress(event.peer->address);
                connections[event.peer] = incomingConnection;
            }
            else if (found->second.outgoing)
            {
                // Room for the longest password. The time starts at 2, the GUID at 10, the
                // password length at 18 and the password at 19, so 6 bytes of password make a
                // 25-byte request.
                uint8_t request[1 + 1 + 8 + 8 + 1 + 255];
                size_t passwordLength = found->second.password.size();
                request[0] = kControlRequest;
                request[1] = 1;
                WriteBigEndian64(request + 2, static_cast<uint64_t>(GetTime()));
                WriteBigEndian64(request + 10, guid.value);
                request[18] = static_cast<uint8_t>(passwordLength);
                std::memcpy(request + 19, found->second.password.data(), passwordLength);
                enet_peer_send(event.peer, kControlChannel,
                               enet_packet_create(request, 19 + passwordLength, ENET_PACKET_FLAG_RELIABLE));
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (found != connections.end())
            {
                // Data from a connection not yet accepted is dropped, so nobody gets past the
                // password check by skipping the handshake.
                if (event.channelID == kControlChannel)
                    HandleControl(event.peer, found->second, event.packet->data, event.packet->dataLength);
                else if (found->second.accepted)
                    QueueData(event.packet->data, event.packet->dataLength, found->second);
            }
            // A received packet is ours to free; HandleControl and QueueData have copied what they
            // keep.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (found == connections.end())
                break;
            // A refused attempt has already queued its reason, so it gets no second packet here.
            if (found->second.outgoing && !found->second.accepted && !found->second.refused)
                QueueMessage(kIdConnectionAttemptFailed, found->second.address, found->second.guid);
            else if (found->second.accepted && !found->second.closing)
                QueueMessage(event.data == kDisconnectNotice ? kIdDisconnectionNotification : kIdConnectionLost,
                             found->second.address, found->second.guid);
            // ENet uses its peer slots again, so an entry left behind would be mistaken for the
            // next connection in that slot.
            connections.erase(found);
            break;
        case ENET_EVENT_TYPE_NONE: break;
    }
}

// The `outgoing` and `accepted` tests let each side take only the message meant for it, and only
// until it is accepted; a repeated request or answer changes nothing.
void Peer::State::HandleControl(ENetPeer* enetPeer, Connection& connection, const uint8_t* data, size_t length)
{
    int64_t now = GetTime();
    int64_t halfTrip = static_cast<int64_t>(enetPeer->roundTripTime / 2);
    if (length >= 19 && data[0] == kControlRequest && !connection.outgoing && !connection.accepted)
    {
        size_t passwordLength = data[18];
        // The stated length is believed only when that many bytes arrived. Otherwise nothing is
        // read past the fixed part, and the request is refused below.
        std::string presented(reinterpret_cast<const char*>(data + 19),
                              length >= 19 + passwordLength ? passwordLength : 0);
        unsigned acceptedIncoming = 0;
        // The connection being judged is not accepted yet, so it does not count itself: with a
        // limit of 2, the third is refused. One that is closing still counts until its entry is
        // erased.
        for (const auto& entry : connections)
            acceptedIncoming += (!entry.second.outgoing && entry.second.accepted) ? 1 : 0;
        uint8_t refusal = 0;
        if (presented != password || length < 19 + passwordLength)
            refusal = kIdInvalidPassword;
        else if (acceptedIncoming >= maxIncoming)
            refusal = kIdNoFreeIncomingConnections;
        if (refusal != 0)
        {
            uint8_t refuse[2] = {kControlRefuse, refusal};
            enet_peer_send(enetPeer, kControlChannel, enet_packet_create(refuse, 2, ENET_PACKET_FLAG_RELIABLE));
            // Disconnects only after the queued refusal has gone out, so the other side learns the
            // reason.
            enet_peer_disconnect_later(enetPeer, 0);
            connection.closing = true;
            return;
        }
        connection.guid.value = ReadBigEndian64(data + 10);
        // The other clock now is about its sent time plus half the round trip. Sent at 5000, round
        // trip 40, our time 1000: 5000 + 20 - 1000 = 4020.
        connection.clockOffset = static_cast<int64_t>(ReadBigEndian64(data + 2)) + halfTrip - now;
        connection.accepted = true;
        uint8_t accept[17];
        accept[0] = kControlAccept;
        WriteBigEndian64(accept + 1, static_cast<uint64_t>(now));
        WriteBigEndian64(accept + 9, guid.value);
        enet_peer_send(enetPeer, kControlChannel, enet_packet_create(accept, 17, ENET_PACKET_FLAG_RELIABLE));
        QueueMessage(kIdNewIncomingConnection, connection.address, connection.guid);
    }
    else if (length >= 17 && data[0] == kControlAccept && connection.outgoing && !connection.accepted)
    {
        connection.guid.value = ReadBigEndian64(data + 9);
        connection.clockOffset = static_cast<int64_t>(ReadBigEndian64(data + 1)) + halfTrip - now;
        connection.accepted = true;
        QueueMessage(kIdConnectionRequestAccepted, connection.address, connection.guid);
    }
    else if (length >= 2 && data[0] == kControlRefuse && connection.outgoing && !connection.accepted)
    {
        connection.refused = true;
        // Any reason but the password one is reported as no free connection, so the other side
        // cannot put an arbitrary message ID into our queue.
        uint8_t reason = data[1] == kIdInvalidPassword ? kIdInvalidPassword : kIdNoFreeIncomingConnections;
        QueueMessage(reason, connection.address, connection.guid);
    }
}
} // namespace NetKit
