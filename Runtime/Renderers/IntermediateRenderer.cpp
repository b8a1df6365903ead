/*
 * Builds short-lived renderers for a mesh or a sprite, hands them to a camera's or the scene's
 * list, and draws them when that list is rendered. The Add functions allocate a renderer from its
 * class's pool, initialise it and only then list it, because the list entry takes its layer and
 * world bounds at that point. Mesh and sprite renderers also link themselves to the asset they
 * draw and unlink in their destructors, so neither side keeps a pointer to a deleted one. Drawing
 * goes either through Render for one object or through RenderMultiple for a batch of meshes.
 */
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Renderers/MeshBatching.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// One pool per class, made on first use and released with the static pools at shutdown.
template<class T> MemoryPool& IntermediateRendererPool(const char* name)
{
    // A function-local static in a template gives each T its own pool, and its initialiser runs
    // once. The name therefore matters only on the first call for a type, and blocks are sized by
    // sizeof(T).
    static MemoryPool* pool = [name] {
        MemoryPool* made = KAVRI_NEW(MemoryPool, kMemPoolAlloc)(true, name, int(sizeof(T)), 65536, kMemPoolAlloc, 16);
        MemoryPool::RegisterStaticMemoryPool(made);
        return made;
    }();
    return *pool;
}
} // namespace

// --- IntermediateRenderer ---

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_Properties(kMemRenderer) {}

// Initialize marks the renderer visible, so the flag is cleared here before the base class's
// destructor runs.
IntermediateRenderer::~IntermediateRenderer() { m_IsVisibleInScene = false; }

// Fills in by hand what a scene renderer would get from its transform. UpdateTransformInfo is
// overridden to do nothing, so the matrix, the scale type and both boxes must all be complete when
// this returns.
void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Kavri::Material> material,
                                      int layer, ShadowCastingMode castShadows, bool receiveShadows)
{
    m_Material = material;
    // Layers 0 and 31 are kept, while -1 and 32 both become 0.
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    m_CastShadows = uint8_t(castShadows);
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.transformType = ClassifyMatrixScale(matrix, Vector3f::epsilon);
    m_TransformInfo.localAABB = localBounds;
    // The world box is derived from the local one, so callers pass bounds in the mesh's or
    // sprite's own space.
    TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);
    RendererBecameVisible();
    // Both flags are cleared because the values above are final; there is no transform to
    // recompute them from.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    // The caller's block may be a temporary, so the overrides point at the member copy, which
    // lives as long as the renderer. The hash is computed after the copy so that it describes the
    // new contents.
    m_Properties = block;
    m_Properties.ComputeHash();
    m_CustomProperties = &m_Properties;
}

// Supplies the mesh for one entry of a batch. The cast is unchecked, so the renderer passed in
// must be an IntermediateRenderer. A kind that does not override GetMesh, such as the sprite one,
// yields a null mesh.
BatchEntryMesh GetIntermediateRendererBatchEntry(const BaseRenderer& renderer)
{
    BatchEntryMesh entry;
    entry.mesh = static_cast<const IntermediateRenderer&>(renderer).GetMesh();
    return entry;
}

// --- MeshIntermediateRenderer ---

MeshIntermediateRenderer::~MeshIntermediateRenderer() { RemoveFromList(); }

// Links to the mesh before the shared set-up. The sub-mesh index is checked only when there is a
// mesh: with two sub-meshes, -1 and 2 both become 0. Without a mesh it is stored as given, which
// does no harm because RenderSubMesh then returns early.
void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          PPtr<Kavri::Material> material, int layer, ShadowCastingMode castShadows,
                                          bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        // Registers for OnMeshDeleted, which nulls m_Mesh if the mesh goes first; the destructor's
        // RemoveFromList covers the opposite order.
        mesh->AddIntermediateUser(*this);
        if (subMeshIndex < 0 || size_t(subMeshIndex) >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

// The subset argument is ignored, since the renderer draws the one sub-mesh chosen at
// initialisation.
void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels) { RenderSubMesh(m_SubMeshIndex, channels); }

void MeshIntermediateRenderer::RenderSubMesh(int subMeshIndex, const ChannelAssigns& channels)
{
    if (m_Mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The overrides have to reach the device before the draw call that uses them.
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    DrawMeshSubMesh(device, channels, *m_Mesh, subMeshIndex, nullptr);
}

void MeshIntermediateRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderMultipleMeshes(data, channels);
}

void* MeshIntermediateRenderer::operator new(size_t size)
{
    return IntermediateRendererPool<MeshIntermediateRenderer>("MeshIntermediateRenderer").Allocate(size);
}

// The base destructor is virtual, so deleting through a base pointer still picks the operator of
// the object's real class and returns the block to the pool it came from.
void MeshIntermediateRenderer::operator delete(void* pointer)
{
    IntermediateRendererPool<MeshIntermediateRenderer>("MeshIntermediateRenderer").Deallocate(pointer);
}

// Hides the base Initialize rather than overriding it, taking the priority as an extra argument.
// Calling the base version directly would leave the priority at 0.
void MeshIntermediateRendererWithDistanceSortingOrder::Initialize(const Matrix4x4f& matrix, Mesh* mesh,
                                                                  uint16_t priority, const AABB& localBounds,
                                                                  PPtr<Kavri::Material> material, int layer,
                                                                  ShadowCastingMode castShadows, bool receiveShadows,
                                                                  int subMeshIndex)
{
    m_DistanceSortPriority = priority;
    MeshIntermediateRenderer::Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows,
                                         subMeshIndex);
}

// Has its own operators because the inherited ones would use the parent's pool, whose blocks are
// sized for the parent class.
void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size)
{
    return IntermediateRendererPool<MeshIntermediateRendererWithDistanceSortingOrder>(
               "MeshIntermediateRendererWithDistanceSortingOrder")
        .Allocate(size);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* pointer)
{
    IntermediateRendererPool<MeshIntermediateRendererWithDistanceSortingOrder>(
        "MeshIntermediateRendererWithDistanceSortingOrder")
        .Deallocate(pointer);
}

// --- SpriteIntermediateRenderer ---

SpriteIntermediateRenderer::~SpriteIntermediateRenderer() { SpriteIntermediateUser::RemoveFromList(); }

// Accepts a null sprite: the texture property is then set from a null texture, and Render draws
// nothing.
void SpriteIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds,
                                            PPtr<Kavri::Material> material, int layer, const ColorRGBA32& color)
{
    m_Sprite = sprite;
    if (sprite != nullptr)
        sprite->AddIntermediateUser(*this);
    m_Color = color.ToColorRGBAf();
    // Tests whether the reference resolves to a live material, so a reference to a missing one
    // also gets the default.
    if (static_cast<Kavri::Material*>(material) == nullptr)
        material = SpriteRenderer::GetDefaultMaterial();
    // The temporary block can go out of scope here because SetPropertyBlock copies it.
    MaterialPropertyBlock properties(kMemTempAlloc);
    SetSpriteTextureProperties(properties,
                               sprite != nullptr ? static_cast<Texture2D*>(sprite->GetRenderData().texture) : nullptr);
    SetPropertyBlock(properties);
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, kShadowCastingOff, false);
}

void SpriteIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    // The device check comes before GetGfxDevice, so nothing is drawn while no device exists.
    if (m_Sprite == nullptr || !IsGfxDevice())
        return;
    DrawSingleSprite(GetGfxDevice(), channels, m_Sprite->GetRenderData(), m_Color, m_CustomProperties);
}

void* SpriteIntermediateRenderer::operator new(size_t size)
{
    return IntermediateRendererPool<SpriteIntermediateRenderer>("SpriteIntermediateRenderer").Allocate(size);
}

void SpriteIntermediateRenderer::operator delete(void* pointer)
{
    IntermediateRendererPool<SpriteIntermediateRenderer>("SpriteIntermediateRenderer").Deallocate(pointer);
}

// --- Lists ---

void AddIntermediateRenderer(IntermediateRenderer& renderer, Camera* camera)
{
    IntermediateRenderers& list =
        camera != nullptr ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    list.Add(node, bounds);
}

// The returned pointer is for further set-up, such as a property block. The list owns the
// renderer, so callers must neither delete it nor keep it past the list's clearing.
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                      PPtr<Kavri::Material> material, int layer,
                                                      ShadowCastingMode castShadows, bool receiveShadows,
                                                      int subMeshIndex, Camera* camera)
{
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    AddIntermediateRenderer(*renderer, camera);
    return renderer;
}

MeshIntermediateRenderer* AddMeshIntermediateRendererUsingMeshBounds(const Matrix4x4f& matrix, Mesh* mesh,
                                                                     PPtr<Kavri::Material> material, int layer,
                                                                     ShadowCastingMode castShadows, bool receiveShadows,
                                                                     int subMeshIndex, Camera* camera)
{
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB::zero;
    return AddMeshIntermediateRenderer(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex,
                                       camera);
}

MeshIntermediateRendererWithDistanceSortingOrder* AddMeshIntermediateRendererWithDistanceSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority, const AABB& localBounds, PPtr<Kavri::Material> material,
    int layer, ShadowCastingMode castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    auto* renderer = new MeshIntermediateRendererWithDistanceSortingOrder();
    // The priority is set before the renderer is listed, so it is already in place when the list's
    // contents are sorted.
    renderer->Initialize(matrix, mesh, priority, localBounds, material, layer, castShadows, receiveShadows,
                         subMeshIndex);
    AddIntermediateRenderer(*renderer, camera);
    return renderer;
}
