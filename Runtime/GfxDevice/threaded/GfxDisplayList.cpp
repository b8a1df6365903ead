/*
 * Plays recorded command lists whose open values are worked out afresh at each call. A patch ties
 * an offset in the recorded bytes to a source: a memory address or a name looked up in the pass
 * context. When the client serializes, Call evaluates the patches at once and writes the values
 * behind a call command; otherwise it writes them into the recorded bytes and the worker plays the
 * list on the calling thread. Either way the client's kept state is updated last.
 */
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"

#include <cstring>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// Values are written to the stream without kind or offset, so the reader must walk the tables in
// this same order to match them up.
const int kGfxPatchStreamOrder[kGfxPatchKindCount] = {kGfxPatchFloat, kGfxPatchVector, kGfxPatchMatrix,
                                                      kGfxPatchTexture, kGfxPatchHandle};

size_t GfxPatchValueSize(int kind)
{
    // Indexed by the kind's own number, which must be below kGfxPatchKindCount. A destination
    // needs room for this many bytes.
    static const size_t kSizes[kGfxPatchKindCount] = {4, 16, 64, 4, 12};
    return kSizes[kind];
}

size_t GfxPatchTables::Count() const
{
    size_t count = 0;
    for (const auto& table : tables)
        count += table.size();
    return count;
}

void GfxPatchTables::Clear()
{
    for (auto& table : tables)
        table.clear();
}

void EvaluateGfxPatch(int kind, const GfxPatch& patch, void* destination, const Tintral::ShaderPassContext* context)
{
    const size_t size = GfxPatchValueSize(kind);
    // The address is read at every call, so the memory behind it must stay valid as long as the
    // list can be called.
    if (patch.address != 0)
    {
        memcpy(destination, reinterpret_cast<const void*>(static_cast<uintptr_t>(patch.address)), size);
        return;
    }
    GfxShaderServices& shaderLayer = GetGfxShaderServices();
    // A handle with a negative dimension is no texture and takes the named-value path below.
    if (kind == kGfxPatchTexture || (kind == kGfxPatchHandle && patch.dimension >= 0))
    {
        // Whatever the name (or first the recording sheet's fallback) is bound to at this call;
        // the built-in textures are the calling device's (the client's, on the main thread). A
        // handle takes the texture's identifier.
        GfxTextureBinding binding;
        if (context != nullptr)
            shaderLayer.LookUpPatchTexture(patch.name, patch.fallback, patch.dimension, *context, binding);
        if (kind == kGfxPatchTexture)
            memcpy(destination, &binding, size);
        else
            memcpy(destination, &binding.texture, size);
        return;
    }
    if (context != nullptr && shaderLayer.LookUpPatchValue(kind, patch.name, *context, destination))
        return;
    // Without a context or a match the value becomes zero, so nothing from the recording or an
    // earlier call remains.
    memset(destination, 0, size);
    if (kind == kGfxPatchMatrix)
    {
        // A matrix gets a default-constructed Matrix4x4f instead, since zeros would map every
        // position to the origin.
        const Matrix4x4f identity;
        memcpy(destination, identity.m_Data, size);
    }
}

void ApplyGfxPatchesInPlace(const GfxPatchTables& patches, uint8_t* bytes, const Tintral::ShaderPassContext* context)
{
    // Offsets count from the start of bytes. Each call overwrites the values of the one before, so
    // nobody else may be reading them meanwhile.
    for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
        for (const GfxPatch& patch : patches.tables[kind])
            EvaluateGfxPatch(kind, patch, bytes + patch.offset, context);
}

// The count starts at 1, which is the creator's reference.
GfxDisplayList::GfxDisplayList(GfxDeviceClient& client)
    : m_Recorded(kMemGfxThread), m_Saved(kMemGfxThread), m_CalledLists(kMemGfxThread), m_Client(client), m_RefCount(1)
{
}

GfxDisplayList::~GfxDisplayList()
{
    for (GfxDisplayList* called : m_CalledLists)
        called->Release();
}

void GfxDisplayList::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order lets the deleting thread see what other threads wrote before their
    // release.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        KAVRI_DELETE(this, kMemGfxThread);
}

void GfxDisplayList::Call(const Tintral::ShaderPassContext& context)
{
    if (m_Client.IsSerializing())
    {
        // The values travel behind the call: the list's own bytes are the render thread's. A
        // call into the command queue holds a reference until the worker has played it; one
        // recorded into another list holds it for that list's life.
        AddRef();
        if (m_Client.GetRecordingDepth() > 0)
            m_Client.GetCurrentContext().calledLists.push_back(this);
        ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
        WriteGfxCommand(stream, kGfxCmd_CallDisplayList);
        WriteGfxPointer(stream, this);
        // A patch updates the kept fog only if it lies wholly within the recorded fog block: with
        // the block at offset 200, a 4-byte patch at 204 goes to byte 4 of m_Saved.
        const bool keepsFog = m_FogReference >= 0 && m_Saved.size() >= kGfxFogParamsSize;
        for (int kind : kGfxPatchStreamOrder)
        {
            const size_t size = GfxPatchValueSize(kind);
            for (const GfxPatch& patch : m_Patches.tables[kind])
            {
                void* destination = WriteGfxItem(stream, size);
                if (destination == nullptr)
                    continue;
                // The context is read here, on the calling thread; the worker receives only
                // finished values.
                EvaluateGfxPatch(kind, patch, destination, &context);
                // The fog parameters the client keeps take the value just worked out.
                if (keepsFog && patch.offset >= m_FogRecordedOffset &&
                    patch.offset + size <= m_FogRecordedOffset + kGfxFogParamsSize)
                    memcpy(m_Saved.data() + (patch.offset - m_FogRecordedOffset), destination, size);
            }
        }
        stream.WriteSubmitData();
    }
    else
    {
        ApplyGfxPatchesInPlace(m_Patches, m_Recorded.data(), &context);
        // Copied after patching, so the kept fog holds this call's values and not the recorded
        // ones.
        if (m_FogReference >= 0 && m_Saved.size() >= kGfxFogParamsSize)
            memcpy(m_Saved.data(), m_Recorded.data() + m_FogRecordedOffset, kGfxFogParamsSize);
        m_Client.GetWorker()->PlayDisplayList(*this);
    }
    // Comes after m_Saved has been refreshed. On the serializing route the render thread may not
    // have played the list yet.
    m_Client.RestoreStateAfterDisplayList(*this);
}
