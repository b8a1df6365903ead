/*
 * Records device commands into a display list, plays the list once when recording ends, and
 * restores the client's own state after a list was called. Recording swaps the current stream from
 * context 0, the command queue, to context 1, so commands collect there until EndRecording copies
 * them into a list. Property-bound values written meanwhile leave patches that hold byte offsets
 * into that stream. The offsets stay valid in the list because its bytes are copied from the start
 * of the stream. BeginRecording and EndRecording must be paired, and recordings do not nest.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstddef>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxPropertyResolver.h"
#include "Runtime/GfxDevice/threaded/GfxClientForwarding.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// ---- Fixed-function values bound to properties ------------------------------------------
// Recorded, a value keeps its binding: the literal goes into the command and each name that the
// pass's own sheet does not hold becomes a patch site that every call of the list refreshes.

namespace
{
// The literal of a bound vector and, while recording, a patch for each named part.
void WriteBoundVector(const ShaderPropertyBoundVector& value, float* destination, uint32_t offset,
                      GfxPatchTables& patches)
{
    const ShaderPropertyBoundFloat* parts[4] = {&value.x, &value.y, &value.z, &value.w};
    // The literals are stored even when a name is bound, so the record is complete before any
    // patch is applied.
    for (int i = 0; i < 4; ++i)
        destination[i] = parts[i]->value;
    // A name for the whole vector wins over names on its parts: one vector patch at the first
    // component replaces up to four float patches.
    if (value.vectorName >= 0)
    {
        patches.tables[kGfxPatchVector].push_back(GfxPatch{value.vectorName, 0, offset});
        return;
    }
    // Each component is a 4-byte float, so for a record at offset 40 a named z gets its patch at
    // 40 + 2 * 4 = 48, and unnamed parts keep their literal.
    for (int i = 0; i < 4; ++i)
        if (parts[i]->name >= 0)
            patches.tables[kGfxPatchFloat].push_back(GfxPatch{parts[i]->name, 0, offset + uint32_t(i) * 4});
}

float WriteBoundFloat(const ShaderPropertyBoundFloat& value, uint32_t offset, GfxPatchTables& patches)
{
    if (value.name >= 0)
        patches.tables[kGfxPatchFloat].push_back(GfxPatch{value.name, 0, offset});
    return value.value;
}
} // namespace

void GfxDeviceClient::SetBlendStateFromProperties(const DeviceBlendState* state,
                                                  const ShaderPropertyBoundFloat& alphaRef,
                                                  const GfxPropertyResolver& properties)
{
    // Outside a recording there is no list to patch, so the base class handles the call. The other
    // FromProperties methods make the same test.
    if (m_RecordingDepth == 0)
        return GfxDevice::SetBlendStateFromProperties(state, alphaRef, properties);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetBlendState);
    // The record: the state's address, then the value.
    const uint32_t offset = uint32_t(stream.GetWritePos()) + kGfxPointerItemSize;
    const float value = WriteBoundFloat(properties.Bind(alphaRef), offset, GetCurrentContext().patches);
    WriteArguments<kGfxCmd_SetBlendState>(stream, state, value);
}

void GfxDeviceClient::SetColorFromProperties(const ShaderPropertyBoundVector& color,
                                             const GfxPropertyResolver& properties)
{
    if (m_RecordingDepth == 0)
        return GfxDevice::SetColorFromProperties(color, properties);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetColor);
    float values[4];
    // The position is read after Write has put the command in the stream and before the arguments
    // follow, so it is where the four floats will start. Reading it at another moment would aim
    // the patches at the wrong bytes.
    WriteBoundVector(properties.Bind(color), values, uint32_t(stream.GetWritePos()), GetCurrentContext().patches);
    WriteArguments<kGfxCmd_SetColor>(stream, static_cast<const float*>(values));
}

void GfxDeviceClient::SetMaterialFromProperties(const ShaderPropertyBoundVector& ambient,
                                                const ShaderPropertyBoundVector& diffuse,
                                                const ShaderPropertyBoundVector& specular,
                                                const ShaderPropertyBoundVector& emission,
                                                const ShaderPropertyBoundFloat& shininess,
                                                const GfxPropertyResolver& properties)
{
    if (m_RecordingDepth == 0)
        return GfxDevice::SetMaterialFromProperties(ambient, diffuse, specular, emission, shininess, properties);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetMaterial);
    // Every patch below is this position plus the field's offset in GfxMaterialParams. That holds
    // only while nothing else is written to the stream before the struct itself, so the struct is
    // filled locally and written last.
    const uint32_t start = uint32_t(stream.GetWritePos());
    GfxPatchTables& patches = GetCurrentContext().patches;
    GfxMaterialParams params;
    WriteBoundVector(properties.Bind(ambient), params.ambient, start + offsetof(GfxMaterialParams, ambient), patches);
    WriteBoundVector(properties.Bind(diffuse), params.diffuse, start + offsetof(GfxMaterialParams, diffuse), patches);
    WriteBoundVector(properties.Bind(specular), params.specular, start + offsetof(GfxMaterialParams, specular),
                     patches);
    WriteBoundVector(properties.Bind(emission), params.emissive, start + offsetof(GfxMaterialParams, emissive),
                     patches);
    params.shininess =
        WriteBoundFloat(properties.Bind(shininess), start + offsetof(GfxMaterialParams, shininess), patches);
    WriteArguments<kGfxCmd_SetMaterial>(stream, params);
}

void GfxDeviceClient::EnableFogFromProperties(int fogMode, const ShaderPropertyBoundFloat& start,
                                              const ShaderPropertyBoundFloat& end,
                                              const ShaderPropertyBoundFloat& density,
                                              const ShaderPropertyBoundVector& color,
                                              const GfxPropertyResolver& properties)
{
    if (m_RecordingDepth == 0)
        return GfxDevice::EnableFogFromProperties(fogMode, start, end, density, color, properties);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_EnableFog);
    const uint32_t offset = uint32_t(stream.GetWritePos());
    GfxPatchTables& patches = GetCurrentContext().patches;
    GfxFogParams fog;
    fog.mode = fogMode;
    WriteBoundVector(properties.Bind(color), fog.color, offset + offsetof(GfxFogParams, color), patches);
    fog.start = WriteBoundFloat(properties.Bind(start), offset + offsetof(GfxFogParams, start), patches);
    fog.end = WriteBoundFloat(properties.Bind(end), offset + offsetof(GfxFogParams, end), patches);
    fog.density = WriteBoundFloat(properties.Bind(density), offset + offsetof(GfxFogParams, density), patches);
    WriteArguments<kGfxCmd_EnableFog>(stream, fog);
    // The client's fog mode changes now, although the recorded command has not run yet.
    m_FogMode = fogMode;
    // Remembers where the fog record starts. A later fog call in the same recording overwrites it,
    // so the list ends up with the last one; BuildDisplayList copies the parameters from this
    // offset.
    GetCurrentContext().fogReference = int32_t(offset);
}

// ---- Display lists ----------------------------------------------------------------------

bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordingDepth != 0)
    {
        ErrorString("GfxDevice: a display list is already being recorded");
        return false;
    }
    GfxRecordingContext& previous = m_Contexts[0];
    GfxRecordingContext& context = m_Contexts[1];
    // The recording starts from the shader stages active on the queue, while shaderStateSet starts
    // false, so the list can tell inherited stages from ones it set itself.
    memcpy(context.stageActive, previous.stageActive, sizeof(context.stageActive));
    context.shaderStateSet = false;
    context.inactiveStencilRef = 0;
    m_RecordingDepth = 1;
    m_IsRecording = true;
    UpdateSerialize();
    // From here on, commands written to the current stream land in the recording instead of the
    // queue.
    m_CurrentStream = &context.stream;
    return true;
}

namespace
{
// Readies the context for the next recording. It must run after BuildDisplayList, since it empties
// the stream and the patch tables that the list copies. It leaves shaderStateSet alone, which
// BeginRecording clears.
void ResetRecordingContext(GfxRecordingContext& context)
{
    context.failed = false;
    context.readsCallerMemory = false;
    memset(context.stageActive, 0, sizeof(context.stageActive));
    context.fogReference = kGfxFogUntouched;
    context.inactiveStencilRef = 0;
    context.patches.Clear();
    context.stream.ResetGrowable();
}
} // namespace

// The list of a recording: its bytes, patch tables and shader stages, the fog it leaves current
// (a copy that every call refreshes from its patched values), its inactive stencil reference and
// the lists it calls.
GfxDisplayList* GfxDeviceClient::BuildDisplayList(GfxRecordingContext& context)
{
    GfxDisplayList* list = KAVRI_NEW(GfxDisplayList, kMemGfxThread)(*this);
    const size_t size = context.stream.GetAllocatedSize();
    list->m_Recorded.assign(static_cast<const uint8_t*>(context.stream.GetBuffer()),
                            static_cast<const uint8_t*>(context.stream.GetBuffer()) + size);
    for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
        list->m_Patches.tables[kind] = context.patches.tables[kind];
    list->m_ShaderStateSet = context.shaderStateSet;
    memcpy(list->m_StageActive, context.stageActive, sizeof(list->m_StageActive));
    list->m_FogReference = context.fogReference;
    // Negative values are markers without a record behind them and are copied as they are. For an
    // offset of 128, the parameters at byte 128 are copied to m_Saved, m_FogRecordedOffset becomes
    // 128 and m_FogReference becomes 0, because it now counts from the start of m_Saved.
    if (context.fogReference >= 0)
    {
        const uint32_t fogStart = uint32_t(context.fogReference);
        list->m_Saved.assign(list->m_Recorded.data() + fogStart,
                             list->m_Recorded.data() + fogStart + kGfxFogParamsSize);
        list->m_FogRecordedOffset = fogStart;
        list->m_FogReference = 0;
    }
    list->m_InactiveStencilRef = context.inactiveStencilRef;
    // The swap also takes the called lists off the context, which ResetRecordingContext does not
    // do.
    list->m_CalledLists.swap(context.calledLists);
    return list;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const Tintral::ShaderPassContext& passContext)
{
    // Cleared first, so the caller's pointer is null on every path that does not hand out a list.
    if (outList)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
        return false;
    GfxRecordingContext& context = m_Contexts[1];
    // The end marker has to be in the stream before BuildDisplayList copies the bytes, or the list
    // would lack its terminator.
    WriteGfxCommand(context.stream, kGfxCmd_EndDisplayList);
    GfxDisplayList* list = BuildDisplayList(context);
    // Both flags are read before the reset, which sets them to false.
    const bool failed = context.failed;
    const bool readsCallerMemory = context.readsCallerMemory;
    ResetRecordingContext(context);
    m_RecordingDepth = 0;
    m_IsRecording = false;
    UpdateSerialize();
    // The client leaves recording and returns to the queue's stream before the list is called
    // below; otherwise the call would be made while still recording.
    m_CurrentStream = &m_Contexts[0].stream;

    // The recorded commands have not been performed yet: the list runs once now. A failed
    // recording is performed all the same, then dropped.
    list->Call(passContext);
    if (readsCallerMemory && SendsSynchronously())
    {
        // The play reads the caller's memory: it has to be over before the caller goes on.
        WaitOnCPUFence(InsertCPUFence());
    }
    // Without outList a good recording has served its purpose after the one play: the list is
    // released and the result is still true. After a failure the list is released and the result
    // is false.
    if (failed || !outList)
    {
        list->Release();
        return !failed;
    }
    *outList = list;
    return true;
}

void GfxDeviceClient::RestoreStateAfterDisplayList(GfxDisplayList& list)
{
    // The saved fog parameters were refreshed by the call itself.
    if (list.m_FogReference == kGfxFogDisabled)
        m_FogMode = 0;
    else if (list.m_FogReference >= 0 && list.m_Saved.size() >= kGfxFogParamsSize)
    {
        GfxFogParams fog;
        memcpy(static_cast<void*>(&fog), list.m_Saved.data() + list.m_FogReference, sizeof(fog));
        KeepFog(fog);
    }
    // A list that set no shader state must not overwrite the caller's stages with those it
    // inherited when recording began.
    if (list.m_ShaderStateSet)
        memcpy(GetCurrentContext().stageActive, list.m_StageActive, sizeof(list.m_StageActive));
    // Applied unconditionally; a recording starts with 0, so that is the value unless the
    // recording changed it.
    SetInactiveStencilRef(list.m_InactiveStencilRef);
}
