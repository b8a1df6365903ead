#pragma once
// ParticleSystemRenderer (class 199): draws the particles of the ParticleSystem on its game
// object (and of the child systems below it that have no renderer of their own). It owns no
// particles: each draw reads the system's storage after the frame's particle jobs are finished,
// sorts it when asked (the system's own storage is reordered), gathers the colours, sizes and
// sheet frames and streams one of five kinds of geometry (ParticleGeometry.h) through the
// device's dynamic buffer. Its bounds are handed to it by the particle system after each update
// (the particle module's update-finished hook, filled by this class's set-up); it is visible only
// while a ParticleSystem sits on its game object.
//
// Stored form after the renderer's fields: "m_RenderMode", "m_MaxParticleSize",
// "m_CameraVelocityScale", "m_VelocityScale", "m_LengthScale", "m_SortingFudge",
// "m_NormalDirection", "m_SortMode", "m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3".
//
// The mesh cache: the usable meshes of the four references (one sub-mesh of triangles or a
// strip), packed to the front in reference order, each with its triangle-list indices; the
// renderer is in the users of each cached mesh once, so a mesh's deletion empties its slots.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/ObjectModel/UserList.h"
#include "Runtime/Renderers/ParticleGeometry.h"
#include "Runtime/Renderers/Renderer.h"

class Mesh;
class ParticleSystem;

class ParticleSystemRenderer : public Renderer
{
    REGISTER_CLASS(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(ParticleSystemRenderer)

public:
    static constexpr int kMeshSlotCount = 4;

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    // Registers the mesh-deletion handler and the particle module's update-finished hook.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // Billboard kinds batch: several renderers of one material pass share one chunk and draw.
    bool AllowsBatching() const override { return m_Settings.renderMode != Particles::kGeometryMesh; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    float GetSortingFudge() const override { return m_SortingFudge; }

    // Rebuilds the mesh cache from the four references.
    void RefreshMeshSlots();
    // The deleted mesh leaves every slot that holds it; the other slots stay.
    void OnMeshDeleted(const Mesh* mesh);
    Mesh* GetMeshSlot(int slot) const { return m_MeshSlots[slot]; }
    const dynamic_array<uint16_t>& GetMeshSlotIndices(int slot) const { return m_MeshSlotIndices[slot]; }

    // The particles' bounds in this renderer's local frame (position and rotation, no scale).
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    // Bounds of system (and its renderer-less child systems) in the local frame of the renderer
    // that draws it; root: the drawing renderer's own system.
    void CombineBounds(const ParticleSystem& system, MinMaxAABB& bounds, bool root) const;

    // Live particles of system and, below it, of every child system without a renderer.
    static size_t CountRenderedParticles(const ParticleSystem& system, bool root);

    // Draws the particles of system (and its renderer-less children); with out given, writes
    // their billboard vertices there and draws nothing.
    void RenderParticleSystem(ParticleSystem& system, const ChannelAssigns& channels,
                              Particles::ParticleBillboardVertex* out, size_t count);

    const Particles::ParticleGeometrySettings& GetGeometrySettings() const { return m_Settings; }
    Particles::ParticleGeometrySettings& GetGeometrySettings() { return m_Settings; }
    int32_t GetSortMode() const { return m_SortMode; }
    void SetSortMode(int32_t mode) { m_SortMode = mode; }
    void SetSortingFudge(float fudge) { m_SortingFudge = fudge; }
    PPtr<Mesh> GetMeshReference(int slot) const { return m_Meshes[slot]; }
    // Sets reference slot and rebuilds the cache (the scripting mesh setter: slot 0).
    void SetMeshReference(int slot, PPtr<Mesh> mesh);

protected:
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = m_LocalAABB; }
    // World bounds: the local bounds moved by the rendering transform's position and rotation.
    void UpdateTransformInfo() override;

private:
    void DrawParticleMeshes(const Particles::ParticleGeometryParams& params, const Matrix4x4f& local,
                            const Particles::ParticleArrays& particles, const Particles::ParticleRenderData& data,
                            const ChannelAssigns& channels);

    Particles::ParticleGeometrySettings m_Settings;
    int32_t m_SortMode = 0;
    float m_SortingFudge = 0.0f;
    Mesh* m_MeshSlots[kMeshSlotCount] = {};
    UserListNode m_MeshSlotNodes[kMeshSlotCount];
    dynamic_array<uint16_t> m_MeshSlotIndices[kMeshSlotCount];
    PPtr<Mesh> m_Meshes[kMeshSlotCount];
    AABB m_LocalAABB;
};
