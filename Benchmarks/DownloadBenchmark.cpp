// Quitting while downloads wait on a server that never answers: the time WWW::CancelAll (the
// engine's clean-up at quit) takes to end 200 transfers connected to a stalled server on
// 127.0.0.1. Each transfer is woken at once by its cancel, so the time stays within a few
// milliseconds per transfer however long the server stalls; an iteration in which a transfer is
// still running after the cancel fails the benchmark. The counter gives the cancel time per
// transfer.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
// A listening socket on 127.0.0.1 that takes connections into its backlog and never reads them.
class StalledServer
{
public:
    explicit StalledServer(int backlog) : m_Socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Socket < 0 || bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Socket, backlog) != 0 ||
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/stalled";
    }
    ~StalledServer()
    {
        if (m_Socket >= 0)
            close(m_Socket);
    }
    StalledServer(const StalledServer&) = delete;
    StalledServer& operator=(const StalledServer&) = delete;
    // Empty when the socket could not be opened.
    const std::string& Url() const { return m_Url; }

private:
    int m_Socket;
    std::string m_Url;
};

void BM_QuitCancelsStalledDownloads(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    StalledServer server(count);
    if (server.Url().empty())
    {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<WWW*> downloads;
        for (int i = 0; i < count; ++i)
            downloads.push_back(WWW::Create(server.Url().c_str(), nullptr, -1, {}));
        // Every transfer connects and waits for an answer that never comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state.ResumeTiming();
        WWW::CancelAll();
        state.PauseTiming();
        bool allDone = true;
        for (WWW* download : downloads)
        {
            allDone = allDone && download->IsDone();
            download->Release();
        }
        state.ResumeTiming();
        if (!allDone)
        {
            state.SkipWithError("a transfer was still running after the cancel");
            return;
        }
    }
    state.counters["cancel_per_transfer"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_QuitCancelsStalledDownloads)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    const int result = RunSelectedBenchmarks(argc, argv);
    RunStaticCleanups();
    return result;
}
