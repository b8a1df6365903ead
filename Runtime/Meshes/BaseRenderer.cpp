/*
 * Bounds readers first go through the dirty check, so the derived class's UpdateTransformInfo runs
 * at most once per change, while lightmap indices pass between callers' ints and 16-bit slots.
 */
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

BaseRenderer::BaseRenderer(RendererType type) : m_RendererType(type)
{
    m_LightmapTilingOffset[kStaticLightmap] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_LightmapTilingOffset[kDynamicLightmap] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

BaseRenderer::~BaseRenderer() {}

void BaseRenderer::RenderMultiple(const RenderMultipleMeshData&, const ChannelAssigns&) {}

void BaseRenderer::RefreshTransformInfoIfDirty()
{
    if (!m_TransformDirty && !m_BoundsDirty)
        return;
    UpdateTransformInfo();
    // Cleared only after the update, so the override can still see which flag was set; a flag
    // raised during it is cleared too.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void BaseRenderer::GetWorldAABB(AABB& result)
{
    RefreshTransformInfoIfDirty();
    result = m_TransformInfo.worldAABB;
}

void BaseRenderer::GetLocalAABB(AABB& result)
{
    RefreshTransformInfoIfDirty();
    result = m_TransformInfo.localAABB;
}

uint32_t BaseRenderer::GetCustomPropertiesHash() const
{
    return m_CustomProperties != nullptr ? m_CustomProperties->GetHash() : 0;
}

int BaseRenderer::GetLightmapIndexInt(LightmapType type) const
{
    const uint16_t index = m_LightmapIndex.indices[type];
    // 0xFFFE comes back as 65534, although IsStaticLightmapped counts it as not lightmapped.
    return index == LightmapIndices::kNoLightmap ? -1 : int(index);
}

bool BaseRenderer::SetLightmapIndexIntNoDirty(int index, LightmapType type)
{
    uint16_t stored = LightmapIndices::kNoLightmap;
    if (index != -1)
    {
        // The unsigned cast lets one comparison reject negatives too: -2 becomes 0xFFFFFFFE.
        if (uint32_t(index) > 0xFFFFu)
            ErrorString("Lightmap index must be less than 65535");
        else
            stored = uint16_t(index);
    }
    // Compared before the overwrite; a rejected index replacing 3 still returns true.
    const bool changed = m_LightmapIndex.indices[type] != stored;
    m_LightmapIndex.indices[type] = stored;
    return changed;
}
