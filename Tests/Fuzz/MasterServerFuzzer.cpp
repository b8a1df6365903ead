// One input is a message and where it goes, chosen by its first byte: bit 0 sends it to
// kavri-master-server's services (bits 1 and 2 pick the master server, the connection tester or
// the facilitator), otherwise to the player's side (bit 1: the master-server client, else the
// connection tester). The next six bytes are the sender's address and port. Neither side may
// read past a message or crash; the services must stay within their limits, however many
// inputs arrive. Redirects are kept on the loopback so that no input sends anything off the
// machine.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"
#include "Tools/MasterServer/MasterServerService.h"

namespace
{
MasterServerService* s_Service = nullptr;
MasterServerOptions s_Options;
NetworkManager* s_Manager = nullptr;
MasterServerInterface* s_Client = nullptr;
ConnectionTester* s_Tester = nullptr;

void KeepOnLoopback(std::vector<uint8_t>& bytes, size_t at)
{
    // A system address travels as its inverted 32-bit address.
    const uint8_t loopback[4] = {0x80, 0xFF, 0xFF, 0xFE};
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = loopback[i];
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    s_Options.masterPort = -1;
    s_Options.testerPort = -1;
    s_Options.facilitatorPort = -1;
    s_Options.limits.maxGameTypes = 4;
    s_Options.limits.maxHostsPerGameType = 8;
    s_Options.maxConnections = 16;
    s_Options.maxPendingTests = 4;
    s_Service = new MasterServerService(s_Options);
    s_Service->SetLog([](const std::string&) {});
    s_Manager = static_cast<NetworkManager*>(Object::Produce(ClassID(NetworkManager)));
    s_Client = static_cast<MasterServerInterface*>(Object::Produce(ClassID(MasterServerInterface)));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, s_Manager);
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, s_Client);
    s_Tester = new ConnectionTester(*s_Manager, NetKit::SystemAddress{0x7F000001, 1});
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const uint8_t mode = data[0];
    NetKit::Packet packet;
    packet.systemAddress.address =
        (uint32_t(data[1]) << 24) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 8) | data[4];
    packet.systemAddress.port = uint16_t((data[5] << 8) | data[6]);
    std::vector<uint8_t> bytes(data + 7, data + size);
    packet.data = bytes.data();
    packet.length = uint32_t(bytes.size());
    if (mode & 1)
    {
        s_Service->HandlePacket(MasterServerService::Service((mode >> 1) % 3), packet);
        if (s_Service->GetDatabase().GetGameTypeCount() > s_Options.limits.maxGameTypes ||
            s_Service->GetDatabase().GetRowCount() >
                s_Options.limits.maxGameTypes * s_Options.limits.maxHostsPerGameType ||
            s_Service->GetPendingTestCount() > s_Options.maxPendingTests ||
            s_Service->GetRateLimitedSenderCount() > size_t(s_Options.maxConnections) * 3 ||
            s_Service->GetFacilitatedPeerCount() > s_Options.maxConnections)
            __builtin_trap(); // a table outgrew its limit
        return 0;
    }
    if (mode & 2)
    {
        if (bytes[0] == kMsgMasterServerRedirect)
        {
            KeepOnLoopback(bytes, 1);
            KeepOnLoopback(bytes, 7);
        }
        s_Client->ProcessPacket(packet);
        s_Client->NetworkOnApplicationQuit();
    }
    else
        s_Tester->HandlePacket(packet);
    return 0;
}

KAVRI_FUZZ_TARGET(MasterServerFuzzer, InitializeTarget, TestOneInput);
