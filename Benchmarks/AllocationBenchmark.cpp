// Small-block allocation speed of the engine's allocators against glibc's malloc and mimalloc:
// allocate-and-free pairs and batches on the main thread, and blocks allocated on the main
// thread but freed on another one (the engine queues main-heap frees for the main thread).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <mimalloc.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
struct Engine
{
    static void* Allocate(size_t size) { return malloc_internal(size, 16, kMemDefault, kAllocateOptionNone, "", 0); }
    static void Free(void* pointer) { free_alloc_internal(pointer, kMemDefault); }
};

struct Glibc
{
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* pointer) { free(pointer); }
};

struct Mimalloc
{
    static void* Allocate(size_t size) { return mi_malloc(size); }
    static void Free(void* pointer) { mi_free(pointer); }
};

bool OnMainThread(benchmark::State& state)
{
    if (Thread::CurrentThreadIsMainThread())
        return true;
    state.SkipWithError("must run on the main thread");
    return false;
}

// One allocation and its free per iteration: the latency of the fast path.
template<class Allocator> void AllocateAndFree(benchmark::State& state)
{
    if (!OnMainThread(state))
        return;
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* pointer = Allocator::Allocate(size);
        benchmark::DoNotOptimize(pointer);
        Allocator::Free(pointer);
    }
    state.SetItemsProcessed(state.iterations());
}

// 1000 blocks allocated, then freed in allocation order.
template<class Allocator> void AllocateBatchThenFree(benchmark::State& state)
{
    if (!OnMainThread(state))
        return;
    const size_t size = size_t(state.range(0));
    const int kBatch = 1000;
    std::vector<void*> blocks(kBatch);
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            blocks[i] = Allocator::Allocate(size);
            static_cast<char*>(blocks[i])[0] = char(i);
        }
        benchmark::ClobberMemory();
        for (int i = 0; i < kBatch; ++i)
            Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The main thread allocates batches of 1000 blocks; a second thread frees each batch while
// the main thread fills the next one.
template<class Allocator> void AllocateHereFreeOnAnotherThread(benchmark::State& state)
{
    if (!OnMainThread(state))
        return;
    const size_t size = size_t(state.range(0));
    const int kBatch = 1000;
    std::vector<void*> batches[2] = {std::vector<void*>(kBatch), std::vector<void*>(kBatch)};
    std::atomic<int> handedOver{-1}; // batch the worker should free; -1 none, -2 stop
    std::thread worker([&] {
        for (;;)
        {
            int batch = handedOver.load(std::memory_order_acquire);
            if (batch == -2)
                return;
            if (batch < 0)
                continue;
            for (void* pointer : batches[batch])
                Allocator::Free(pointer);
            handedOver.store(-1, std::memory_order_release);
        }
    });

    int current = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            batches[current][i] = Allocator::Allocate(size);
            static_cast<char*>(batches[current][i])[0] = char(i);
        }
        while (handedOver.load(std::memory_order_acquire) != -1)
        {
        }
        handedOver.store(current, std::memory_order_release);
        current ^= 1;
    }
    while (handedOver.load(std::memory_order_acquire) != -1)
    {
    }
    handedOver.store(-2, std::memory_order_release);
    worker.join();
    // Let the engine release what the worker queued.
    GetMemoryManager().FrameMaintenance(false);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Sizes up to 128 bytes are bucket blocks; 512 and 4096 come from the main-thread heap.
void SmallSizes(benchmark::internal::Benchmark* benchmark)
{
    for (int size : {16, 64, 128, 512, 4096})
        benchmark->Arg(size);
}

void CrossThreadSizes(benchmark::internal::Benchmark* benchmark)
{
    for (int size : {64, 512})
        benchmark->Arg(size);
}
}

BENCHMARK_TEMPLATE(AllocateAndFree, Engine)->Apply(SmallSizes);
BENCHMARK_TEMPLATE(AllocateAndFree, Glibc)->Apply(SmallSizes);
BENCHMARK_TEMPLATE(AllocateAndFree, Mimalloc)->Apply(SmallSizes);
BENCHMARK_TEMPLATE(AllocateBatchThenFree, Engine)->Apply(SmallSizes);
BENCHMARK_TEMPLATE(AllocateBatchThenFree, Glibc)->Apply(SmallSizes);
BENCHMARK_TEMPLATE(AllocateBatchThenFree, Mimalloc)->Apply(SmallSizes);
BENCHMARK_TEMPLATE(AllocateHereFreeOnAnotherThread, Engine)->Apply(CrossThreadSizes)->UseRealTime();
BENCHMARK_TEMPLATE(AllocateHereFreeOnAnotherThread, Glibc)->Apply(CrossThreadSizes)->UseRealTime();
BENCHMARK_TEMPLATE(AllocateHereFreeOnAnotherThread, Mimalloc)->Apply(CrossThreadSizes)->UseRealTime();

// The glibc figures are only glibc's if linking mimalloc left the process's malloc alone.
static bool MallocIsTheSystemOne()
{
    void* pointer = calloc(1, 64);
    bool mimallocServed = mi_is_in_heap_region(pointer);
    free(pointer);
    Dl_info info;
    void* mallocAddress = dlsym(RTLD_DEFAULT, "malloc");
    const char* library = mallocAddress != nullptr && dladdr(mallocAddress, &info) != 0 ? info.dli_fname : "?";
    if (mimallocServed || strstr(library, "mimalloc") != nullptr)
    {
        fprintf(stderr, "malloc resolves to %s (mimalloc's heap: %d): the glibc figures would be mimalloc's\n", library,
                int(mimallocServed));
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    if (!MallocIsTheSystemOne())
        return 1;

    return RunSelectedBenchmarks(argc, argv);
}
