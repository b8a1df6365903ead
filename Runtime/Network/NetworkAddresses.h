#pragma once
// The machine's own IPv4 addresses, as the networking's scripts ask for them.
#include <string>

// The local address the system would use to reach the internet ("0.0.0.0" when none).
std::string GetLocalIPv4Address();
// Whether some interface holds an address outside the private, loopback and link-local ranges.
bool HasPublicIPv4Address();
// Whether the host-order address is in 10/8, 172.16/12, 192.168/16, 127/8 or 169.254/16.
bool IsPrivateIPv4Address(unsigned address);
