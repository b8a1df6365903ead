// One input is a packet as the networking kit hands it to the network manager, behind a mode
// byte and a sender: bit 0 sends it to a running server (otherwise to a manager that is not
// connected), bit 1 first lets the sender join that server (so that its player, groups and
// scope slot exist). The next six bytes are the sender's address and port. The dispatcher must
// drop every packet it cannot read whole (join requests, welcomes, view states, remote procedure
// calls of the kit and of scripts, removal requests, time stamps) with a log line, never read
// past it, and leave the server's player list as the kit's own notices make it: after each input
// the sender's connection is reported closed, so the list never grows.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/NetworkManager.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
enum NetworkFuzzMode : uint8_t
{
    kNetworkFuzzServer = 1,
    kNetworkFuzzJoinFirst = 2,
};

NetworkManager* s_Server = nullptr;
NetworkManager* s_Disconnected = nullptr;

void Dispatch(NetworkManager& manager, std::vector<uint8_t> bytes, const NetKit::SystemAddress& sender)
{
    NetKit::Packet packet;
    packet.data = bytes.data();
    packet.length = uint32_t(bytes.size());
    packet.systemAddress = sender;
    manager.DispatchPacket(packet);
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    s_Server = static_cast<NetworkManager*>(Object::Produce(ClassID(NetworkManager)));
    s_Disconnected = static_cast<NetworkManager*>(Object::Produce(ClassID(NetworkManager)));
    if (s_Server->InitializeServer(8, 0, false) != kConnectionOk)
        return 1;
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7)
        return 0;
    const uint8_t mode = data[0];
    NetKit::SystemAddress sender;
    sender.address = (uint32_t(data[1]) << 24) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 8) | data[4];
    sender.port = uint16_t((data[5] << 8) | data[6]);
    NetworkManager& manager = (mode & kNetworkFuzzServer) ? *s_Server : *s_Disconnected;
    if ((mode & kNetworkFuzzServer) && (mode & kNetworkFuzzJoinFirst))
        Dispatch(manager, {131, 0, 0, 0, 1}, sender);
    Dispatch(manager, std::vector<uint8_t>(data + 7, data + size), sender);
    if (mode & kNetworkFuzzServer)
        Dispatch(manager, {NetKit::kIdDisconnectionNotification}, sender);
    if (s_Server->GetPlayers().size() > 1)
        __builtin_trap(); // a player outlived its closed connection
    return 0;
}

KAVRI_FUZZ_TARGET(NetworkDispatchFuzzer, InitializeTarget, TestOneInput);
