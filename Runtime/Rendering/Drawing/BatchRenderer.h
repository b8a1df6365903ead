#pragma once
// The batch renderer sits between a render loop and the device. A loop that has set a pass up
// hands it one draw at a time; draws that share the pass's channel binding and renderer type
// and allow batching wait in a pending list and go to the device together (one RenderMultiple
// call) when the key changes, a per-object value changes, or the loop flushes. It also carries
// the per-draw property block: per-object values written between draws reach the device right
// before the next draw, and writers flush the pending draws first so that a batch never draws
// with another object's values.
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

class BaseRenderer;
class ChannelAssigns;
class GfxDevice;
struct BuiltinShaderParamValues;
struct VisibleNode;

// The device's world matrix and transform type for one object.
void ApplyObjectWorldMatrix(GfxDevice& device, const Matrix4x4f& world, int transformType);

class BatchRenderer
{
public:
    BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    void SetDevice(GfxDevice& device);
    GfxDevice& GetDevice() const { return *m_Device; }
    BuiltinShaderParamValues& GetBuiltinParams() const { return *m_BuiltinParams; }
    MaterialPropertyBlock& GetProperties() { return m_Properties; }
    bool HasProperties() const { return !m_Properties.IsEmpty(); }
    bool HasPending() const { return !m_Pending.empty(); }
    size_t GetPendingCount() const { return m_Pending.size(); }

    // Queues one draw (see the top of the file); a renderer that does not allow batching, or a
    // pass that reads no vertex positions, flushes and draws at once.
    void Add(BaseRenderer& renderer, const VisibleNode& node, int subsetIndex, const ChannelAssigns& channels);
    // Draws now without touching the pending list (the caller flushes first).
    void RenderSingle(BaseRenderer& renderer, const VisibleNode& node, int subsetIndex, const ChannelAssigns& channels);
    void Flush();
    // Hands the property block to the device and empties it.
    void ApplyAndClearProperties();

    // Off only for benchmarks and tests that compare merged and unmerged submissions.
    void SetDynamicBatchingAllowed(bool allowed) { m_DynamicBatchingAllowed = allowed; }

private:
    MaterialPropertyBlock m_Properties;
    BuiltinShaderParamValues* m_BuiltinParams = nullptr;
    GfxDevice* m_Device = nullptr;
    std::vector<RenderMultipleMeshItem> m_Pending;
    const ChannelAssigns* m_CurrentChannels = nullptr;
    int m_CurrentRendererType = 0;
    bool m_DynamicBatchingAllowed = true;
};
