#pragma once
// System addresses and peer GUIDs: who a packet came from and where one goes.
#include <cstdint>
#include <string>

namespace NetKit
{
// An IPv4 endpoint. `address` is in host byte order (127.0.0.1 is 0x7F000001). The unassigned
// address is all ones with port 0xFFFF; an endpoint whose address is 0 is "unset" (a host name
// still to be resolved) but not unassigned.
struct SystemAddress
{
    uint32_t address = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    bool IsUnassigned() const { return address == 0xFFFFFFFFu && port == 0xFFFF; }
    bool operator==(const SystemAddress& other) const { return address == other.address && port == other.port; }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const
    {
        return address != other.address ? address < other.address : port < other.port;
    }

    // "a.b.c.d:port" with the port, "a.b.c.d" without; "UNASSIGNED_SYSTEM_ADDRESS" when unassigned.
    std::string ToString(bool withPort = true) const;
    // Parses a dotted address, "localhost", or a host name (resolved), with an optional ":port"
    // that overrides `port`. False (and the address unchanged) when nothing could be parsed.
    bool FromString(const char* text, uint16_t port);
};

const SystemAddress kUnassignedSystemAddress{};

// A peer's identity, chosen at random when the peer is made; `systemIndex` is -1 when unknown.
struct Guid
{
    uint64_t value = 0;
    int16_t systemIndex = -1;

    bool operator==(const Guid& other) const { return value == other.value; }
    std::string ToString() const { return std::to_string(value); }
    // Decimal text; false on anything else.
    static bool FromString(const char* text, Guid& out);
};
} // namespace NetKit
