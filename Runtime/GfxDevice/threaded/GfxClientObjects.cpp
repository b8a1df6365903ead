#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxClientForwarding.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"

// ---- Combiners and programs -------------------------------------------------------------

ClientTextureCombiners::~ClientTextureCombiners() { KAVRI_FREE(kMemGfxThread, stages); }

void ClientTextureCombiners::CopyStages(const void* records, int count, size_t recordSize)
{
    KAVRI_FREE(kMemGfxThread, stages);
    stages = nullptr;
    const size_t bytes = count > 0 && records != nullptr ? size_t(count) * recordSize : 0;
    if (bytes == 0)
        return;
    stages = KAVRI_MALLOC_ALIGNED(kMemGfxThread, bytes, 16);
    memcpy(stages, records, bytes);
}

bool GfxDeviceClient::AcceptsTextureCombiners(int stageCount, const void* stages,
                                              const Tintral::PropertySheet* properties) const
{
    return stageCount <= GetGraphicsCaps().maxTexUnits &&
           (m_RealDevice == nullptr || m_RealDevice->AcceptsTextureCombiners(stageCount, stages, properties));
}

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int stageCount, const void* stages,
                                                               const Tintral::PropertySheet* properties,
                                                               bool hasPrimaryColor, bool specular)
{
    // What the real device would refuse is refused here, where the caller can still hear it (a
    // threaded creation runs later, on the render thread).
    if (!AcceptsTextureCombiners(stageCount, stages, properties))
        return nullptr;
    ClientTextureCombiners* proxy = KAVRI_NEW(ClientTextureCombiners, kMemGfxThread)();
    proxy->CopyStages(stages, stageCount, GetGfxShaderServices().GetCombinerStageSize());
    proxy->stageCount = stageCount;
    proxy->hasPrimaryColor = hasPrimaryColor;
    proxy->specular = specular;
    if (!m_Serialize)
    {
        proxy->real = m_RealDevice->CreateTextureCombiners(stageCount, stages, properties, hasPrimaryColor, specular);
        return proxy;
    }
    MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_CreateTextureCombiners);
    WriteGfxPointer(stream, proxy);
    WriteGfxValue(stream, GfxCmdCreateTextureCombiners{stageCount, uint8_t(hasPrimaryColor), uint8_t(specular), {}});
    return proxy;
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties)
{
    ClientTextureCombiners* proxy = static_cast<ClientTextureCombiners*>(combiners);
    if (!m_Serialize)
    {
        if (proxy == nullptr || proxy->real != nullptr)
            m_RealDevice->SetTextureCombiners(proxy ? proxy->real : nullptr, properties);
        return;
    }
    // The stages' values are resolved here, from the sheet, the global properties and our own
    // built-in textures (the real device's are never set): the render thread gets plain values
    // and never reads the caller's sheet, so nobody waits.
    const int count = GfxCombinerValueCount(proxy);
    GfxTextureBinding bindings[kGfxMaxCombinerStages];
    float scaleOffsets[kGfxMaxCombinerStages][4];
    float colors[kGfxMaxCombinerStages][4];
    int32_t patchNames[kGfxMaxCombinerStages];
    const bool recording = m_RecordingDepth > 0;
    bool refreshable = true;
    if (count > 0)
    {
        for (int i = 0; i < count; ++i)
        {
            bindings[i] = GfxTextureBinding();
            const float unit[4] = {1.0f, 1.0f, 0.0f, 0.0f};
            memcpy(scaleOffsets[i], unit, sizeof(unit));
            memset(colors[i], 0, sizeof(colors[i]));
            patchNames[i] = -1;
        }
        refreshable = GetGfxShaderServices().ResolveCombinerStages(
            proxy->stages, count, properties, bindings, scaleOffsets, colors, recording ? patchNames : nullptr);
    }
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetTextureCombiners);
    WriteGfxPointer(stream, proxy);
    if (count > 0)
    {
        const size_t bindingsSize = size_t(count) * sizeof(GfxTextureBinding);
        uint8_t* first = static_cast<uint8_t*>(WriteGfxItem(stream, GfxCombinerBindingsItemSize(count), 16));
        if (first != nullptr)
        {
            memcpy(first, bindings, bindingsSize);
            memcpy(first + bindingsSize, scaleOffsets, size_t(count) * sizeof(scaleOffsets[0]));
        }
        WriteGfxItem(stream, colors, size_t(count) * sizeof(colors[0]));
        if (recording && !refreshable)
            MarkRecordingFailed();
        else if (recording && first != nullptr)
        {
            // A texture found outside the sheet is looked up by its name at every call.
            const uint32_t start = uint32_t(first - static_cast<const uint8_t*>(stream.GetBuffer()));
            for (int i = 0; i < count; ++i)
                if (patchNames[i] >= 0)
                    GetCurrentContext().patches.tables[kGfxPatchTexture].push_back(
                        GfxPatch{patchNames[i], 0, start + uint32_t(i * sizeof(GfxTextureBinding)), kTexDimAny});
        }
    }
    PublishGfxCommand<kGfxCmd_SetTextureCombiners>(stream);
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterialProperties(block);
    // The records and values are copied, as one block: the caller may change the block at once,
    // and a recorded list plays them as they are now.
    GfxPropertyBlockContents contents;
    GetGfxShaderServices().GetPropertyBlockContents(block, contents);
    const size_t recordsSize = size_t(contents.propertyCount) * kGfxPropertyRecordSize;
    const size_t size = recordsSize + size_t(contents.valueCount) * sizeof(float);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    if (recordsSize > 0)
        memcpy(bytes.data(), contents.properties, recordsSize);
    if (contents.valueCount > 0)
        memcpy(bytes.data() + recordsSize, contents.values, size - recordsSize);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetMaterialProperties);
    WriteGfxWord(stream, contents.propertyCount);
    WriteGfxWord(stream, contents.valueCount);
    WriteBlock(stream, bytes.data(), size, false);
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const* programs, const Tintral::PropertySheet* properties)
{
    if (RefuseMainThreadShaders())
        return;
    GfxRecordingContext& context = GetCurrentContext();
    context.shaderStateSet = true;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        context.stageActive[stage] = programs && programs[stage] != nullptr;
    if (!m_Serialize)
        return m_RealDevice->SetShadersMainThread(programs, properties);
    // A property sheet is the caller's: it can be read on the render thread only while the
    // caller waits. Recorded, the list is played once at the end of the recording, which waits
    // for that play, and is not kept.
    if (properties && m_RecordingDepth > 0)
    {
        GfxRecordingContext& recording = GetCurrentContext();
        recording.failed = true;
        recording.readsCallerMemory = true;
    }
    GfxCmdSetShaders command{};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        command.programs[stage] = ToGfxAddress(programs ? programs[stage] : nullptr);
    command.properties = ToGfxAddress(properties);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetShadersMainThread);
    WriteGfxValue(stream, command);
    if (command.properties && m_RecordingDepth == 0)
        SubmitAndWait();
}

void GfxDeviceClient::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount],
                                           const uint8_t* const buffers[kShaderStageCount],
                                           const uint32_t sizes[kShaderStageCount])
{
    WriteShadersThreadable(programs, parameters, buffers, sizes, nullptr);
}

void GfxDeviceClient::SetShadersThreadableRecorded(GpuProgram* const programs[kShaderStageCount],
                                                   const GpuProgramParameters* const parameters[kShaderStageCount],
                                                   const uint8_t* const buffers[kShaderStageCount],
                                                   const uint32_t sizes[kShaderStageCount],
                                                   const GfxPatchTables* const patches[kShaderStageCount])
{
    WriteShadersThreadable(programs, parameters, buffers, sizes, m_RecordingDepth > 0 ? patches : nullptr);
}

void GfxDeviceClient::WriteShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                             const GpuProgramParameters* const parameters[kShaderStageCount],
                                             const uint8_t* const buffers[kShaderStageCount],
                                             const uint32_t sizes[kShaderStageCount],
                                             const GfxPatchTables* const* patches)
{
    GfxRecordingContext& context = GetCurrentContext();
    context.shaderStateSet = true;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        context.stageActive[stage] = programs[stage] != nullptr;
    if (!m_Serialize)
        return m_RealDevice->SetShadersThreadable(programs, parameters, buffers, sizes);
    // The values are copied into the stream, in stage order as one block. A display list plays
    // them as they are now, except where the stage's patch sites refresh them at every call: a
    // stage with values and without patch sites cannot be recorded.
    GfxCmdSetShaders command{};
    command.threadable = 1;
    size_t total = 0;
    bool refreshable = patches != nullptr;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        command.programs[stage] = ToGfxAddress(programs[stage]);
        command.parameters[stage] = ToGfxAddress(parameters[stage]);
        command.sizes[stage] = buffers[stage] != nullptr ? sizes[stage] : 0;
        total += command.sizes[stage];
        if (command.sizes[stage] > 0 && patches != nullptr && patches[stage] == nullptr)
            refreshable = false;
    }
    if (total > 0 && !refreshable)
        MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetShadersMainThread);
    WriteGfxValue(stream, command);
    if (total == 0)
        return;
    dynamic_array<uint8_t> block(kMemTempAlloc);
    block.reserve(total);
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (command.sizes[stage] > 0)
            block.insert(block.end(), buffers[stage], buffers[stage] + command.sizes[stage]);
    // While recording the block travels inline, as one item right at the write position (the
    // growable stream never wraps, and every item is whole words).
    const uint32_t blockStart = uint32_t(stream.GetWritePos());
    WriteBlock(stream, block.data(), total, false, false);
    if (!refreshable || m_RecordingDepth == 0)
        return;
    uint32_t stageStart = blockStart;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (command.sizes[stage] == 0)
            continue;
        for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
            for (const GfxPatch& patch : patches[stage]->tables[kind])
                if (patch.offset + GfxPatchValueSize(kind) <= command.sizes[stage])
                {
                    GfxPatch moved = patch;
                    moved.offset = stageStart + patch.offset;
                    context.patches.tables[kind].push_back(moved);
                }
        stageStart += command.sizes[stage];
    }
}

bool GfxDeviceClient::IsShaderActive(int shaderStage) const
{
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_Contexts[m_RecordingDepth].stageActive[shaderStage];
}
