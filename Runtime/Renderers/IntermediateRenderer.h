#pragma once
// Intermediate renderers: one-frame renderers made by immediate draw requests (a script's mesh
// drawing, terrain details, text), which are no components. Each is initialised once (its
// placement is fixed then and counts as visible), added to one camera's list or to the renderer
// scene's list, culled and drawn like a scene renderer, and destroyed when its list is cleared.
// The mesh kind is linked into its mesh's intermediate users, so deleting the mesh makes it draw
// nothing. Blocks come from one pool per class, so creating many renderers a frame allocates
// nothing after warm-up.
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

class Camera;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Material, layer (0..31; any other value gives 0), shadow settings, the fixed world matrix
    // (its transform type from its scale) and bounds; the renderer is visible from the start.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Kavri::Material> material, int layer,
                    ShadowCastingMode castShadows, bool receiveShadows);
    // Copies the block into the renderer's own and points the per-object overrides at it.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    const AABB& GetCachedWorldAABB() const { return m_TransformInfo.worldAABB; }

    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Kavri::Material> GetMaterial(int) const override { return m_Material; }
    virtual Mesh* GetMesh() const { return nullptr; }

protected:
    // The placement is set once by Initialize.
    void UpdateTransformInfo() override {}

    PPtr<Kavri::Material> m_Material;
    MaterialPropertyBlock m_Properties;
    int m_Layer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer, public MeshIntermediateUser
{
public:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override;

    // A sub-mesh outside the mesh's sub-meshes becomes 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Kavri::Material> material,
                    int layer, ShadowCastingMode castShadows, bool receiveShadows, int subMeshIndex);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // Draws the sub-mesh with the per-object overrides; nothing without a mesh.
    void RenderSubMesh(int subMeshIndex, const ChannelAssigns& channels);
    bool AllowsBatching() const override { return m_Mesh != nullptr; }
    // The mesh renderers' batching (MeshBatching.h).
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    Mesh* GetMesh() const override { return m_Mesh; }
    void OnMeshDeleted() override { m_Mesh = nullptr; }

    static void* operator new(size_t size);
    static void operator delete(void* pointer);

protected:
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority, const AABB& localBounds,
                    PPtr<Kavri::Material> material, int layer, ShadowCastingMode castShadows, bool receiveShadows,
                    int subMeshIndex);
    uint16_t GetDistanceSortPriority() const override { return m_DistanceSortPriority; }
    void SetDistanceSortPriority(uint16_t priority) { m_DistanceSortPriority = priority; }

    static void* operator new(size_t size);
    static void operator delete(void* pointer);

private:
    uint16_t m_DistanceSortPriority = 0;
};

// One sprite drawn like a sprite renderer's (through the device's dynamic buffer, tinted by its
// colour), with the sprite's texture bound as "_MainTex" in its own property block. Casts and
// receives no shadows. Linked into the sprite's intermediate users, so deleting the sprite makes
// it draw nothing.
class SpriteIntermediateRenderer : public IntermediateRenderer, public SpriteIntermediateUser
{
public:
    SpriteIntermediateRenderer() = default;
    ~SpriteIntermediateRenderer() override;

    // A material that does not resolve is replaced by the sprite renderers' default material;
    // the colour's bytes become 0..1.
    void Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds, PPtr<Kavri::Material> material,
                    int layer, const ColorRGBA32& color);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    Sprite* GetSprite() const { return m_Sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void OnSpriteDeleted() override { m_Sprite = nullptr; }

    static void* operator new(size_t size);
    static void operator delete(void* pointer);

private:
    Sprite* m_Sprite = nullptr;
    ColorRGBAf m_Color;
};

// Adds the renderer to the camera's list, or to the renderer scene's list without a camera; the
// list owns it from then on.
void AddIntermediateRenderer(IntermediateRenderer& renderer, Camera* camera);
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                      PPtr<Kavri::Material> material, int layer,
                                                      ShadowCastingMode castShadows, bool receiveShadows,
                                                      int subMeshIndex, Camera* camera);
// The mesh's own bounds (a zero box without a mesh).
MeshIntermediateRenderer* AddMeshIntermediateRendererUsingMeshBounds(const Matrix4x4f& matrix, Mesh* mesh,
                                                                     PPtr<Kavri::Material> material, int layer,
                                                                     ShadowCastingMode castShadows, bool receiveShadows,
                                                                     int subMeshIndex, Camera* camera);
MeshIntermediateRendererWithDistanceSortingOrder* AddMeshIntermediateRendererWithDistanceSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority, const AABB& localBounds, PPtr<Kavri::Material> material,
    int layer, ShadowCastingMode castShadows, bool receiveShadows, int subMeshIndex, Camera* camera);
