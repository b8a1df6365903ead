/*
 * Forwards the draw of a queued patch to its terrain renderer, after applying the custom material
 * properties if there are any.
 */
#include "Runtime/Terrain/PatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Terrain/TerrainRenderer.h"

PatchRenderer::PatchRenderer(std::weak_ptr<TerrainRenderer> owner, int patchIndex)
    : m_Owner(std::move(owner)), m_PatchIndex(patchIndex)
{
}

void PatchRenderer::Render(int, const ChannelAssigns& channels)
{
    // The locked pointer keeps the terrain renderer alive until DrawPatch returns.
    const std::shared_ptr<TerrainRenderer> owner = m_Owner.lock();
    if (owner == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    owner->DrawPatch(m_PatchIndex, channels);
}
