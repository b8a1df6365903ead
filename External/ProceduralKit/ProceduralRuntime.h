#pragma once
// The runtime half of the kit: a handle over linked data renders its built outputs from the
// values pushed into its inputs.
//
// A computation (Start) renders every output pushed since the last Flush, in push order, each
// into a buffer from the context's allocator, and reports each through the output callback
// before Start returns; GetOutput then hands the buffer over to the caller (a buffer never
// fetched is freed at the next Start, Flush or when the handle goes away). An image input shown
// by a rendered node is asked for through the image callback, on the thread that runs Start.
// The handle is used by one thread at a time.
//
// Every call returns 0 on success and a RuntimeError otherwise.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "External/ProceduralKit/ProceduralPackage.h"

namespace ProceduralKit
{
enum RuntimeError : int
{
    kRuntimeOk = 0,
    kRuntimeBadData = 1,
    kRuntimeBadIndex = 2,
    kRuntimeBadType = 3,
    kRuntimeUnknownOutput = 4,
    kRuntimeOutOfMemory = 5,
    kRuntimeNotReady = 6,
};

// Flags of PushInput and PushOutputs.
constexpr uint32_t kPushHint = 0x800;     // remember that the input or output will change; no value
constexpr uint32_t kPushOutputUids = 0x2; // the list holds built-output UIDs

// One rendered output, as the caller receives it (the data holds every level of the chain).
struct OutputResult
{
    void* data = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0; // an OutputFormat
    uint8_t channelOrder = 0;
    uint8_t mipCount = 0;
    uint8_t padding = 0;
};

// The image exchanged for an image input: the kit fills the requested fields, the callback the
// data, size and format of what it hands back. Only requested format 0 (RGBA, 8 bits) is asked
// for by this kit; rows run from y = 0.
struct ImageDescriptor
{
    void* data = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelOrder = 0;
    uint8_t mipCount = 0;
    uint8_t padding = 0;
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    uint8_t requestedFormat = 0;
    uint8_t requestedMipCount = 0;
    uint8_t padding2[2] = {};
};

struct InputDescription
{
    uint32_t uid = 0;
    uint8_t type = 0;
    std::string name;
};

struct OutputDescription
{
    uint32_t uid = 0;
    uint8_t format = 0;
};

class Handle;
struct FloatImage;
class GraphRenderer;

struct Callbacks
{
    void* (*allocate)(void* user, size_t size, size_t alignment) = nullptr;
    void (*release)(void* user, void* pointer) = nullptr;
    void (*outputCompleted)(void* user, Handle* handle, uint32_t outputIndex) = nullptr;
    void (*imageInput)(void* user, Handle* handle, uint32_t inputIndex, ImageDescriptor* descriptor) = nullptr;
    void* user = nullptr;
};

class Handle
{
public:
    // Null with `error` set when the data is not a checked linked package.
    static Handle* Create(const Callbacks& callbacks, const uint8_t* data, size_t size, std::string& error);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    size_t InputCount() const { return m_InputPositions.size(); }
    size_t OutputCount() const { return m_Package.builtOutputs.size(); }
    int GetInputDescription(uint32_t index, InputDescription& description) const;
    int GetOutputDescription(uint32_t index, OutputDescription& description) const;

    int PushInput(uint32_t flags, uint32_t index, uint8_t type, const void* value);
    int PushOutputs(uint32_t flags, const uint32_t* uids, size_t count);
    int Start(uint32_t flags);
    int GetOutput(uint32_t flags, uint32_t uid, OutputResult& result);
    int Flush();
    // The 88-byte hard-resources block: core bytes 4 to 35, memory budget at 68. Kept; the
    // renderer runs on the calling thread whatever it allows.
    int SetHardResources(const uint8_t block[88]);
    uint32_t MemoryBudget() const { return m_MemoryBudget; }

private:
    Handle(const Callbacks& callbacks, Package package);
    int RenderOutput(GraphRenderer& renderer, uint32_t uid);
    void DropResults();

    Callbacks m_Callbacks;
    Package m_Package;
    std::vector<size_t> m_InputPositions; // input index -> position in the package
    std::vector<std::array<float, 4>> m_Values;
    std::vector<uint32_t> m_PushedOutputs;
    std::map<uint32_t, OutputResult> m_Results;
    uint32_t m_MemoryBudget = 0;
    // The node images of the last computation, reused by the next (GraphRenderer).
    std::vector<std::unique_ptr<FloatImage>> m_ImagePool;
};
} // namespace ProceduralKit
