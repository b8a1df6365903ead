/*
 * Runs one linked package for a caller: Create checks the data, the push calls record input values
 * and the outputs wanted, Start renders those outputs one after another, and GetOutput passes a
 * finished buffer on. Inputs have two numberings, the caller's index over inputs that are not
 * fixed and the position in the package; m_InputPositions maps the first to the second. Between
 * Start and GetOutput a rendered buffer belongs to m_Results. Pushed values and pushed outputs
 * both outlast a Start.
 */
#include "External/ProceduralKit/ProceduralRuntime.h"

#include <algorithm>
#include <cstring>
#include "External/ProceduralKit/GraphRenderer.h"
#include "External/ProceduralKit/OutputEncoding.h"

namespace ProceduralKit
{
Handle* Handle::Create(const Callbacks& callbacks, const uint8_t* data, size_t size, std::string& error)
{
    Package package;
    if (!ReadPackage(data, size, package, error))
        return nullptr;
    // Tested once here because DropResults and RenderOutput call both pointers without a check.
    // The other two callbacks are optional and are tested where they are used.
    if (callbacks.allocate == nullptr || callbacks.release == nullptr)
        return error = "the kit needs an allocator", nullptr;
    return new Handle(callbacks, std::move(package));
}

Handle::Handle(const Callbacks& callbacks, Package package) : m_Callbacks(callbacks), m_Package(std::move(package))
{
    for (size_t i = 0; i < m_Package.inputs.size(); ++i)
    {
        // Fixed inputs get a slot too, so m_Values is indexed by package position. With inputs A,
        // B (fixed) and C, m_InputPositions is {0, 2} and the caller's index 1 reaches slot 2.
        m_Values.push_back(m_Package.inputs[i].value);
        if (!m_Package.inputs[i].fixed)
            m_InputPositions.push_back(i);
    }
}

Handle::~Handle() { DropResults(); }

void Handle::DropResults()
{
    for (auto& [uid, result] : m_Results)
        m_Callbacks.release(m_Callbacks.user, result.data);
    m_Results.clear();
}

int Handle::GetInputDescription(uint32_t index, InputDescription& description) const
{
    if (index >= m_InputPositions.size())
        return kRuntimeBadIndex;
    const InputDecl& input = m_Package.inputs[m_InputPositions[index]];
    description.uid = input.uid;
    description.type = input.type;
    description.name = input.name;
    return kRuntimeOk;
}

int Handle::GetOutputDescription(uint32_t index, OutputDescription& description) const
{
    if (index >= m_Package.builtOutputs.size())
        return kRuntimeBadIndex;
    description.uid = m_Package.builtOutputs[index].uid;
    description.format = m_Package.builtOutputs[index].format;
    return kRuntimeOk;
}

int Handle::PushInput(uint32_t flags, uint32_t index, uint8_t type, const void* value)
{
    if (index >= m_InputPositions.size())
        return kRuntimeBadIndex;
    const InputDecl& input = m_Package.inputs[m_InputPositions[index]];
    if (input.type != type)
        return kRuntimeBadType;
    // A hint has passed the same index and type checks as a real push, but leaves the stored value
    // alone.
    if ((flags & kPushHint) != 0 || type == kInputImage)
        return kRuntimeOk; // images are asked for while rendering
    if (value == nullptr)
        return kRuntimeBadType;
    std::array<float, 4>& stored = m_Values[m_InputPositions[index]];
    int components = InputComponents(type);
    for (int i = 0; i < components; ++i)
    {
        if (IsIntInput(type))
        {
            // Ints are stored as floats, exact up to 2^24 in magnitude: 16777217 becomes 16777216.
            int32_t v;
            std::memcpy(&v, static_cast<const uint8_t*>(value) + i * 4, 4);
            stored[size_t(i)] = float(v);
        }
        else
            std::memcpy(&stored[size_t(i)], static_cast<const uint8_t*>(value) + i * 4, 4);
    }
    return kRuntimeOk;
}

int Handle::PushOutputs(uint32_t flags, const uint32_t* uids, size_t count)
{
    if ((flags & kPushOutputUids) == 0)
        return kRuntimeBadType;
    // The whole list is checked before anything is added, so one unknown UID leaves
    // m_PushedOutputs as it was.
    for (size_t i = 0; i < count; ++i)
        if (std::none_of(m_Package.builtOutputs.begin(), m_Package.builtOutputs.end(),
                         [&](const BuiltOutput& built) { return built.uid == uids[i]; }))
            return kRuntimeUnknownOutput;
    if ((flags & kPushHint) != 0)
        return kRuntimeOk;
    // Duplicates are dropped because m_Results holds one buffer per UID; rendering a UID twice in
    // one Start would overwrite the entry and leak the first buffer.
    for (size_t i = 0; i < count; ++i)
        if (std::find(m_PushedOutputs.begin(), m_PushedOutputs.end(), uids[i]) == m_PushedOutputs.end())
            m_PushedOutputs.push_back(uids[i]);
    return kRuntimeOk;
}

// All outputs of one computation share one renderer, so a node feeding several is drawn once.
int Handle::Start(uint32_t)
{
    DropResults();
    RenderSettings settings = SettingsFromInputs(m_Package, m_Values);
    GraphRenderer renderer(
        m_Package, m_Values,
        [&](size_t position) {
            ImageDescriptor request;
            request.requestedWidth = int32_t(settings.width);
            request.requestedHeight = int32_t(settings.height);
            request.requestedMipCount = 1;
            // The renderer asks by package position, the callback expects the caller's index. A
            // fixed image input has no such index, so it gets an empty view without a callback.
            auto at = std::find(m_InputPositions.begin(), m_InputPositions.end(), position);
            if (m_Callbacks.imageInput && at != m_InputPositions.end())
                m_Callbacks.imageInput(m_Callbacks.user, this, uint32_t(at - m_InputPositions.begin()), &request);
            bool usable = request.data != nullptr && request.pixelFormat == 0;
            return usable ? ImageView{static_cast<const uint8_t*>(request.data), request.width, request.height}
                          : ImageView{};
        },
        &m_ImagePool);
    // Iterates over a copy: the callbacks receive this handle, and a push or flush from one of
    // them would invalidate iterators into the member.
    std::vector<uint32_t> outputs = m_PushedOutputs;
    for (uint32_t uid : outputs)
        if (int error = RenderOutput(renderer, uid); error != kRuntimeOk)
            return error;
    return kRuntimeOk;
}

int Handle::RenderOutput(GraphRenderer& renderer, uint32_t uid)
{
    size_t index = 0;
    // Needs no bounds test as long as PushOutputs admits only UIDs of built outputs and the
    // package stays unchanged after construction.
    while (m_Package.builtOutputs[index].uid != uid)
        ++index;
    const BuiltOutput& built = m_Package.builtOutputs[index];
    int width = renderer.Settings().width, height = renderer.Settings().height;
    std::vector<uint8_t> level0 = GatherChannels(
        built.channels, [&](uint32_t graphUid) { return renderer.RenderOutput(graphUid); }, width, height);
    // The size must be computed from the same format, dimensions and mip count that EncodeChain
    // receives below.
    size_t bytes = ChainSize(built.format, width, height, built.mipCount);
    void* data = m_Callbacks.allocate(m_Callbacks.user, bytes, 16);
    if (data == nullptr)
        return kRuntimeOutOfMemory;
    EncodeChain(built.format, level0, width, height, built.mipCount, static_cast<uint8_t*>(data));
    OutputResult result;
    result.data = data;
    result.width = uint16_t(width);
    result.height = uint16_t(height);
    result.pixelFormat = built.format;
    result.mipCount = uint8_t(built.mipCount == 0 ? FullMipCount(width, height) : built.mipCount);
    // Stored before the callback runs, so the callback can already fetch the buffer with
    // GetOutput.
    m_Results[uid] = result;
    if (m_Callbacks.outputCompleted)
        m_Callbacks.outputCompleted(m_Callbacks.user, this, uint32_t(index));
    return kRuntimeOk;
}

int Handle::GetOutput(uint32_t flags, uint32_t uid, OutputResult& result)
{
    auto found = m_Results.find(uid);
    if ((flags & kPushOutputUids) == 0 || found == m_Results.end())
        return kRuntimeUnknownOutput;
    result = found->second;
    // Erasing the entry transfers ownership: DropResults no longer sees the buffer, and a second
    // request for the UID gives kRuntimeUnknownOutput.
    m_Results.erase(found);
    return kRuntimeOk;
}

int Handle::Flush()
{
    m_PushedOutputs.clear();
    return kRuntimeOk;
}

int Handle::SetHardResources(const uint8_t block[88])
{
    std::memcpy(&m_MemoryBudget, block + 68, 4);
    return kRuntimeOk;
}
} // namespace ProceduralKit
