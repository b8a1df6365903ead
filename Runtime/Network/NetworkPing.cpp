/*
 * Measures one ICMP echo round trip over a socket opened for that single call. MeasurePing parses
 * the address, builds the request by hand, sends it and hands the socket to AwaitReply, which runs
 * what arrives through IcmpPart until a matching reply or the deadline. The socket kind that
 * OpenIcmpSocket obtained travels along as a flag, because it decides whether an IP header is
 * stripped and whether the identifier is compared. The calling thread blocks meanwhile.
 */
#include "Runtime/Network/NetworkPing.h"

#include "Runtime/Network/NetworkLog.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
const size_t kEchoDataBytes = 56;
const uint16_t kEchoSequence = 1;

// Adds up the data as big-endian 16-bit words, an odd last byte counting as the high half of a
// word, and returns the complement.
uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (length % 2 != 0)
        sum += uint32_t(data[length - 1] << 8);
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0xFFFF + 1 = 0x10000, and only the
    // second pass gives 0x0001.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

// An ICMP socket: the datagram kind needs no privilege where the system's ping group range
// admits the caller; the raw kind needs the capability to open raw sockets.
int OpenIcmpSocket(bool& raw)
{
    raw = false;
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd >= 0)
        return fd;
    raw = true;
    return socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
}

// The ICMP message inside a received datagram (a raw socket hands the IP header too).
const uint8_t* IcmpPart(const uint8_t* data, ssize_t& length, bool raw)
{
    if (!raw)
        return data;
    if (length < 20)
        return nullptr;
    // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 bytes, the
    // smallest valid header.
    size_t headerLength = size_t(data[0] & 0x0F) * 4;
    if (headerLength < 20 || ssize_t(headerLength) > length)
        return nullptr;
    length -= ssize_t(headerLength);
    return data + headerLength;
}

// Waits for the echo reply to our request; false on timeout.
bool AwaitReply(int fd, bool raw, uint16_t identifier, int timeoutMs)
{
    // Fixed once, so that packets skipped below use up the same time budget instead of restarting
    // it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || poll(&entry, 1, int(left)) <= 0)
            return false;
        uint8_t buffer[1500];
        ssize_t length = recv(fd, buffer, sizeof(buffer), 0);
        const uint8_t* icmp = length > 0 ? IcmpPart(buffer, length, raw) : nullptr;
        // A raw socket also sees other ICMP traffic, so anything but a complete echo reply is
        // passed over rather than ending the wait.
        if (icmp == nullptr || length < 8 || icmp[0] != ICMP_ECHOREPLY)
            continue;
        uint16_t replyIdentifier = uint16_t(icmp[4] << 8 | icmp[5]);
        uint16_t replySequence = uint16_t(icmp[6] << 8 | icmp[7]);
        // The datagram kind gets its identifier from the kernel, which also filters replies.
        if (replySequence == kEchoSequence && (!raw || replyIdentifier == identifier))
            return true;
    }
}
} // namespace

void MeasurePing(NetworkPing& ping, int timeoutMs)
{
    ping.SetResult(-1, false);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    std::string address = ping.GetAddress();
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
    {
        NetworkLogLine(nullptr, "Ping: Error performing ICMP transmission. Possibly because of a timeout\n");
        return;
    }
    bool raw = false;
    int fd = OpenIcmpSocket(raw);
    if (fd < 0)
    {
        NetworkLogLine(nullptr, "Ping: Error creating icmp handle\n");
        return;
    }
    uint8_t request[8 + kEchoDataBytes] = {};
    uint16_t identifier = uint16_t(getpid());
    request[0] = ICMP_ECHO;
    request[4] = uint8_t(identifier >> 8);
    request[5] = uint8_t(identifier);
    request[6] = uint8_t(kEchoSequence >> 8);
    request[7] = uint8_t(kEchoSequence);
    std::memset(request + 8, 'X', kEchoDataBytes);
    // Computed once the other fields are set and while bytes 2 and 3 are still zero, as the sum
    // covers its own field.
    uint16_t checksum = InternetChecksum(request, sizeof(request));
    request[2] = uint8_t(checksum >> 8);
    request[3] = uint8_t(checksum);

    auto start = std::chrono::steady_clock::now();
    bool answered = sendto(fd, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target)) ==
                        ssize_t(sizeof(request)) &&
                    AwaitReply(fd, raw, identifier, timeoutMs);
    close(fd);
    if (!answered)
    {
        NetworkLogLine(nullptr, "Ping: Error performing ICMP transmission. Possibly because of a timeout\n");
        return;
    }
    // Cut to whole milliseconds: 0.7 ms is stored as 0.
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ping.SetResult(int(elapsed.count()), true);
}
