/*
 * Turns the command line into a MasterServerOptions, checking each value's range on the way.
 * ParseMasterServerOptions walks the arguments once and leaves the text conversion to ParsePort,
 * ParseCount and ParseNumber, the first two being ParseNumber plus a test for whole numbers.
 * Options not given keep the values the caller passed in. After a failure, options that came
 * earlier have already been stored, so the structure should be used just when the result is true.
 */
#include "Tools/MasterServer/MasterServerOptions.h"

#include "External/NetKit/NetKitPeer.h"

#include <cstdlib>

namespace
{
// Accepts what strtod accepts, so "1e3" is 1000, but the text must be used up: "10x" stops at the
// x and fails. NaN fails both comparisons and infinity the upper one.
bool ParseNumber(const std::string& text, double low, double high, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && value >= low && value <= high;
}

bool ParsePort(const std::string& text, int& port)
{
    if (text == "off")
    {
        port = -1;
        return true;
    }
    double value = 0;
    // The range is checked first, so the conversion to int cannot overflow. Comparing with the
    // truncated value rejects fractions: 80.5 becomes 80 and differs.
    if (!ParseNumber(text, 0, 65535, value) || value != double(int(value)))
        return false;
    port = int(value);
    return true;
}

// The lower bound of 1 rules out zero and negative numbers, which size_t could not hold. `count`
// is untouched on failure.
bool ParseCount(const std::string& text, double high, size_t& count)
{
    double value = 0;
    if (!ParseNumber(text, 1, high, value) || value != double(size_t(value)))
        return false;
    count = size_t(value);
    return true;
}
} // namespace

const char* MasterServerUsage()
{
    // The defaults in parentheses repeat the initializers in MasterServerOptions and
    // MasterServerLimits and have to be changed along with them.
    return "Usage: kavri-master-server [options]\n"
           "Lists hosted games by game type, tests how reachable players are and introduces\n"
           "players behind NAT to each other.\n"
           "  --port N                 master server port (23466)\n"
           "  --tester-port N|off      connection tester port (10737)\n"
           "  --facilitator-port N|off NAT facilitator port (50005)\n"
           "  --max-connections N      connections per service (256, at most 4095)\n"
           "  --max-game-types N       tables kept at once (64)\n"
           "  --max-hosts N            hosts listed per game type (1000)\n"
           "  --max-hosts-per-peer N   hosts one connection may register (4)\n"
           "  --rate N                 requests a connection may send per second (10)\n"
           "  --burst N                requests a connection may save up (20)\n"
           "  --verbose                log every request\n"
           "  --help                   this text\n"
           "Port 0 takes a free port; the ports in use are printed on the first line.\n";
}

bool ParseMasterServerOptions(const std::vector<std::string>& arguments, MasterServerOptions& options, bool& help,
                              std::string& error)
{
    help = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& name = arguments[i];
        if (name == "--help")
        {
            // Parsing goes on after --help, so a bad option later in the line still makes the
            // result false.
            help = true;
            continue;
        }
        if (name == "--verbose")
        {
            options.verbose = true;
            continue;
        }
        if (i + 1 >= arguments.size())
        {
            // The last argument has no value after it. Since its name has not been looked up yet,
            // an unknown name that begins with "--" is also reported as needing a value.
            error = name.rfind("--", 0) == 0 ? "Option " + name + " needs a value" : "Unknown option " + name;
            return false;
        }
        const std::string& value = arguments[++i];
        size_t count = 0;
        double number = 0;
        bool ok = true;
        // ParsePort turns "off" into -1, which the second test refuses here: the master server's
        // own port cannot be left out. In the branches that use a comma expression, the option is
        // assigned after the value has parsed, and `true` keeps the result independent of the
        // number. The lower bound of 1 for --burst matters because a request costs one whole
        // token.
        if (name == "--port")
            ok = ParsePort(value, options.masterPort) && options.masterPort >= 0;
        else if (name == "--tester-port")
            ok = ParsePort(value, options.testerPort);
        else if (name == "--facilitator-port")
            ok = ParsePort(value, options.facilitatorPort);
        else if (name == "--max-connections")
            ok = ParseCount(value, NetKit::kMaxConnections, count) && (options.maxConnections = unsigned(count), true);
        else if (name == "--max-game-types")
            ok = ParseCount(value, 100000, options.limits.maxGameTypes);
        else if (name == "--max-hosts")
            ok = ParseCount(value, NetKit::kMaxTableRows, options.limits.maxHostsPerGameType);
        else if (name == "--max-hosts-per-peer")
            ok = ParseCount(value, 1000, options.limits.maxRowsPerOwner);
        else if (name == "--rate")
            ok = ParseNumber(value, 0.01, 100000, number) && (options.requestsPerSecond = number, true);
        else if (name == "--burst")
            ok = ParseNumber(value, 1, 100000, number) && (options.requestBurst = number, true);
        else
        {
            error = "Unknown option " + name;
            return false;
        }
        if (!ok)
        {
            error = "Bad value '" + value + "' for " + name;
            return false;
        }
    }
    return true;
}
