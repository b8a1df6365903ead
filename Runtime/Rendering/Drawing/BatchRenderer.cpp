/*
 * Turns a stream of single draws into grouped submissions. Add keeps a key, made of the channel
 * binding's address and the renderer type, and Flush later draws through that stored address, so
 * the binding and the queued renderers must stay alive until then. Destroying the object does not
 * flush, so a caller finishes with Flush.
 */
#include "Runtime/Rendering/Drawing/BatchRenderer.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"

void ApplyObjectWorldMatrix(GfxDevice& device, const Matrix4x4f& world, int transformType)
{
    device.SetWorldMatrixAndType(world, transformType);
}

BatchRenderer::BatchRenderer()
{
    // Without a device both pointers stay null, and SetDevice has to run before anything is drawn.
    if (IsGfxDevice())
        SetDevice(GetGfxDevice());
    m_Pending.reserve(128);
}

void BatchRenderer::SetDevice(GfxDevice& device)
{
    m_Device = &device;
    m_BuiltinParams = &device.GetBuiltinParamValues();
}

void BatchRenderer::Add(BaseRenderer& renderer, const VisibleNode& node, int subsetIndex,
                        const ChannelAssigns& channels)
{
    if (HasProperties())
        ApplyAndClearProperties();
    const bool canBatch = renderer.AllowsBatching() && (channels.GetSourceMap() & 1u) != 0;
    const int type = int(renderer.GetRendererType());
    if (&channels != m_CurrentChannels || type != m_CurrentRendererType || !canBatch)
    {
        // This must come before the key is overwritten, because Flush draws the waiting items with
        // m_CurrentChannels.
        Flush();
        m_CurrentChannels = &channels;
        m_CurrentRendererType = type;
        if (!canBatch)
        {
            ApplyObjectWorldMatrix(*m_Device, node.transform.worldMatrix, int(node.transform.transformType));
            renderer.Render(subsetIndex, channels);
            return;
        }
    }
    m_Pending.push_back(
        RenderMultipleMeshItem{node.transform.worldMatrix, &renderer, subsetIndex, int(node.transform.transformType)});
}

void BatchRenderer::RenderSingle(BaseRenderer& renderer, const VisibleNode& node, int subsetIndex,
                                 const ChannelAssigns& channels)
{
    if (HasProperties())
        ApplyAndClearProperties();
    ApplyObjectWorldMatrix(*m_Device, node.transform.worldMatrix, int(node.transform.transformType));
    renderer.Render(subsetIndex, channels);
}

void BatchRenderer::Flush()
{
    if (m_Pending.empty())
        return;
    // A lone item needs its world matrix set here, since Render takes none; RenderMultiple
    // receives the matrices inside the items.
    if (m_Pending.size() == 1)
    {
        const RenderMultipleMeshItem& instance = m_Pending.front();
        ApplyObjectWorldMatrix(*m_Device, instance.matrix, instance.transformType);
        instance.renderer->Render(instance.subsetIndex, *m_CurrentChannels);
    }
    else
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        RenderMultipleMeshData data;
        data.items = m_Pending.data();
        data.count = int(m_Pending.size());
        // Missing build settings count as batching disabled. Several items still go through
        // RenderMultiple then, only with the flag off.
        data.allowDynamicBatching = m_DynamicBatchingAllowed && settings != nullptr && settings->enableDynamicBatching;
        m_Pending.front().renderer->RenderMultiple(data, *m_CurrentChannels);
    }
    m_Pending.clear();
}

void BatchRenderer::ApplyAndClearProperties()
{
    m_Device->SetMaterialProperties(m_Properties);
    // Emptying the block makes HasProperties false, so the next draw does not submit the same
    // values again.
    m_Properties.Clear();
}
