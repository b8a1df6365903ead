/*
 * Turns IPv4 endpoints into text and parses endpoints and GUIDs from text. Endpoint parsing cuts
 * the port off at the first colon and passes the rest to ResolveHost, which tries dotted notation
 * before the system resolver, so a host name can block the caller. Both parsers store their result
 * last, so a failed parse leaves the target as it was.
 */
#include "NetKitAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>

namespace NetKit
{
std::string SystemAddress::ToString(bool withPort) const
{
    if (IsUnassigned())
        return "UNASSIGNED_SYSTEM_ADDRESS";
    char text[32];
    if (withPort)
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                      address & 255, port);
    else
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                      address & 255);
    return text;
}

namespace
{
bool ResolveHost(const std::string& host, uint32_t& out)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) == 1)
    {
        out = ntohl(parsed.s_addr);
        return true;
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    out = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}
} // namespace

bool SystemAddress::FromString(const char* text, uint16_t defaultPort)
{
    if (text == nullptr || *text == 0)
        return false;
    std::string host = text;
    uint16_t parsedPort = defaultPort;
    size_t colon = host.find(':');
    if (colon != std::string::npos)
    {
        long value = std::strtol(host.c_str() + colon + 1, nullptr, 10);
        // A port outside 1 to 65535, or one that is not a number (strtol gives 0), keeps the
        // default.
        if (value > 0 && value <= 65535)
            parsedPort = static_cast<uint16_t>(value);
        host.resize(colon);
    }
    uint32_t resolved = 0;
    if (!ResolveHost(host == "localhost" ? std::string("127.0.0.1") : host, resolved))
        return false;
    address = resolved;
    port = parsedPort;
    return true;
}

bool Guid::FromString(const char* text, Guid& out)
{
    // strtoull would accept leading blanks and a sign, and "-1" would wrap to the largest value,
    // so the first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    // Overflow shows up in errno, which strtoull does not clear on success.
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != 0)
        return false;
    out.value = value;
    return true;
}
} // namespace NetKit
