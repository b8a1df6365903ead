#pragma once
// TreeRenderer: draws the mesh trees of one terrain for one camera. Each pass walks the terrain's
// tree partition (TreePartition.h): leaves wholly beyond the billboard distance are drawn as
// their billboard meshes, single far trees of nearer leaves go into one billboard mesh sorted far
// to near, and trees nearer than the billboard distance plus the cross-fade are drawn as their
// prefab's mesh with the prototype's material copies, bent by the wind zones and squashed flat
// toward the camera while they fade into billboards. Everything it draws is queued with the
// camera as one-frame renderers; the billboard meshes of leaves stay from frame to frame while the
// leaves stay in view.
//
// Invariants: nothing is drawn without a database that has at least one usable prototype; a
// renderer built from a database is dropped (by its terrain) when the database's prototypes
// change; the billboard material and the imposter texture belong to the renderer.
#include <memory>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/TreeImposterLayout.h"
#include "Runtime/Terrain/TreePartition.h"

class Camera;
class Mesh;
class RenderTexture;
class TreeDatabase;
class TreeLODRenderers;
class AABB;
namespace Kavri
{
class Material;
}

// A directional light as the tree shaders see it.
struct TreeLight
{
    Vector3f forward;
    ColorRGBAf color; // colour times intensity
};

// The imposter texture of a tree renderer: one strip per prototype (TreeImposterLayout.h) in a
// render texture, and the viewing angles its content was last made for.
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
    // texture was lost; true when it did (the strips are to be drawn again).
    bool UpdateImposters(const Camera& camera);
    BillboardTiltParams GetBillboardParams() const { return ComputeBillboardTiltParams(m_AngleX); }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }

private:
    dynamic_array<Rectf> m_Areas;
    RenderTexture* m_Texture = nullptr; // owned
    bool m_Supported = false;
    float m_AngleX;
    float m_AngleY;
    Matrix4x4f m_CameraToWorld;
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
    // After trees were removed or replaced wholesale.
    void ReloadTrees();

    bool HasDatabase() const { return m_Database != nullptr; }
    const dynamic_array<int>& GetNearTrees() const { return m_NearTrees; }
    const dynamic_array<int>& GetSingleBillboards() const { return m_Cull.singleBillboards; }
    const dynamic_array<TreePartitionNode*>& GetVisibleLeaves() const { return m_Cull.visibleLeaves; }
    const TreePartitionNode* GetPartition() const { return m_RootNode.get(); }
    Kavri::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const MaterialPropertyBlock& GetBillboardProperties() const { return m_BillboardProperties; }
    const ImposterRenderTexture* GetImposter() const { return m_Imposter.get(); }
    Mesh* GetLooseBillboardMesh() const { return m_LooseBillboardMesh; }
    // The trees of level-of-detail prototypes (TreeLODRenderers.h); null without a database.
    const TreeLODRenderers* GetLODTrees() const { return m_LODTrees.get(); }

    // The rotation that bends a tree at the bounds by the wind zones' force at time t, and that
    // force; bend 0 leaves the tree upright.
    static Matrix4x4f ComputeBendMatrix(const AABB& bounds, float bend, float time, Vector4f& wind);

private:
    void BuildPartition();
    void QueueNearTree(Camera& camera, int instance, float crossFade, float fadeEnd, const Vector3f& forward,
                       float time, int layer);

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
    TreePlacement m_Placement;
    std::unique_ptr<TreeLODRenderers> m_LODTrees;
};
