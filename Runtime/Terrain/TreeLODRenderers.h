#pragma once
// TreeLODRenderers: the trees of a terrain whose prototype prefab carries a level-of-detail group,
// for one terrain and camera (owned by that camera's TreeRenderer). They are not drawn through the
// tree partition and billboards: every such tree gets one renderer per mesh renderer of its
// prefab's levels (placed with the tree's position, rotation about y and scale, times the
// renderer's own local placement) and, when the last level holds a billboard renderer, one
// billboard drawn through the billboard batch manager. Each tree has one record in this object's
// own LOD group manager (at the tree's foot, the group's size times the tree's scale); the
// renderers' scene nodes carry that record and their level mask, so the camera's culling keeps
// one level per tree as it does for scene LOD groups. The renderers are made in the owning tree
// renderer's blocks (TreeRendererPool) and kept with their scene nodes and world bounds from pass
// to pass; the camera's cull takes the nodes with the mesh trees' (CollectTreeSceneNodes).
//
// Trees whose prototype's Tree component names a wind asset get a wind record each. After the
// camera's cull (the culling pass's callback, RefreshVisibleTreeWind) each visible renderer of a
// tree asks its record, which asks the wind manager at most once per pass and fills the property
// blocks its mesh levels and billboard draw with: wind is worked out only for trees seen.
//
// Invariants: one prototype entry per database prototype, at the same index; the descriptions of
// one tree are contiguous and start at GetFirstNodeOf(tree); a tree of width or height scale 0
// keeps its descriptions, disabled. At most 65535 trees with levels of detail are drawn per
// terrain (a scene node's LOD record index is 16-bit); the rest keep no descriptions. The LOD group manager's ID stays
// taken while this object lives; every billboard asset it registered with the batch manager is released by Cleanup.
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/Culling/SceneNode.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/SpeedTreeWind.h"

class BaseRenderer;
struct IndexList;
struct RendererCullData;
class LODGroupManager;
class Mesh;
class SpeedTreeWindAsset;
class TreeDatabase;
class TreeRendererPool;
struct TreeInstance;
namespace Kavri
{
class Material;
}

enum TreeLODRendererKind
{
    kTreeLODMesh = 1,
    kTreeLODBillboard = 2
};

// One mesh renderer of a prototype's levels: its own placement inside the prefab and the levels
// that list it (bit k for level k).
struct TreeLODRendererEntry
{
    int32_t m_Renderer = 0; // instance ID of the MeshRenderer
    Matrix4x4f m_LocalMatrix;
    uint32_t m_LODMask = 0;
};

struct TreeLODPrototypeData
{
    std::vector<TreeLODRendererEntry> m_Renderers; // ascending m_Renderer
    PPtr<SpeedTreeWindAsset> m_WindAsset;
    SpeedTreeWindAsset* m_WindAssetObject = nullptr; // as resolved at the last refresh
    bool m_Valid = false;
    Vector3f m_Scale = Vector3f(1, 1, 1); // the LOD group's lossy world scale
};

struct TreeWindRecord
{
    enum
    {
        kUpdatedThisFrame = 1,
        kHasWind = 2
    };
    uint16_t m_Flags = 0;
    uint16_t m_PrototypeIndex = 0;
    AABB m_Bounds;
    SpeedTreeWindAsset* m_WindAsset = nullptr;
    TreeWindTimes m_Times;
    MaterialPropertyBlock m_MeshProperties = MaterialPropertyBlock(kMemTerrain);
    MaterialPropertyBlock m_BillboardProperties = MaterialPropertyBlock(kMemTerrain);
    bool m_HasMeshLayout = false;
    bool m_HasBillboardLayout = false;
};

// The description of one per-tree renderer, at the same index as its scene node.
struct TreeLODNode
{
    int kind = kTreeLODMesh;
    int instance = 0;
    int32_t renderer = 0; // the prefab's MeshRenderer (mesh kind); its materials, mesh and settings
    int billboardEntry = -1;
    Matrix4x4f worldMatrix;
    AABB localBounds;
    AABB worldBounds;
    int windIndex = -1;
    int lodIndex = 0;
    uint32_t lodMask = 0;
    bool zeroScale = false; // the tree's width or height scale is 0
    bool disabled = false;  // not culled: zero scale, or a billboard without material or mesh
};

// A billboard asset the trees draw, registered with the batch manager, with the material and
// mesh the manager had for it when last looked at.
struct TreeBillboardAssetEntry
{
    int32_t asset = 0;
    Kavri::Material* material = nullptr;
    Mesh* mesh = nullptr;
    std::vector<int> nodes;
};

class TreeLODRenderers
{
public:
    // The renderers are made in the pool, which is released (after Cleanup) by its owner.
    TreeLODRenderers(TreeDatabase& database, const Vector3f& terrainPosition, TreeRendererPool& pool);
    ~TreeLODRenderers();
    TreeLODRenderers(const TreeLODRenderers&) = delete;
    TreeLODRenderers& operator=(const TreeLODRenderers&) = delete;

    // Builds the prototype entries, the billboard entries and every tree's descriptions.
    void Create();
    // Gives everything back (renderers, LOD records, billboard assets, wind records); the pool's
    // blocks stay with their owner.
    void Cleanup();
    // After the database appended a tree.
    void InjectTree();
    // Once a pass: the global LOD bias and maximum level, the layer, the billboards' material
    // and mesh from the batch manager and, unless the renderers were just made, the prototypes'
    // wind assets.
    void RefreshForPass(int layer, bool refreshWindAssets);
    // Appends every renderer's scene node and world bounds; the wind records and renderers may
    // take their wind again in the cull that follows.
    void CollectTreeSceneNodes(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds);
    // The terrain's baked probe set (offset -1: none), applied to probe-using renderers.
    void SetLightProbeRange(int offset, int count);
    // The culling pass's callback (registered while any of these lives): the visible tree
    // renderers of the terrain list take their wind, each once a pass.
    static void RefreshVisibleTreeWind(const IndexList* lists, const RendererCullData* renderers);

    bool IsEmpty() const { return m_Nodes.empty(); }
    const dynamic_array<SceneNode>& GetLODTreeNodes() const { return m_LODTreeNodes; }
    const dynamic_array<AABB>& GetLODTreeBounds() const { return m_LODTreeBounds; }
    const std::vector<TreeLODPrototypeData>& GetPrototypes() const { return m_LODPrototypes; }
    const std::vector<TreeLODNode>& GetNodes() const { return m_Nodes; }
    const std::vector<TreeWindRecord>& GetWindRecords() const { return m_WindRecords; }
    const std::vector<TreeBillboardAssetEntry>& GetBillboardAssets() const { return m_BillboardAssets; }
    const LODGroupManager& GetLODData() const { return *m_LODData; }
    // -1 for a tree without descriptions (not of a level-of-detail prototype).
    int GetFirstNodeOf(int instance) const
    {
        return size_t(instance) < m_InstanceToNode.size() ? m_InstanceToNode[size_t(instance)] : -1;
    }

    // The placement of a tree: its foot, a turn of `rotation` radians about y, its scale.
    static Matrix4x4f TreeMatrix(const TreeInstance& tree, const Vector3f& terrainPosition,
                                 const Vector3f& terrainSize);
    // The wind block of a record for a mesh level or the billboard, asking the wind manager at
    // most once a frame per record; null without wind. active: the manager had wind for it.
    const MaterialPropertyBlock* GetWindProperties(int windIndex, bool billboard, bool& active, float& clock);

private:
    void BuildLODPrototypes();
    void CreateBillboardAssetEntries();
    void CreateLODTreeRenderers(int instance);
    void RefreshPrototypeWindAssets();
    void RefreshLODState(int layer);
    // Appends the description with its renderer's scene node and world bounds.
    void AddNode(TreeLODNode& node, BaseRenderer& renderer);
    void ApplyProbeRule(size_t node);

    TreeDatabase* m_Database;
    TreeRendererPool* m_Pool;
    Vector3f m_Position;
    Vector3f m_TerrainSize;
    int m_Layer = 0;
    std::unique_ptr<LODGroupManager> m_LODData;
    std::vector<TreeLODPrototypeData> m_LODPrototypes;
    std::vector<TreeWindRecord> m_WindRecords;
    std::vector<TreeLODNode> m_Nodes;
    dynamic_array<SceneNode> m_LODTreeNodes;
    dynamic_array<AABB> m_LODTreeBounds;
    int m_ProbeOffset = -1;
    int m_ProbeCount = 0;
    std::vector<TreeBillboardAssetEntry> m_BillboardAssets;
    std::vector<int> m_InstanceToNode;
};
