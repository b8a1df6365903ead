// Unpacking a 64 MiB "KavriWeb" content stream through a WebStream (its chunk queue, its thread,
// the LZMA writer decoding in 256 KiB steps and the memory files it writes) against the LZMA
// SDK's one-call decoder alone on the same payload into one buffer. The data is made of repeated
// runs with varying bytes between them, so that it compresses about as well as game assets do.
#include <benchmark/benchmark.h>

#include <lzma/LzmaDec.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"

namespace
{
const size_t kDataSize = size_t(64) << 20;

std::string MakeAssetLikeData()
{
    std::string data(kDataSize, '\0');
    uint32_t state = 2463534242u;
    size_t at = 0;
    while (at < data.size())
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const size_t run = std::min<size_t>(data.size() - at, 16 + state % 48);
        const char value = char(state >> 8);
        for (size_t i = 0; i < run; ++i)
            data[at + i] = char(value + (i % 4 == 0 ? char(state >> 24) : 0));
        at += run;
    }
    return data;
}

struct Fixture
{
    ContentStreamWriter::Bytes stream;
    ContentStreamWriter::Bytes payload; // the LZMA payload alone (after the stream's header)
    Fixture()
    {
        const std::vector<ContentStreamWriter::StreamFile> files = {{"CAB-benchmark", MakeAssetLikeData()}};
        payload = ContentStreamWriter::CompressLzma(ContentStreamWriter::MakeUncompressedData(files));
        stream = ContentStreamWriter::MakeStream(files, true);
    }
};

const Fixture& GetFixture()
{
    static const Fixture fixture;
    return fixture;
}

void* Allocate(void*, size_t size) { return std::malloc(size); }
void Free(void*, void* address) { std::free(address); }

void BM_WebStreamUnpacks(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    CreateFileSystem();
    for (auto _ : state)
    {
        WebStream* stream = new WebStream(0);
        stream->Retain();
        const size_t piece = size_t(1) << 20;
        for (size_t at = 0; at < fixture.stream.size(); at += piece)
        {
            const size_t size = std::min(piece, fixture.stream.size() - at);
            stream->FeedData(fixture.stream.data() + at, size, at + size == fixture.stream.size());
        }
        stream->WaitUntilDone();
        if (stream->HasError())
            state.SkipWithError("the stream failed");
        stream->Release();
    }
    DestroyFileSystem();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_LzmaSdkDecodes(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    ISzAlloc allocator = {Allocate, Free};
    std::vector<uint8_t> output(kDataSize + 4096);
    for (auto _ : state)
    {
        SizeT outputSize = output.size();
        SizeT inputSize = fixture.payload.size() - LZMA_PROPS_SIZE - 8;
        ELzmaStatus status;
        const SRes result =
            LzmaDecode(output.data(), &outputSize, fixture.payload.data() + LZMA_PROPS_SIZE + 8, &inputSize,
                       fixture.payload.data(), LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &allocator);
        if (result != SZ_OK)
            state.SkipWithError("the SDK's decoder failed");
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}
} // namespace

BENCHMARK(BM_WebStreamUnpacks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LzmaSdkDecodes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    const int result = RunSelectedBenchmarks(argc, argv);
    RunStaticCleanups();
    return result;
}
