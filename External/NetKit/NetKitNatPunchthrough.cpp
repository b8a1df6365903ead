// The kit's NAT punch-through. A peer that wants to reach another by GUID asks its facilitator
// (OpenNAT); the facilitator introduces both to each other with the address it sees each at.
// Each side then sends small datagrams ("KNKP", kind 2, its GUID) on its own socket to the
// other's address, which opens the way through a NAT that lets answers in; the first datagram
// of the other side (or its answer, kind 3) ends the attempt with kIdNatPunchthroughSucceeded
// (one byte: 1 on the side that asked). An attempt without answer ends after five seconds with
// kIdNatPunchthroughFailed (one bit: set on the side that asked).
#include "NetKitPeerState.h"

#include <algorithm>
#include <cstring>

namespace NetKit
{
namespace
{
const int64_t kPunchMilliseconds = 5000;
const int64_t kPunchIntervalMilliseconds = 100;
const size_t kMaxPunchAttempts = 8;
const size_t kIntroductionLength = 1 + 8 + 6 + 1;

void SendPunch(ENetHost* host, const SystemAddress& target, uint8_t kind, uint64_t guid)
{
    uint8_t datagram[13] = {'K', 'N', 'K', 'P', kind};
    WriteBigEndian64(datagram + 5, guid);
    ENetAddress address = ToEnetAddress(target);
    ENetBuffer buffer{datagram, sizeof(datagram)};
    enet_socket_send(host->socket, &address, &buffer, 1);
}
} // namespace

bool Peer::OpenNAT(const Guid& target, const SystemAddress& facilitator)
{
    BitStream request;
    request.WriteUInt8(kIdNatPunchthroughRequest);
    request.WriteUInt64(target.value);
    return Send(request, kHighPriority, kReliableOrdered, 0, facilitator, false);
}

void Peer::State::StartPunch(const uint8_t* data, size_t length)
{
    if (length != kIntroductionLength || punches.size() >= kMaxPunchAttempts)
        return;
    BitStream stream(data + 1, length - 1);
    PunchAttempt attempt;
    uint8_t initiator = 0;
    if (!stream.ReadUInt64(attempt.guid.value) || !stream.ReadAddress(attempt.target) || !stream.ReadUInt8(initiator))
        return;
    attempt.initiator = initiator != 0;
    attempt.deadline = GetTime() + kPunchMilliseconds;
    punches.push_back(attempt);
}

void Peer::State::ServicePunches()
{
    int64_t now = GetTime();
    for (auto attempt = punches.begin(); attempt != punches.end();)
    {
        if (now > attempt->deadline)
        {
            uint8_t initiated = attempt->initiator ? 0x80 : 0x00;
            QueueMessage(kIdNatPunchthroughFailed, attempt->target, attempt->guid, &initiated, 1);
            attempt = punches.erase(attempt);
            continue;
        }
        if (now >= attempt->nextSend)
        {
            SendPunch(host, attempt->target, 2, guid.value);
            attempt->nextSend = now + kPunchIntervalMilliseconds;
        }
        ++attempt;
    }
}

void Peer::State::ReceivePunch(ENetHost* servicedHost, const SystemAddress& from, uint8_t kind, uint64_t senderGuid)
{
    if (kind == 2)
        SendPunch(servicedHost, from, 3, guid.value);
    auto attempt = std::find_if(punches.begin(), punches.end(),
                                [&](const PunchAttempt& candidate) { return candidate.guid.value == senderGuid; });
    if (attempt == punches.end())
        return;
    uint8_t initiated = attempt->initiator ? 1 : 0;
    QueueMessage(kIdNatPunchthroughSucceeded, from, attempt->guid, &initiated, 1);
    punches.erase(attempt);
}
} // namespace NetKit
