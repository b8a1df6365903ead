// A procedural material of ten nodes rendered at 1024 x 1024 by the kit, against a plain loop
// computing the same pixels.
//
//  - ProceduralKit/BM_KitRenders1024TenNodes: the kit's handle over the linked package (two
//    gradients multiplied, a disc screened over them, levels, a constant colour multiplied in,
//    tiled twice, and a channel shuffle taking alpha from the levels), one RGBA8 output of one
//    level, rendered by Start and fetched, as the generator thread runs it.
//  - ProceduralKit/BM_PlainLoop1024TenNodes, the anchor: the same ten steps as loops over flat
//    float arrays, then the same byte conversion. Its bytes equal the kit's (checked before
//    timing). The goal is the kit within 1.5x of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "External/ProceduralKit/ProceduralLinker.h"
#include "External/ProceduralKit/ProceduralRuntime.h"

namespace
{
using namespace ProceduralKit;
constexpr int kSide = 1024;

Node MakeNode(NodeKind kind, std::array<float, kNodeParams> params, uint16_t a = kNoSource, uint16_t b = kNoSource)
{
    Node node;
    node.kind = kind;
    node.params = params;
    node.sources = {a, b, kNoSource, kNoSource};
    return node;
}

std::vector<uint8_t> TenNodePackage()
{
    Package package;
    InputDecl size;
    size.uid = 1;
    size.type = kInputInt2;
    size.name = "$outputsize";
    size.value = {10, 10, 0, 0};
    package.inputs = {size};
    package.nodes = {
        MakeNode(NodeKind::Gradient, {0, 0, 0, 1, 1, 1, 1, 1, 0}),
        MakeNode(NodeKind::Gradient, {0, 0, 0, 1, 1, 1, 1, 1, 1}),
        MakeNode(NodeKind::Blend, {3, 1}, 0, 1),
        MakeNode(NodeKind::Shape, {0, 0.8f}),
        MakeNode(NodeKind::Blend, {4, 0.5f}, 3, 2),
        MakeNode(NodeKind::Levels, {0.1f, 0.9f, 0, 1}, 4),
        MakeNode(NodeKind::Constant, {0.2f, 0.4f, 0.8f, 1}),
        MakeNode(NodeKind::Blend, {3, 1}, 6, 5),
        MakeNode(NodeKind::Tile, {2, 2}, 7),
        MakeNode(NodeKind::ChannelShuffle, {0, 1, 2, 4}, 8, 5),
    };
    package.outputs = {{100, 9, "final"}};
    return WritePackage(package);
}

void* Allocate(void*, size_t size, size_t) { return std::malloc(size); }
void Release(void*, void* pointer) { std::free(pointer); }

struct KitSetup
{
    Linker linker;
    Handle* handle = nullptr;
    uint32_t output = 0;
    KitSetup()
    {
        std::vector<uint8_t> bytes = TenNodePackage();
        linker.PushAssembly(bytes.data(), bytes.size());
        ChannelDescriptor channels;
        for (int i = 0; i < 4; ++i)
            channels.slots[size_t(i)] = {100, i, 0, 1};
        linker.CreateOutput(output, kFormatRGBA8, 1, 2, channels);
        const uint8_t* data = nullptr;
        size_t size = 0;
        linker.Link(data, size);
        std::string error;
        handle = Handle::Create(Callbacks{&Allocate, &Release}, data, size, error);
    }
    ~KitSetup() { delete handle; }
    std::vector<uint8_t> Render()
    {
        handle->PushOutputs(kPushOutputUids, &output, 1);
        handle->Start(0);
        handle->Flush();
        OutputResult result;
        handle->GetOutput(kPushOutputUids, output, result);
        auto* p = static_cast<uint8_t*>(result.data);
        std::vector<uint8_t> bytes(p, p + size_t(kSide) * kSide * 4);
        std::free(result.data);
        return bytes;
    }
};

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// The plain loop's images, kept from one run to the next as the kit keeps its node images.
struct PlainImages
{
    std::vector<float> across, down, product, disc, screened, levels, tinted, tiled;
};

std::vector<uint8_t> PlainLoop(PlainImages& images)
{
    const size_t n = size_t(kSide) * kSide;
    for (std::vector<float>* image :
         {&images.across, &images.down, &images.product, &images.disc, &images.screened, &images.levels})
        image->resize(n);
    images.tinted.resize(n * 3);
    images.tiled.resize(n * 3);
    std::vector<float>& across = images.across;
    std::vector<float>& down = images.down;
    std::vector<float>& product = images.product;
    std::vector<float>& disc = images.disc;
    std::vector<float>& screened = images.screened;
    std::vector<float>& levels = images.levels;
    std::vector<float>& tinted = images.tinted;
    std::vector<float>& tiled = images.tiled;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            size_t i = size_t(y) * kSide + size_t(x);
            float u = (float(x) + 0.5f) / float(kSide), v = (float(y) + 0.5f) / float(kSide);
            across[i] = 0.0f + (1.0f - 0.0f) * u;
            down[i] = 0.0f + (1.0f - 0.0f) * v;
            float dx = std::fabs(u * 2.0f - 1.0f), dy = std::fabs(v * 2.0f - 1.0f);
            disc[i] = dx * dx + dy * dy <= 0.8f * 0.8f ? 1.0f : 0.0f;
        }
    for (size_t i = 0; i < n; ++i)
        product[i] = Clamp01(down[i] + (across[i] * down[i] - down[i]) * 1.0f);
    for (size_t i = 0; i < n; ++i)
        screened[i] = Clamp01(product[i] + ((1.0f - (1.0f - disc[i]) * (1.0f - product[i])) - product[i]) * 0.5f);
    for (size_t i = 0; i < n; ++i)
        levels[i] = 0.0f + (1.0f - 0.0f) * Clamp01((screened[i] - 0.1f) / (0.9f - 0.1f));
    const float tint[3] = {0.2f, 0.4f, 0.8f};
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 3; ++c)
            tinted[i * 3 + c] = Clamp01(levels[i] + (tint[c] * levels[i] - levels[i]) * 1.0f);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            size_t from = size_t((y * 2) % kSide) * kSide + size_t((x * 2) % kSide);
            for (size_t c = 0; c < 3; ++c)
                tiled[(size_t(y) * kSide + size_t(x)) * 3 + c] = tinted[from * 3 + c];
        }
    std::vector<uint8_t> bytes(n * 4);
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t c = 0; c < 3; ++c)
            bytes[i * 4 + c] = uint8_t(Clamp01(tiled[i * 3 + c]) * 255.0f + 0.5f);
        bytes[i * 4 + 3] = uint8_t(Clamp01(levels[i]) * 255.0f + 0.5f);
    }
    return bytes;
}

void BM_KitRenders1024TenNodes(benchmark::State& state)
{
    KitSetup kit;
    PlainImages images;
    if (kit.handle == nullptr || kit.Render() != PlainLoop(images))
    {
        state.SkipWithError("the kit's pixels differ from the plain loop's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(kit.Render().data());
}

void BM_PlainLoop1024TenNodes(benchmark::State& state)
{
    PlainImages images;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainLoop(images).data());
}
} // namespace

BENCHMARK(BM_KitRenders1024TenNodes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoop1024TenNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    return RunSelectedBenchmarks(argc, argv);
}
