// CRC-32 throughput of the engine's checksum against zlib's crc32 over the same buffers, from
// short names to large blocks, plus the other engine hashes for reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>
#include <zlib.h>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"

namespace
{
// Builds the buffer on the first call and hands out the same one afterwards. Each benchmark calls
// this before its timed loop, so filling the buffer is not measured.
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> bytes = [] {
        // The spare 64 bytes leave room for a shifted start: 1048576 bytes read from offset 1 end
        // at index 1048576, inside the 1048640 allocated.
        std::vector<uint8_t> b((1 << 20) + 64);
        // A fixed seed makes mt19937 produce the same bytes in every run, so results stay
        // comparable.
        std::mt19937 generator(1);
        for (uint8_t& x : b)
            x = static_cast<uint8_t>(generator());
        return b;
    }();
    return bytes;
}

// Shared by both CRC benchmarks through Apply, so each engine size has a zlib row to compare with.
void SizeArguments(benchmark::internal::Benchmark* b)
{
    for (int64_t size : {16, 64, 256, 4096, 65536, 1 << 20})
        b->Arg(size);
}

void BM_CRC32_Engine(benchmark::State& state)
{
    const uint8_t* p = Data().data() + 1; // unaligned on purpose
    const size_t length = static_cast<size_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeCRC32(p, length));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CRC32_Engine)->Apply(SizeArguments);

void BM_CRC32_Zlib(benchmark::State& state)
{
    // Same one-byte offset as the engine benchmark, so both checksum identical bytes at the same
    // alignment.
    const uint8_t* p = Data().data() + 1;
    const uInt length = static_cast<uInt>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, p, length));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CRC32_Zlib)->Apply(SizeArguments);

// Names hashed one at a time, as the animation and shader code do.
void BM_CRC32_Engine_Name(benchmark::State& state)
{
    const char* name = "Armature/Hips/Spine/Chest/Neck/Head";
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeCRC32(name));
}
BENCHMARK(BM_CRC32_Engine_Name);

void BM_CRC32_Zlib_Name(benchmark::State& state)
{
    const char* name = "Armature/Hips/Spine/Chest/Neck/Head";
    // The length is taken inside the timed expression, so strlen counts towards the result unless
    // the compiler folds it for this literal.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name))));
}
BENCHMARK(BM_CRC32_Zlib_Name);

void BM_MurmurHash2A(benchmark::State& state)
{
    // Starts at the buffer's first byte, unlike the CRC runs, which start one byte in.
    const uint8_t* p = Data().data();
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash2A(p, static_cast<size_t>(state.range(0)), 0x9747b28cu));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MurmurHash2A)->Arg(64)->Arg(4096);

void BM_SpookyHash128(benchmark::State& state)
{
    const uint8_t* p = Data().data();
    for (auto _ : state)
    {
        // Reset on every pass so that no iteration starts from the previous hash.
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(p, static_cast<size_t>(state.range(0)), &h1, &h2);
        benchmark::DoNotOptimize(h1);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpookyHash128)->Arg(64)->Arg(4096);
} // namespace

BENCHMARK_MAIN();
