#pragma once
// The machine's own IPv4 addresses and host-name lookup, as the networking asks for them.
#include <string>
#include <vector>

// Most local addresses the networking keeps (the master server's row has room for 10).
const size_t kMaxLocalAddresses = 10;

// The local address the system would use to reach the internet ("0.0.0.0" when none).
std::string GetLocalIPv4Address();
// This machine's IPv4 addresses as dotted texts, in the order the system lists its interfaces:
// "127.0.0.1" is skipped and at most kMaxLocalAddresses are kept.
std::vector<std::string> GetLocalIPv4Addresses();
// The same choice from a given list of dotted texts.
std::vector<std::string> SelectLocalAddresses(const std::vector<std::string>& systemAddresses);
// Whether one of the local addresses lies outside the private, loopback and link-local ranges
// (false when there is none).
bool HasPublicIPv4Address();
bool HasPublicIPv4Address(const std::vector<std::string>& addresses);
// Whether the host-order address is in 10/8, 172.16/12, 192.168/16, 127/8 or 169.254/16.
bool IsPrivateIPv4Address(unsigned address);
// The IPv4 address of a host name (aliases followed) as dotted text; empty, with the error
// logged, when the name does not resolve.
std::string DNSLookup(const std::string& name);
