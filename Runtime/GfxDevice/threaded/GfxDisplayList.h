#pragma once
// Display lists: a stretch of device commands recorded once by the device client and played
// many times on the real device. Values that depend on shader properties are patch sites: each
// call refreshes them before the commands run (in the command queue after the call command
// with a render thread, in the list's own bytes without one).
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceClient;
namespace Tintral
{
class ShaderPassContext;
}

// One patch site: where the value lives (read at every call) or, without an address, the
// property name whose value is looked up when the list is called; and where the value sits in
// the recorded bytes.
struct GfxPatch
{
    int32_t name = -1;
    uint64_t address = 0; // 0: look the name up at the call
    uint32_t offset = 0;  // from the start of the recorded bytes
    // Textures, and handles that are a texture's identifier: the dimension looked up; -1 for
    // other values.
    int32_t dimension = -1;
    // Textures and texture identifiers: the default texture name of the entry the recording's
    // sheet holds unassigned under `name` (-1 when it holds none). The call tries it before the
    // name itself, as the sheet's own look-up does, so that an unset global property still
    // resolves to the entry's default ("white", a built-in) rather than to no texture.
    int32_t fallback = -1;
};

enum GfxPatchKind
{
    kGfxPatchFloat = 0, // 4 bytes
    kGfxPatchVector,    // 16 bytes
    kGfxPatchMatrix,    // 64 bytes
    kGfxPatchHandle,    // 4 bytes
    kGfxPatchTexture,   // 12 bytes
    kGfxPatchKindCount
};

// The size of one patched value of the kind.
size_t GfxPatchValueSize(int kind);
// The order patch values follow a call command: floats, vectors, matrices, textures, handles.
extern const int kGfxPatchStreamOrder[kGfxPatchKindCount];

struct GfxPatchTables
{
    dynamic_array<GfxPatch> tables[kGfxPatchKindCount];

    size_t Count() const;
    void Clear();
};

// Fog reference values besides an offset.
enum
{
    kGfxFogUntouched = -1,
    kGfxFogDisabled = -2,
    kGfxFogParamsSize = 32
};

class GfxDisplayList
{
public:
    GfxDisplayList(GfxDeviceClient& client);
    virtual ~GfxDisplayList();
    GfxDisplayList(const GfxDisplayList&) = delete;
    GfxDisplayList& operator=(const GfxDisplayList&) = delete;

    // Performs the list with the values of the pass context's properties.
    virtual void Call(const Tintral::ShaderPassContext& context);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the list when the last reference goes.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    const uint8_t* GetData() const { return m_Recorded.data(); }
    uint8_t* GetWritableData() { return m_Recorded.data(); }
    size_t GetSize() const { return m_Recorded.size(); }

    // Filled by the client when the recording ends.
    dynamic_array<uint8_t> m_Recorded;
    GfxPatchTables m_Patches;
    // The fog parameters the list leaves current, as its last call patched them (copied from the
    // patched values, never looked up a second time), and where they sit in the recorded bytes.
    dynamic_array<uint8_t> m_Saved;
    uint32_t m_FogRecordedOffset = 0;
    bool m_ShaderStateSet = false;
    bool m_StageActive[6] = {};
    int32_t m_FogReference = kGfxFogUntouched;
    int32_t m_InactiveStencilRef = 0;
    // The lists this one calls: each call recorded into it holds a reference for as long as
    // this list lives, since it may be played any number of times.
    dynamic_array<GfxDisplayList*> m_CalledLists;

private:
    GfxDeviceClient& m_Client;
    std::atomic<int32_t> m_RefCount;
};

// Writes the current value of a patch to destination (size of the kind). Without an address
// the name is looked up in the pass context through the shader layer's services
// (GfxShaderServices::LookUpPatchValue, LookUpPatchTexture: a texture bound nowhere gives the
// default texture of its dimension); found nowhere, or without a context, the value is the
// kind's default (0, the zero vector, the identity matrix, no texture).
void EvaluateGfxPatch(int kind, const GfxPatch& patch, void* destination,
                      const Tintral::ShaderPassContext* context = nullptr);
// Refreshes every patched value in place.
void ApplyGfxPatchesInPlace(const GfxPatchTables& patches, uint8_t* bytes,
                            const Tintral::ShaderPassContext* context = nullptr);
