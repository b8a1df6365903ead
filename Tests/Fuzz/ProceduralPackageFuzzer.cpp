// One input is one procedural package: read and checked; when accepted, pushed twice into a
// linker (every UID collides the second time), given a built output per graph output in each
// format, linked, and rendered at a small size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "External/ProceduralKit/ProceduralLinker.h"
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
// Rendering is bounded so that a valid package of thousands of nodes does not stall the campaign.
const size_t kMaxRenderedNodes = 64;

void* Allocate(void*, size_t size, size_t) { return std::malloc(size); }
void Release(void*, void* pointer) { std::free(pointer); }

void LinkAndRender(const ProceduralKit::Package& package, const uint8_t* data, size_t size)
{
    using namespace ProceduralKit;
    Linker linker;
    if (linker.PushAssembly(data, size) != 0 || linker.PushAssembly(data, size) != 0)
        return;
    const uint8_t formats[] = {kFormatRGBA8, kFormatDXT1, kFormatDXT5};
    for (size_t i = 0; i < package.outputs.size() && i < 3; ++i)
    {
        ChannelDescriptor channels;
        for (int slot = 0; slot < 4; ++slot)
            channels.slots[size_t(slot)] = {package.outputs[i].uid, slot, 1.0f, 0.0f};
        channels.levels = int32_t(i & 1);
        uint32_t uid = 0;
        linker.CreateOutput(uid, formats[i], 0, 2, channels);
    }
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    if (linker.Link(linked, linkedSize) != 0)
        return;
    std::string error;
    Handle* handle = Handle::Create(Callbacks{&Allocate, &Release}, linked, linkedSize, error);
    if (handle == nullptr)
        return;
    for (uint32_t index = 0; index < handle->InputCount(); ++index)
    {
        InputDescription input;
        handle->GetInputDescription(index, input);
        int32_t small[4] = {3, 2, 0, 0};
        if (input.name == "$outputsize")
            handle->PushInput(0, index, input.type, small);
    }
    for (uint32_t index = 0; index < handle->OutputCount(); ++index)
    {
        OutputDescription output;
        handle->GetOutputDescription(index, output);
        handle->PushOutputs(kPushOutputUids, &output.uid, 1);
    }
    handle->Start(0);
    delete handle;
}
} // namespace

static int TestOneInput(const uint8_t* data, size_t size)
{
    ProceduralKit::Package package;
    std::string error;
    if (!ProceduralKit::ReadPackage(data, size, package, error))
        return 0;
    if (package.nodes.size() <= kMaxRenderedNodes && ProceduralKit::FindInputByName(package, "$outputsize") != nullptr)
        LinkAndRender(package, data, size);
    return 0;
}

KAVRI_FUZZ_TARGET(ProceduralPackageFuzzer, nullptr, TestOneInput);
