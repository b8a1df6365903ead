/*
 * Implements the caller's half of the peer: starting and stopping, connecting, sending, receiving
 * and the settings. Startup creates the ENet host and a thread that calls ServiceOnce until
 * Shutdown clears `running` and joins it. Caller and service thread meet in the shared State,
 * under its mutex: the service thread appends arrived packets to `incoming`, and Receive takes
 * them from the front. The mutex is not recursive, so State's methods called from here expect it
 * to be held already and do not lock, except LockRunningForTarget, which takes it for its caller.
 */
#include "NetKitPeerState.h"

#include <chrono>
#include <cstring>
#include <random>

namespace NetKit
{
namespace
{
void InitializeEnetOnce()
{
    // A static local is initialised once, even when several threads arrive together, so starting
    // more peers does not repeat the library's setup.
    static const bool initialized = enet_initialize() == 0;
    (void)initialized;
}

// Maps the kit's reliability to ENet's packet flags; a value without a case of its own is sent
// reliably.
enet_uint32 EnetFlags(PacketReliability reliability)
{
    switch (reliability)
    {
        // Unsequenced packets may arrive in any order; with flags 0 below, ENet drops an
        // unreliable packet that arrives after a newer one on its channel.
        case kUnreliable: return ENET_PACKET_FLAG_UNSEQUENCED;
        case kUnreliableSequenced: return 0;
        default: return ENET_PACKET_FLAG_RELIABLE;
    }
}

uint64_t RandomGuid()
{
    std::random_device device;
    // random_device yields 32 bits a call, so two calls fill the 64.
    uint64_t value = (uint64_t(device()) << 32) | device();
    // Zero is never given out as a GUID; 1 takes its place.
    return value == 0 ? 1 : value;
}
} // namespace

// The steady clock has no common origin between machines, so a time from another peer means
// nothing here until that connection's clockOffset is subtracted.
int64_t GetTime()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The GUID is drawn once per object, so it stays the same through Shutdown and a new Startup.
Peer::Peer() : m_State(new State) { m_State->guid.value = RandomGuid(); }

Peer::~Peer()
{
    // The service thread holds a bare pointer to State, so it must be joined before State goes.
    // With 0 the wait loop does not run, but the disconnect notices are still flushed once.
    Shutdown(0);
    for (Packet* packet : m_State->incoming)
        DeallocatePacket(packet);
}

bool Peer::Startup(unsigned maxConnections, uint16_t port)
{
    InitializeEnetOnce();
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->host != nullptr || maxConnections == 0 || maxConnections > kMaxConnections)
        return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    // The two zeros leave incoming and outgoing bandwidth unlimited.
    m_State->host = enet_host_create(&address, maxConnections, kEnetChannelCount, 0, 0);
    if (m_State->host == nullptr)
        return false;
    // Must be set before the thread starts, or its loop could see false and end at once.
    m_State->running = true;
    State* state = m_State.get();
    m_State->thread = std::thread([state] {
        while (state->running)
        {
            state->ServiceOnce();
            // Sleeps after ServiceOnce has released the mutex, which gives callers their chance to
            // take it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    return true;
}

void Peer::Shutdown(unsigned blockMilliseconds)
{
    if (m_State->running)
    {
        // The join comes before the lock: the thread takes the mutex on each pass, so joining
        // while holding it could wait forever.
        m_State->running = false;
        m_State->thread.join();
    }
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->host == nullptr)
        return;
    for (auto& entry : m_State->connections)
    {
        // Marked first, so that HandleEvent queues no disconnection packet for a close this side
        // asked for.
        entry.second.closing = true;
        enet_peer_disconnect(entry.first, kDisconnectNotice);
    }
    int64_t deadline = GetTime() + blockMilliseconds;
    ENetEvent event;
    // The service thread is gone, so the caller's thread drives ENet here. HandleEvent erases a
    // connection when its disconnect is reported, so the wait can end before the deadline.
    while (!m_State->connections.empty() && GetTime() < deadline)
        if (enet_host_service(m_State->host, &event, 5) > 0)
            m_State->HandleEvent(event);
    enet_host_flush(m_State->host);
    enet_host_destroy(m_State->host);
    m_State->host = nullptr;
    // The keys point to peers that were freed with the host, so they must not outlive it.
    m_State->connections.clear();
    for (Packet* packet : m_State->incoming)
    {
        delete[] packet->data;
        delete packet;
    }
    m_State->incoming.clear();
}

// `lock` must come in deferred. The host is resolved before locking, so a slow name lookup does
// not hold up the service thread. When the peer is not running, the lock is already taken and is
// released by the caller's unique_lock.
bool Peer::State::LockRunningForTarget(const char* host, uint16_t port, SystemAddress& target,
                                       std::unique_lock<std::mutex>& lock)
{
    if (host == nullptr || !target.FromString(host, port))
        return false;
    target.port = port;
    lock.lock();
    return this->host != nullptr;
}

bool Peer::IsActive() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->host != nullptr;
}

bool Peer::Connect(const char* host, uint16_t port, const char* password, size_t passwordLength)
{
    SystemAddress target;
    std::unique_lock<std::mutex> lock(m_State->mutex, std::defer_lock);
    if (!m_State->LockRunningForTarget(host, port, target, lock))
        return false;
    // One connection per address: an accepted one is reported again as a packet and counts as
    // success, while one still in its handshake gives false and no packet.
    for (const auto& entry : m_State->connections)
        if (entry.second.address == target)
        {
            if (entry.second.accepted)
                m_State->QueueMessage(kIdAlreadyConnected, target, entry.second.guid);
            return entry.second.accepted;
        }
    ENetAddress address = ToEnetAddress(target);
    ENetPeer* enetPeer = enet_host_connect(m_State->host, &address, kEnetChannelCount, 0);
    if (enetPeer == nullptr)
        return false;
    // About six seconds of attempts before the connect counts as failed.
    enet_peer_timeout(enetPeer, 0, 5000, 6000);
    Connection connection;
    connection.address = target;
    connection.outgoing = true;
    // The request carries the password length in one byte, hence the cut at 255; null counts as
    // empty.
    connection.password.assign(password != nullptr ? password : "",
                               password != nullptr ? std::min<size_t>(passwordLength, 255) : 0);
    // Stored under the same lock as enet_host_connect, so the service thread cannot handle the
    // connect event first. HandleEvent would take a peer without an entry for an incoming
    // connection.
    m_State->connections[enetPeer] = connection;
    return true;
}

void Peer::CloseConnection(const SystemAddress& target, bool sendNotification)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    for (auto entry = m_State->connections.begin(); entry != m_State->connections.end(); ++entry)
    {
        if (entry->second.address != target)
            continue;
        if (sendNotification)
        {
            // The entry stays until ENet reports the end, and data queued earlier still goes out.
            // Meanwhile FindAccepted passes over it, so nothing new is sent to it.
            entry->second.closing = true;
            enet_peer_disconnect_later(entry->first, kDisconnectNotice);
        }
        else
        {
            // A reset tells the other side nothing and raises no event here, so the entry has to
            // be erased at once.
            enet_peer_reset(entry->first);
            m_State->connections.erase(entry);
        }
        return;
    }
}

bool Peer::IsConnected(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->FindAccepted(target) != nullptr;
}

// Gives null for a connection still in its handshake or being closed, so neither can be sent to.
// The mutex must be held, also while the returned pointer is used.
ENetPeer* Peer::State::FindAccepted(const SystemAddress& address) const
{
    for (const auto& entry : connections)
        if (entry.second.accepted && !entry.second.closing && entry.second.address == address)
            return entry.first;
    return nullptr;
}

bool Peer::State::SendRaw(const uint8_t* data, size_t length, PacketReliability reliability, int orderingChannel,
                          const SystemAddress& target, bool broadcast)
{
    if (host == nullptr || length == 0 || orderingChannel < 0 || orderingChannel >= kOrderingChannels)
        return false;
    // ENet channel 0 belongs to the handshake, so ordering channel 0 travels on ENet channel 1.
    enet_uint8 channel = static_cast<enet_uint8>(orderingChannel + 1);
    if (!broadcast)
    {
        ENetPeer* enetPeer = FindAccepted(target);
        if (enetPeer == nullptr)
            return false;
        ENetPacket* packet = enet_packet_create(data, length, EnetFlags(reliability));
        // ENet owns the packet once enet_peer_send succeeds; after a failure it is still ours to
        // destroy.
        if (packet == nullptr || enet_peer_send(enetPeer, channel, packet) != 0)
        {
            if (packet != nullptr)
                enet_packet_destroy(packet);
            return false;
        }
        return true;
    }
    // In a broadcast `target` is the one connection left out. Each receiver gets a packet of its
    // own, and a failure for one does not stop the rest.
    for (const auto& entry : connections)
    {
        if (!entry.second.accepted || entry.second.closing || entry.second.address == target)
            continue;
        ENetPacket* packet = enet_packet_create(data, length, EnetFlags(reliability));
        if (packet != nullptr && enet_peer_send(entry.first, channel, packet) != 0)
            enet_packet_destroy(packet);
    }
    return true;
}

bool Peer::Send(const BitStream& stream, PacketPriority, PacketReliability reliability, int orderingChannel,
                const SystemAddress& target, bool broadcast)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->SendRaw(stream.GetData(), stream.GetNumberOfBytesUsed(), reliability, orderingChannel, target,
                            broadcast);
}

// Never waits: null means nothing has arrived. The packet now belongs to the caller, who gives it
// back through DeallocatePacket.
Packet* Peer::Receive()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->incoming.empty())
        return nullptr;
    Packet* packet = m_State->incoming.front();
    m_State->incoming.pop_front();
    return packet;
}

void Peer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    delete[] packet->data;
    delete packet;
}

void Peer::SetMaximumIncomingConnections(unsigned count)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // Read when a connection request arrives, so a lower count closes no existing connection. It
    // starts at 0, which refuses all incoming ones.
    m_State->maxIncoming = count;
}

unsigned Peer::GetMaximumIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->maxIncoming;
}

void Peer::SetIncomingPassword(const char* password, size_t length)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->password.assign(password != nullptr ? password : "",
                             password != nullptr ? std::min<size_t>(length, 255) : 0);
}

std::string Peer::GetIncomingPassword() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->password;
}

void Peer::InitializeSecurity()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->secure = true;
}

void Peer::DisableSecurity()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->secure = false;
}

bool Peer::IsSecure() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->secure;
}

SystemAddress Peer::GetInternalID() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->host == nullptr)
        return kUnassignedSystemAddress;
    // Startup binds to any interface, so the address part is the wildcard; the port is the real
    // one, even when Startup was given 0.
    ENetAddress bound{};
    enet_socket_get_address(m_State->host->socket, &bound);
    return FromEnetAddress(bound);
}

SystemAddress Peer::GetExternalID(const SystemAddress&) const { return GetInternalID(); }

Guid Peer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (address.IsUnassigned())
        return m_State->guid;
    // Unlike FindAccepted, this still finds a connection that is closing, until its entry is
    // erased.
    for (const auto& entry : m_State->connections)
        if (entry.second.accepted && entry.second.address == address)
            return entry.second.guid;
    return Guid{};
}

int Peer::GetLastPing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    ENetPeer* enetPeer = m_State->FindAccepted(address);
    // ENet's running average of the round trip, not a fresh measurement.
    return enetPeer == nullptr ? -1 : static_cast<int>(enetPeer->roundTripTime);
}

bool Peer::Ping(const char* host, uint16_t port)
{
    SystemAddress target;
    std::unique_lock<std::mutex> lock(m_State->mutex, std::defer_lock);
    if (!m_State->LockRunningForTarget(host, port, target, lock))
        return false;
    uint8_t ping[13] = {'K', 'N', 'K', 'P', 0};
    // The pinged peer returns these 8 bytes unchanged, so the kIdPong body holds this peer's own
    // time: sent at 1000 and answered at 1040 makes a 40 ms round trip.
    WriteBigEndian64(ping + 5, static_cast<uint64_t>(GetTime()));
    ENetAddress address = ToEnetAddress(target);
    ENetBuffer buffer{ping, sizeof(ping)};
    return enet_socket_send(m_State->host->socket, &address, &buffer, 1) > 0;
}
} // namespace NetKit
