#include "Runtime/Network/NetworkAddresses.h"

#include "Runtime/Network/NetworkLog.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool IsPrivateIPv4Address(unsigned address)
{
    return (address >> 24) == 10 || (address >> 20) == 0xAC1 || (address >> 16) == 0xC0A8 || (address >> 24) == 127 ||
           (address >> 16) == 0xA9FE || address == 0;
}

std::string GetLocalIPv4Address()
{
    // A datagram socket "connected" to a public address sends nothing but picks the route.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return "0.0.0.0";
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(53);
    inet_pton(AF_INET, "8.8.8.8", &target.sin_addr);
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    std::string result = "0.0.0.0";
    char text[INET_ADDRSTRLEN];
    if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) != nullptr)
        result = text;
    close(fd);
    return result;
}

std::vector<std::string> SelectLocalAddresses(const std::vector<std::string>& systemAddresses)
{
    std::vector<std::string> result;
    for (const std::string& address : systemAddresses)
    {
        // Only kept addresses count towards the limit, so a skipped loopback entry uses up no
        // place.
        if (result.size() == kMaxLocalAddresses)
            break;
        if (address != "127.0.0.1")
            result.push_back(address);
    }
    return result;
}

std::vector<std::string> GetLocalIPv4Addresses()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        NetworkLogLine(nullptr, "getifaddrs failed with error %d\n", errno);
        return {};
    }
    std::vector<std::string> addresses;
    char text[INET_ADDRSTRLEN];
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text)))
            addresses.push_back(text);
    freeifaddrs(list);
    return SelectLocalAddresses(addresses);
}

bool HasPublicIPv4Address(const std::vector<std::string>& addresses)
{
    for (const std::string& text : addresses)
    {
        in_addr address{};
        // s_addr is in network order while the range test shifts a host-order number, hence ntohl.
        // Text that does not parse is passed over.
        if (inet_pton(AF_INET, text.c_str(), &address) == 1 && !IsPrivateIPv4Address(ntohl(address.s_addr)))
            return true;
    }
    return false;
}

bool HasPublicIPv4Address() { return HasPublicIPv4Address(GetLocalIPv4Addresses()); }

std::string DNSLookup(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* results = nullptr;
    int error = getaddrinfo(name.c_str(), nullptr, &hints, &results);
    if (error != 0 || results == nullptr)
    {
        NetworkLogLine(nullptr, "DNSLookup: Error looking up %s (%d)\n", name.c_str(), error);
        return std::string();
    }
    char text[INET_ADDRSTRLEN] = "";
    // Only the first result is used; the cast holds because the hints ask for AF_INET alone.
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(results->ai_addr)->sin_addr, text, sizeof(text));
    freeaddrinfo(results);
    return text;
}
