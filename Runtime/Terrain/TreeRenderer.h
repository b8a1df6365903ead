#pragma once
// TreeRenderer: draws the mesh trees of one terrain for one camera. Each pass walks the terrain's
// tree partition (TreePartition.h): leaves wholly beyond the billboard distance are drawn as
// their billboard meshes, single far trees of nearer leaves go into one billboard mesh sorted far
// to near, and trees nearer than the billboard distance plus the cross-fade are drawn as their
// prefab's mesh with the prototype's material copies, bent by the wind zones and squashed flat
// toward the camera while they fade into billboards. Billboards are queued with the camera as
// one-frame renderers (the billboard meshes of leaves stay from frame to frame while the leaves
// stay in view); each mesh tree has a renderer of its own (TreeMeshRenderer), kept with its scene
// node from pass to pass in blocks the tree renderer owns, whose values the pass refreshes for the
// near trees and whose nodes the camera's cull takes (CollectTreeSceneNodes). The trees with
// levels of detail (TreeLODRenderers.h) keep their renderers in the same blocks.
//
// Invariants: nothing is drawn without a database that has at least one usable prototype; a
// renderer built from a database is dropped (by its terrain) when the database's prototypes
// change; the billboard material and the imposter texture belong to the renderer; a tree whose
// mesh does not resolve has no renderer (its node index is -1) and is never drawn as a mesh.
#include <memory>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Rendering/Culling/SceneNode.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/TreeImposterLayout.h"
#include "Runtime/Terrain/TreePartition.h"
#include "Runtime/Terrain/TreeRendererPool.h"

class Camera;
class Mesh;
class RenderTexture;
class TreeDatabase;
class TreeLODRenderers;
class AABB;
namespace Kavri
{
class GameObject;
class Material;
}

// A directional light as the tree shaders see it.
struct TreeLight
{
    Vector3f forward;
    ColorRGBAf color; // colour times intensity
};

// The imposter texture of a tree renderer: one strip per prototype (TreeImposterLayout.h) in a
// render texture, drawn by a hidden orthographic camera that looks at each prototype (standing
// at the origin) the way the viewing camera looks, and the viewing angles its content was last
// made for. Without render textures it holds no camera and no texture and draws nothing.
class ImposterRenderTexture
{
public:
    explicit ImposterRenderTexture(const TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetTexture() const { return m_Texture; }
    const dynamic_array<Rectf>& GetAreas() const { return m_Areas; }
    // Takes the viewing camera's pitch and yaw when either moved by 0.1 degrees or more, or the
    // texture was lost, and then draws every prototype's strip again; true when it did.
    bool UpdateImposters(const Camera& camera);
    BillboardTiltParams GetBillboardParams() const { return ComputeBillboardTiltParams(m_AngleX); }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    // Null without render textures, or when something else destroyed it.
    Camera* GetCamera() const;

private:
    // Draws every strip on the device into the atlas, putting back the device's target,
    // viewport and matrices and the render manager's current camera.
    void RenderImposters();
    void RenderPrototype(Camera& camera, size_t record);

    const TreeDatabase* m_Database;
    dynamic_array<Rectf> m_Areas;
    PPtr<Camera> m_Camera;              // owned with its game object, "Imposter Camera"
    RenderTexture* m_Texture = nullptr; // owned
    bool m_Supported = false;
    bool m_CreationFailed = false;
    float m_AngleX;
    float m_AngleY;
    Matrix4x4f m_CameraToWorld;
};

class TreeRenderer;

// The renderer of one mesh tree: the prototype's mesh at the tree's foot, one material slot per
// material copy of the prototype (slot i draws sub-mesh i), its own property block refreshed by
// the tree renderer's pass. It lives in its tree renderer's blocks and is no component; as an
// intermediate renderer it sits in no camera's list, only in its tree renderer's nodes.
class TreeMeshRenderer : public IntermediateRenderer
{
public:
    TreeMeshRenderer(const TreeRenderer& owner, int instance, PPtr<Mesh> mesh,
                     const dynamic_array<Kavri::Material*>& materials, const Vector3f& foot, const AABB& localBounds);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return int(m_Materials->size()); }
    PPtr<Kavri::Material> GetMaterial(int index) const override;
    Mesh* GetMesh() const override;

    int GetInstance() const { return m_Instance; }
    MaterialPropertyBlock& GetProperties() { return m_Properties; }
    // New local bounds at the same foot (the world bounds follow).
    void SetLocalBounds(const AABB& localBounds);
    void SetShadows(bool castAndReceive);
    void SetLightProbe(int mode, int index);

protected:
    void UpdateTransformInfo() override {}

private:
    const TreeRenderer* m_Owner;
    int m_Instance;
    PPtr<Mesh> m_Mesh;
    const dynamic_array<Kavri::Material*>* m_Materials; // the prototype record's copies
};

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // The pass for one camera with the terrain's distances and layer; lights past the fourth
    // are not seen by the tree shaders.
    void Render(Camera& camera, const std::vector<TreeLight>& lights, float treeDistance, float billboardDistance,
                float crossFadeLength, int layer);
    // After the database appended a tree.
    void InjectTree();
    // After one tree's scales changed (position and kind stay).
    void UpdateTreeRenderer(int instance);
    // After trees were removed or replaced wholesale: the per-tree renderers are made again at
    // the next pass.
    void ReloadTrees();
    // The terrain's baked probe set (offset -1: none): probe-using tree renderers take the probe
    // of their tree, or blend probes beyond the set.
    void SetLightProbeRange(int offset, int count);
    // Appends the nodes and world bounds of the trees the last pass drew as meshes, in its order,
    // then those of every renderer of the trees with levels of detail (their levels are chosen
    // by the cull); those trees' wind may be taken again in the cull that follows.
    void CollectTreeSceneNodes(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds);

    bool HasDatabase() const { return m_Database != nullptr; }
    const dynamic_array<int>& GetNearTrees() const { return m_NearTrees; }
    const dynamic_array<int>& GetSingleBillboards() const { return m_Cull.singleBillboards; }
    const dynamic_array<TreePartitionNode*>& GetVisibleLeaves() const { return m_Cull.visibleLeaves; }
    const TreePartitionNode* GetPartition() const { return m_RootNode.get(); }
    Kavri::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const MaterialPropertyBlock& GetBillboardProperties() const { return m_BillboardProperties; }
    const ImposterRenderTexture* GetImposter() const { return m_Imposter.get(); }
    Mesh* GetLooseBillboardMesh() const { return m_LooseBillboardMesh; }
    int GetLayer() const { return m_Layer; }
    // The index of the instance's scene node, -1 when it has no renderer.
    int GetNodeIndex(int instance) const
    {
        return size_t(instance) < m_InstanceToNode.size() ? m_InstanceToNode[size_t(instance)] : -1;
    }
    const dynamic_array<SceneNode>& GetMeshTreeNodes() const { return m_MeshTreeNodes; }
    const dynamic_array<AABB>& GetMeshTreeBounds() const { return m_MeshTreeBounds; }
    const TreeRendererPool& GetRendererPool() const { return m_RendererPool; }
    // The trees of level-of-detail prototypes (TreeLODRenderers.h); null without a database.
    const TreeLODRenderers* GetLODTrees() const { return m_LODTrees.get(); }

    // The rotation that bends a tree at the bounds by the wind zones' force at time t, and that
    // force; bend 0 leaves the tree upright.
    static Matrix4x4f ComputeBendMatrix(const AABB& bounds, float bend, float time, Vector4f& wind);

private:
    void BuildPartition();
    void CreateRenderers();
    void CleanupRenderers();
    // The instance's renderer and node, when its prototype is a mesh tree whose mesh resolves.
    void CreateMeshTreeRenderer(int instance);
    void RefreshNearTree(int instance, float crossFade, float fadeEnd, const Vector3f& forward, float time, int layer);

    TreeDatabase* m_Database = nullptr;
    Kavri::Material* m_BillboardMaterial = nullptr; // owned
    MaterialPropertyBlock m_BillboardProperties;
    Vector3f m_TerrainSize;
    Vector3f m_Position;
    int m_Layer = -1;
    std::unique_ptr<TreePartitionNode> m_RootNode;
    Mesh* m_LooseBillboardMesh = nullptr; // owned
    dynamic_array<int> m_NearTrees;
    TreeCullResult m_Cull;
    std::unique_ptr<ImposterRenderTexture> m_Imposter;
    TreeRendererPool m_RendererPool;
    bool m_NeedsRebuild = false;
    dynamic_array<int> m_InstanceToNode;
    dynamic_array<SceneNode> m_MeshTreeNodes;
    dynamic_array<AABB> m_MeshTreeBounds;
    int m_ProbeOffset = -1;
    int m_ProbeCount = 0;
    TreePlacement m_Placement;
    std::unique_ptr<TreeLODRenderers> m_LODTrees;
};
