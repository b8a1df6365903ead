// Threaded rendering's costs on the main thread.
//
// State commands: 1,000,000 small state changes (viewport, scissor, cull mode, backface mode in
// turn) made directly on a device that only keeps them, against the same calls through the
// device client with its render thread performing them on that device (the timing includes
// the wait for the render thread at the end and every wait for room in the 8 MiB queue). Goal:
// the client at most 2x the direct calls per command.
//
// Stream throughput: 64 MiB in 64-byte messages from the main thread to a reader thread,
// through the command stream's ring (8 MiB, published and released every 4 KiB) against a
// boost::lockfree::spsc_queue of 64-byte messages of the same capacity. Goal: the stream at
// least 0.8x the queue's bytes per second.
#include <benchmark/benchmark.h>
#include <atomic>
#include <boost/lockfree/spsc_queue.hpp>
#include <cstring>
#include <thread>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
const int kStateCommands = 1000000;

// A back-end that keeps the state it is given, as a state-caching device does.
class KeepingDevice : public NullGfxDevice
{
public:
    void SetViewport(const RectInt& rect) override { viewport = rect; }
    void SetScissorRect(const RectInt& rect) override { scissor = rect; }
    void SetForceCullMode(int mode) override { cullMode = mode; }
    void SetBackfaceMode(bool backface) override { backfaceMode = backface; }

    RectInt viewport, scissor;
    int cullMode = 0;
    bool backfaceMode = false;
};

void IssueStateCommands(GfxDevice& device)
{
    for (int i = 0; i < kStateCommands; i += 4)
    {
        device.SetViewport(RectInt(i, 0, 640, 480));
        device.SetScissorRect(RectInt(0, i, 320, 240));
        device.SetForceCullMode(i & 3);
        device.SetBackfaceMode((i & 4) != 0);
    }
}

void BM_StateCommands_Direct(benchmark::State& state)
{
    KeepingDevice device;
    // Hidden from the optimiser: knowing the device's type, it would drop the virtual calls and
    // fold the loop to its last values (a million commands in a nanosecond or two).
    GfxDevice* target = &device;
    benchmark::DoNotOptimize(target);
    for (auto _ : state)
    {
        IssueStateCommands(*target);
        benchmark::DoNotOptimize(device.viewport);
    }
    state.SetItemsProcessed(state.iterations() * kStateCommands);
}

void BM_StateCommands_ClientWithRenderThread(benchmark::State& state)
{
    KeepingDevice device;
    GfxDeviceClient client(true, false);
    client.AdoptRealDevice(device, true);
    for (auto _ : state)
    {
        IssueStateCommands(client);
        client.FinishRendering();
    }
    state.SetItemsProcessed(state.iterations() * kStateCommands);
}

const size_t kMessageSize = 64;
const size_t kStreamBytes = 64u << 20;
const size_t kRingBytes = 8u << 20;
const size_t kMessages = kStreamBytes / kMessageSize;
const size_t kMessagesPerPublish = 4096 / kMessageSize;

struct Message
{
    uint8_t bytes[kMessageSize];
};

void BM_Throughput_CommandStream(benchmark::State& state)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRingBytes);
    Message message;
    memset(message.bytes, 7, sizeof(message.bytes));
    for (auto _ : state)
    {
        std::atomic<uint64_t> received{0};
        std::thread reader([&] {
            uint64_t sum = 0;
            for (size_t i = 0; i < kMessages; ++i)
            {
                const uint8_t* bytes = static_cast<const uint8_t*>(stream.GetReadDataPointer(kMessageSize, 4));
                sum += bytes[0] + bytes[kMessageSize - 1];
                if ((i + 1) % kMessagesPerPublish == 0)
                    stream.ReadReleaseData();
            }
            stream.ReadReleaseData();
            received = sum;
        });
        for (size_t i = 0; i < kMessages; ++i)
        {
            memcpy(stream.GetWriteDataPointer(kMessageSize, 4), message.bytes, kMessageSize);
            if ((i + 1) % kMessagesPerPublish == 0)
                stream.WriteSubmitData();
        }
        stream.WriteSubmitData();
        reader.join();
        benchmark::DoNotOptimize(received.load());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}

void BM_Throughput_SpscQueue(benchmark::State& state)
{
    boost::lockfree::spsc_queue<Message> queue(kRingBytes / kMessageSize);
    Message message;
    memset(message.bytes, 7, sizeof(message.bytes));
    for (auto _ : state)
    {
        std::atomic<uint64_t> received{0};
        std::thread reader([&] {
            uint64_t sum = 0;
            Message in;
            for (size_t i = 0; i < kMessages; ++i)
            {
                while (!queue.pop(in))
                {
                }
                sum += in.bytes[0] + in.bytes[kMessageSize - 1];
            }
            received = sum;
        });
        for (size_t i = 0; i < kMessages; ++i)
            while (!queue.push(message))
            {
            }
        reader.join();
        benchmark::DoNotOptimize(received.load());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
}

BENCHMARK(BM_StateCommands_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateCommands_ClientWithRenderThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Throughput_CommandStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Throughput_SpscQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    const int result = RunSelectedBenchmarks(argc, argv);
    RunStaticCleanups();
    return result;
}
