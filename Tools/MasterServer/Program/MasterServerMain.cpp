// kavri-master-server: runs the master server, the connection tester and the NAT facilitator
// until it is interrupted (SIGINT or SIGTERM).
#include "Tools/MasterServer/MasterServerService.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace
{
// A signal handler may do little more than write a flag of this type, so the handler only sets it,
// and the loop in main does the stopping outside signal context.
volatile std::sig_atomic_t s_Stop = 0;
void RequestStop(int) { s_Stop = 1; }
} // namespace

int main(int argc, char** argv)
{
    MasterServerOptions options;
    bool help = false;
    std::string error;
    if (!ParseMasterServerOptions(std::vector<std::string>(argv + 1, argv + argc), options, help, error))
    {
        std::fprintf(stderr, "kavri-master-server: %s\n%s", error.c_str(), MasterServerUsage());
        return 2;
    }
    if (help)
    {
        std::printf("%s", MasterServerUsage());
        return 0;
    }
    MasterServerService service(options);
    if (!service.Start(error))
    {
        std::fprintf(stderr, "kavri-master-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("kavri-master-server: master server on port %u, connection tester on port %u, NAT facilitator on "
                "port %u\n",
                service.GetPort(MasterServerService::kMaster), service.GetPort(MasterServerService::kTester),
                service.GetPort(MasterServerService::kFacilitator));
    // Standard output is fully buffered when it goes to a pipe or file, so without the flush the
    // ports could stay unseen while the loop runs.
    std::fflush(stdout);
    std::signal(SIGINT, &RequestStop);
    std::signal(SIGTERM, &RequestStop);
    // The pause comes only after a pass that found no packet: a backlog is worked off without
    // sleeping, and an idle server wakes about every 2 ms, which is also how soon it notices a
    // signal.
    while (s_Stop == 0)
        if (!service.Poll())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    service.Stop();
    std::printf("kavri-master-server: stopped\n");
    return 0;
}
