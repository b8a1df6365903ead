#include "Runtime/Network/NetworkAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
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

bool HasPublicIPv4Address()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next)
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET)
            found = !IsPrivateIPv4Address(ntohl(reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr));
    freeifaddrs(list);
    return found;
}
