// Reading a large array of small objects from memory: the streamed reader (the fast path of all
// loading) and the checked reader that goes through a stored type tree (used when a class's
// layout changed since the file was written), against a plain memcpy of the same bytes.
//
// Variants:
//  - Memcpy: copying the stored bytes into the destination array; the floor.
//  - StreamedRead/Plain: StreamedBinaryRead<0> of an array whose elements are stored exactly as
//    they lie in memory (one block read after the count). Goal: within 2x of Memcpy.
//  - StreamedRead/FieldByField: the same bytes read one field at a time (elements that are not
//    plain, as most classes' are).
//  - SafeBinaryRead/SameLayout: through the stored tree of the same layout (fixed-size elements
//    are found by index arithmetic, their members through the element's read plan).
//  - SafeBinaryRead/ChangedLayout: through a stored tree whose element has one more member
//    than the running code reads, so every element skips one field.
//  - .../ByName: the same with read plans off, every member looked up by name (the reference).
//    Goal for the planned reads: within 5x of StreamedRead/FieldByField.
//  - ManyObjects: 4096 small objects (a name, a nested structure and an array each), each read by
//    its own reader as a serialized file reads objects: streamed, checked through their read
//    plans (recorded by the first object, kept with the stored tree), and checked by name.
//
// Each reports bytes/s (of stored data) and objects/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

namespace
{
// A small object as stored: 16 bytes, no padding.
template<bool kPlain> struct Particle
{
    float x, y, z;
    int32_t id;

    static const char* GetTypeString() { return "Particle"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return kPlain; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(id, "id");
    }
};

// The stored element of an older layout with one more member.
struct WideParticle
{
    float x, y, z;
    int32_t id;
    float age;

    static const char* GetTypeString() { return "Particle"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(id, "id");
        transfer.Transfer(age, "age");
    }
};

template<class Element> struct Cloud
{
    dynamic_array<Element> particles;

    static const char* GetTypeString() { return "Cloud"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(particles, "m_Particles");
    }
};

const int64_t kObjectCount = 1 << 20; // 16 MB of stored particles

template<class Element> Cloud<Element> MakeCloud()
{
    Cloud<Element> cloud;
    cloud.particles.resize(size_t(kObjectCount));
    for (int64_t i = 0; i < kObjectCount; ++i)
    {
        Element& p = cloud.particles[size_t(i)];
        p.x = float(i);
        p.y = float(i) * 0.5f;
        p.z = -float(i);
        p.id = int32_t(i);
        if constexpr (sizeof(Element) > 16)
            p.age = 1.0f;
    }
    return cloud;
}

template<class T> dynamic_array<uint8_t> Write(T& value)
{
    dynamic_array<uint8_t> bytes;
    ArrayCacheWriter writer(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&writer);
    transfer.Transfer(value, "Base");
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

template<class T> TypeTree Describe(T& value)
{
    TypeTree tree;
    ProxyTransfer transfer(tree, kNoTransferInstructionFlags, &value, sizeof(T));
    transfer.Transfer(value, "Base");
    return tree;
}

const dynamic_array<uint8_t>& StoredBytes()
{
    static const dynamic_array<uint8_t> bytes = [] {
        Cloud<Particle<true>> cloud = MakeCloud<Particle<true>>();
        return Write(cloud);
    }();
    return bytes;
}

void Report(benchmark::State& state, size_t storedBytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(storedBytes));
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * double(kObjectCount), benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = StoredBytes();
    dynamic_array<Particle<true>> destination(size_t(kObjectCount), kMemDefault);
    for (auto _ : state)
    {
        memcpy(destination.data(), bytes.data() + 4, size_t(kObjectCount) * sizeof(Particle<true>));
        benchmark::ClobberMemory();
    }
    Report(state, bytes.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

template<bool kPlain> void BM_StreamedRead(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = StoredBytes();
    Cloud<Particle<kPlain>> cloud;
    cloud.particles.resize(size_t(kObjectCount)); // storage is reused between rounds
    for (auto _ : state)
    {
        ArrayCacheReader reader(bytes);
        StreamedBinaryRead<false> transfer;
        transfer.Init(kNoTransferInstructionFlags).BeginReading(&reader, 0, bytes.size());
        transfer.Transfer(cloud, "Base");
        benchmark::DoNotOptimize(transfer.GetCachedReader().EndReading());
        benchmark::ClobberMemory();
    }
    if (cloud.particles[size_t(kObjectCount) - 1].id != int32_t(kObjectCount - 1))
        state.SkipWithError("the read produced wrong values");
    Report(state, bytes.size());
}
BENCHMARK(BM_StreamedRead<true>)->Name("StreamedRead/Plain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedRead<false>)->Name("StreamedRead/FieldByField")->Unit(benchmark::kMillisecond);

template<class StoredElement, bool kPlans> void BM_SafeBinaryRead(benchmark::State& state)
{
    Cloud<StoredElement> stored = MakeCloud<StoredElement>();
    const dynamic_array<uint8_t> bytes = Write(stored);
    const TypeTree tree = Describe(stored);
    stored.particles.clear();

    Cloud<Particle<false>> cloud;
    cloud.particles.resize(size_t(kObjectCount));
    for (auto _ : state)
    {
        ArrayCacheReader reader(bytes);
        SafeBinaryRead transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags).BeginReading(&reader, 0, bytes.size());
        transfer.SetReadPlansEnabled(kPlans);
        transfer.Transfer(cloud, "Base");
        benchmark::DoNotOptimize(transfer.GetCachedReader().EndReading());
        benchmark::ClobberMemory();
    }
    if (cloud.particles[size_t(kObjectCount) - 1].id != int32_t(kObjectCount - 1))
        state.SkipWithError("the read produced wrong values");
    Report(state, bytes.size());
}
BENCHMARK(BM_SafeBinaryRead<Particle<false>, true>)->Name("SafeBinaryRead/SameLayout")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeBinaryRead<WideParticle, true>)->Name("SafeBinaryRead/ChangedLayout")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeBinaryRead<Particle<false>, false>)
    ->Name("SafeBinaryRead/SameLayout/ByName")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeBinaryRead<WideParticle, false>)
    ->Name("SafeBinaryRead/ChangedLayout/ByName")
    ->Unit(benchmark::kMillisecond);

// A small object of the kind scenes hold: a name, a nested structure, an array and a flag.
template<bool kOld> struct Body
{
    std::string name;
    Particle<false> anchor;
    dynamic_array<int32_t> links;
    float mass = 0;
    int32_t layer = 0; // stored by the old layout only
    uint8_t active = 0;

    static const char* GetTypeString() { return "Body"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(links, "m_Links");
        transfer.Transfer(mass, "m_Mass");
        if constexpr (kOld)
            transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(active, "m_Active");
        transfer.Align();
    }
};

const int kBodyCount = 4096;

struct StoredBodies
{
    dynamic_array<uint8_t> bytes;
    dynamic_array<size_t> starts; // where each object begins; the last entry is the end
    TypeTree tree;
};

const StoredBodies& GetStoredBodies()
{
    static const StoredBodies stored = [] {
        StoredBodies result;
        dynamic_array<uint8_t> bytes;
        for (int i = 0; i < kBodyCount; ++i)
        {
            Body<true> body;
            body.name = "Body" + std::to_string(i);
            body.anchor = Particle<false>{float(i), 1.0f, 2.0f, i};
            body.links.resize(size_t(i % 4), int32_t(i));
            body.mass = float(i);
            body.layer = i % 32;
            body.active = 1;
            result.starts.push_back(result.bytes.size());
            const dynamic_array<uint8_t> one = Write(body);
            result.bytes.insert(result.bytes.end(), one.begin(), one.end());
            if (i == 0)
                result.tree = Describe(body);
        }
        result.starts.push_back(result.bytes.size());
        return result;
    }();
    return stored;
}

void ReportBodies(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GetStoredBodies().bytes.size()));
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * double(kBodyCount), benchmark::Counter::kIsRate);
}

void BM_StreamedManyObjects(benchmark::State& state)
{
    const StoredBodies& stored = GetStoredBodies();
    Body<true> body;
    for (auto _ : state)
    {
        for (int i = 0; i < kBodyCount; ++i)
        {
            ArrayCacheReader reader(stored.bytes);
            StreamedBinaryRead<false> transfer;
            const size_t start = stored.starts[size_t(i)];
            transfer.Init(kNoTransferInstructionFlags)
                .BeginReading(&reader, start, stored.starts[size_t(i) + 1] - start);
            transfer.Transfer(body, "Base");
            benchmark::DoNotOptimize(transfer.GetCachedReader().EndReading());
        }
        benchmark::ClobberMemory();
    }
    ReportBodies(state);
}
BENCHMARK(BM_StreamedManyObjects)->Name("StreamedRead/ManyObjects")->Unit(benchmark::kMillisecond);

template<bool kPlans> void BM_SafeBinaryReadManyObjects(benchmark::State& state)
{
    const StoredBodies& stored = GetStoredBodies();
    const TypeTree tree = stored.tree; // starts without plans
    Body<false> body;
    for (auto _ : state)
    {
        for (int i = 0; i < kBodyCount; ++i)
        {
            ArrayCacheReader reader(stored.bytes);
            SafeBinaryRead transfer;
            const size_t start = stored.starts[size_t(i)];
            const size_t size = stored.starts[size_t(i) + 1] - start;
            transfer.Init(tree.Root(), start, size, kNoTransferInstructionFlags).BeginReading(&reader, start, size);
            transfer.SetReadPlansEnabled(kPlans);
            transfer.Transfer(body, "Base");
            benchmark::DoNotOptimize(transfer.GetCachedReader().EndReading());
        }
        benchmark::ClobberMemory();
    }
    if (body.anchor.id != kBodyCount - 1 || body.name != "Body" + std::to_string(kBodyCount - 1))
        state.SkipWithError("the read produced wrong values");
    ReportBodies(state);
}
BENCHMARK(BM_SafeBinaryReadManyObjects<true>)->Name("SafeBinaryRead/ManyObjects")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeBinaryReadManyObjects<false>)
    ->Name("SafeBinaryRead/ManyObjects/ByName")
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    return RunSelectedBenchmarks(argc, argv);
}
