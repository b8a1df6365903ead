#pragma once
// The master server's command-line options: ports of its three services (0 asks the system for
// a free port; "off" leaves a service out), its limits and its logging.
#include "Tools/MasterServer/MasterServerDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

struct MasterServerOptions
{
    int masterPort = 23466;
    int testerPort = 10737;
    int facilitatorPort = 50005;
    unsigned maxConnections = 256;
    MasterServerLimits limits;
    // Requests each connection may send per second, and the burst it may save up.
    double requestsPerSecond = 10;
    double requestBurst = 20;
    // Connect-back tests in flight at once.
    size_t maxPendingTests = 64;
    bool verbose = false;
};

// Parses the arguments after the program's name. False, with `error` saying why, on an unknown
// option or a bad value; `help` is set for "--help".
bool ParseMasterServerOptions(const std::vector<std::string>& arguments, MasterServerOptions& options, bool& help,
                              std::string& error);
const char* MasterServerUsage();
