// Drawing one canvas: an overlay canvas directly in window pixels after the cameras, camera and
// world canvases as intermediate renderers of the cameras. Both walk the batched meshes in key
// order and draw a nested canvas where its placeholder falls.
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/UI/Canvas.h"

namespace
{
// Walks the sub-meshes in drawing order: `draw` for each drawn sub-mesh, `nested` for the next
// nested canvas at a placeholder (none left: the placeholder draws nothing).
template<class Draw, class Nested>
void WalkSubMeshes(const BatchedMeshMap& meshes, const std::vector<Canvas*>& nestedCanvases, Draw draw, Nested nested)
{
    // Runs on across all meshes: the nth placeholder met in the walk stands for the nth nested
    // canvas, so the list must be in the same order as the placeholders.
    size_t nextNested = 0;
    for (const auto& [key, entry] : meshes)
        for (int i = 0; i < entry.GetSubMeshCount(); ++i)
        {
            // The slot is passed over even when no nested canvas is left, so a placeholder never
            // reaches the draw callback.
            if (entry.placeholderFlags[i] != 0)
            {
                if (nextNested < nestedCanvases.size())
                    nested(*nestedCanvases[nextNested++]);
                continue;
            }
            draw(entry, i);
        }
}
} // namespace

// Draws one sub-mesh with the passes of the material's active sub-shader. A missing material,
// shader or mesh, or a sub-shader index out of range, draws nothing.
void Canvas::DrawSubMesh(const BatchedMeshEntry& entry, int subMesh)
{
    Kavri::Material* material = PPtr<Kavri::Material>(entry.materials[subMesh]);
    const RuntimeShader* shader = material != nullptr ? GetMaterialRuntimeShader(*material) : nullptr;
    if (shader == nullptr || entry.mesh == nullptr || shader->activeSubShader < 0 ||
        size_t(shader->activeSubShader) >= shader->subShaders.size())
        return;
    GfxDevice& device = GetGfxDevice();
    const RuntimeSubShader& subShader = shader->subShaders[size_t(shader->activeSubShader)];
    for (size_t pass = 0; pass < subShader.passes.size(); ++pass)
    {
        // Only passes of this light mode are drawn; the pass index still counts the others,
        // because SetPassWithShader takes the position in the full list.
        if (subShader.passes[pass] == nullptr || subShader.passes[pass]->lightMode != kLightModeAlways)
            continue;
        device.BeforeDrawCall();
        const ChannelAssigns* channels =
            SetPassWithShader(*material, int(pass), *shader, GetDefaultPassContext(), shader->activeSubShader);
        // Without channel assignments there is nothing to bind the mesh to, so the pass is left
        // out and the next one is tried.
        if (channels == nullptr)
            continue;
        // Handed over after the pass is set and before the draw, and again for each drawn pass.
        if (entry.propertyBlocks[subMesh] != nullptr)
            device.SetMaterialProperties(*entry.propertyBlocks[subMesh]);
        DrawMeshSubMesh(device, *channels, *entry.mesh, subMesh, nullptr);
    }
}

void Canvas::DrawOverlay()
{
    const bool drawable = UpdateBatches();
    // A canvas with nothing of its own to draw still has to go on for its nested canvases.
    if (!drawable && m_NestedCanvases.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);
    // Nested canvases are reached through placeholders, which are sub-meshes themselves. With two
    // nested canvases and no sub-mesh the walk would call neither, so the other branch draws them
    // directly in list order.
    if (m_NestedCanvases.empty() || CountSubMeshes(m_BatchedMeshes) > 0)
    {
        DeviceMVPMatrices saved(device);
        WalkSubMeshes(
            m_BatchedMeshes, m_NestedCanvases,
            [this, &device](const BatchedMeshEntry& entry, int i) {
                // Set before each sub-mesh rather than once, because a nested canvas drawn in
                // between sets matrices of its own. View and world are identity since
                // GetOverlayProjection already contains the root's local-to-world matrix.
                device.SetProjectionMatrix(GetOverlayProjection());
                device.SetViewMatrix(Matrix4x4f::identity);
                device.SetWorldMatrix(Matrix4x4f::identity);
                DrawSubMesh(entry, i);
            },
            [](Canvas& nested) { nested.DrawOverlay(); });
    }
    else
        for (Canvas* nested : m_NestedCanvases)
            nested->DrawOverlay();
    device.SetSRGBWrite(false);
}

// Queues depth first with one counter passed by reference, so the numbers follow the drawing order
// through nested canvases. A canvas with a drawn sub-mesh, a placeholder and another drawn
// sub-mesh, whose nested canvas has two, starting from 0, gives 1, then 2 and 3 for the nested
// one, then 4.
void Canvas::QueueIntermediateRenderers(Camera* camera, uint16_t& counter)
{
    const bool drawable = UpdateBatches();
    if (!drawable && m_NestedCanvases.empty())
        return;
    const Matrix4x4f matrix = GetLocalToWorldRoot();
    // Each sub-mesh gets the root canvas's box instead of its own, so the parts of one canvas tree
    // do not differ in their bounds.
    const AABB bounds = GetRootCanvas().GetBounds();
    // Layer and order come from the sorting canvas, which need not be this one.
    const Canvas& sorting = GetSortingCanvas();
    const uint32_t layering = MakeGlobalLayeringData(sorting.m_SortingLayerValue, sorting.m_SortingOrder);
    const int layer = GetGameObjectPtr() != nullptr ? int(GetGameObject().GetLayer()) : 0;
    WalkSubMeshes(
        m_BatchedMeshes, m_NestedCanvases,
        [&](const BatchedMeshEntry& entry, int i) {
            ++counter;
            MeshIntermediateRendererWithDistanceSortingOrder* renderer =
                AddMeshIntermediateRendererWithDistanceSortingOrder(matrix, entry.mesh, counter, bounds,
                                                                    PPtr<Kavri::Material>(entry.materials[i]), layer,
                                                                    kShadowCastingOff, false, i, camera);
            if (entry.propertyBlocks[i] != nullptr)
                renderer->SetPropertyBlock(*entry.propertyBlocks[i]);
            renderer->SetGlobalLayeringData(layering);
        },
        [camera, &counter](Canvas& nested) { nested.QueueIntermediateRenderers(camera, counter); });
}
