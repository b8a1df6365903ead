/*
 * Draws a terrain's trees for one camera at a time. Render culls the partition, queues far trees
 * as billboards textured from an atlas of prototype images, and refreshes the shader properties of
 * the near mesh trees; CollectTreeSceneNodes then hands out those near trees' nodes, so it relies
 * on the Render before it. The atlas is drawn again when the viewer's pitch or yaw has changed
 * noticeably, and the billboards take their axes from that same rotation. m_InstanceToNode links a
 * database instance to its slot in the parallel node and bounds arrays, with -1 for an instance
 * without one. ReloadTrees replaces the partition at once but leaves the renderers to the next
 * Render, and m_NeedsRebuild keeps the other methods off the old ones until then.
 */
#include "Runtime/Terrain/TreeRenderer.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/PerlinNoise.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/RendererLightingSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBillboardMesh.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeLODRenderers.h"
#include "Runtime/Terrain/WindZone.h"

using Kavri::Material;

namespace
{
// Shared by the meshes, the texture, the camera object and the material created here.
constexpr int kTreeRendererHideFlags = 61;
// The imposter camera's clear flags: the whole atlas once, then nothing per strip.
constexpr uint32_t kImposterClearSolidColor = 2;
constexpr uint32_t kImposterClearNothing = 4;
constexpr float kDegreesToRadians = 0.01745329238474369f;

struct TreeShaderNames
{
    Tintral::FastPropertyName mainTex{"_MainTex"};
    Tintral::FastPropertyName bendTree{"_TerrainEngineBendTree"};
    Tintral::FastPropertyName instanceColor{"_TreeInstanceColor"};
    Tintral::FastPropertyName instanceScale{"_TreeInstanceScale"};
    Tintral::FastPropertyName squashNormal{"_SquashPlaneNormal"};
    Tintral::FastPropertyName squashAmount{"_SquashAmount"};
    Tintral::FastPropertyName wind{"_Wind"};
    Tintral::FastPropertyName cameraRight{"_TreeBillboardCameraRight"};
    Tintral::FastPropertyName cameraUp{"_TreeBillboardCameraUp"};
    Tintral::FastPropertyName cameraFront{"_TreeBillboardCameraFront"};
    Tintral::FastPropertyName cameraPos{"_TreeBillboardCameraPos"};
    Tintral::FastPropertyName distances{"_TreeBillboardDistances"};
    Tintral::FastPropertyName lightDirections[4] = {Tintral::FastPropertyName("_TerrainTreeLightDirections0"),
                                                    Tintral::FastPropertyName("_TerrainTreeLightDirections1"),
                                                    Tintral::FastPropertyName("_TerrainTreeLightDirections2"),
                                                    Tintral::FastPropertyName("_TerrainTreeLightDirections3")};
    Tintral::FastPropertyName lightColors[4] = {
        Tintral::FastPropertyName("_TerrainTreeLightColors0"), Tintral::FastPropertyName("_TerrainTreeLightColors1"),
        Tintral::FastPropertyName("_TerrainTreeLightColors2"), Tintral::FastPropertyName("_TerrainTreeLightColors3")};
};

// The names are built on the first call rather than during static initialisation, and then shared
// by every renderer.
const TreeShaderNames& TreeNames()
{
    static const TreeShaderNames s_Names;
    return s_Names;
}

// The caller owns the mesh and has to destroy it with DestroySingleObject, as the TreeRenderer
// destructor does for the loose billboards.
Mesh* NewTreeMesh(const char* name)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetHideFlags(kTreeRendererHideFlags);
    mesh->SetName(name);
    return mesh;
}

// When this is false the TreeRenderer constructor leaves m_Database unset, and the null checks on
// it turn the other entry points into no-ops.
bool HasUsablePrototype(const TreeDatabase& database)
{
    for (const TreeDatabase::Prototype& record : database.GetPrototypes())
        if (record.kind != kTreeKindNone)
            return true;
    return false;
}

// The shortest signed angle from a to b, in (-pi, pi].
float AngleBetween(float a, float b)
{
    // fmod leaves a value strictly between minus and plus one full turn, so a single correction is
    // enough. From 0.1 to 6.2 the difference 6.1 becomes about -0.183.
    float d = std::fmod(b - a, 6.2831853f);
    if (d > 3.14159265f)
        d -= 6.2831853f;
    else if (d <= -3.14159265f)
        d += 6.2831853f;
    return d;
}

// Without a time manager the time stays 0, which freezes the wind noise but still lets trees draw.
float TimeSinceLevelLoad()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
}
} // namespace

// The infinite angles mean that no atlas has been drawn yet, so the first UpdateImposters cannot
// take its early exit. Without render textures the constructor stops before making the areas, the
// texture or the camera.
ImposterRenderTexture::ImposterRenderTexture(const TreeDatabase& database)
    : m_Database(&database), m_Areas(kMemTerrain), m_AngleX(std::numeric_limits<float>::infinity()),
      m_AngleY(std::numeric_limits<float>::infinity()), m_CameraToWorld(Matrix4x4f::identity)
{
    if (!RenderTexture::IsEnabled())
        return;
    m_Supported = true;
    dynamic_array<float> aspects(kMemTempAlloc);
    // One ratio is added per prototype, in list order, even for unusable ones, because
    // RenderPrototype finds a strip by the prototype's index.
    for (const TreeDatabase::Prototype& record : database.GetPrototypes())
        aspects.push_back(record.treeAspectRatio);
    ImposterAtlasLayout layout = ComputeImposterAtlasLayout(aspects);
    m_Areas = layout.areas;
    m_Texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    m_Texture->Reset();
    m_Texture->SetHideFlags(kTreeRendererHideFlags);
    m_Texture->SetName("Tree Imposter Texture");
    m_Texture->SetWidth(layout.width);
    m_Texture->SetHeight(kImposterAtlasHeight);
    m_Texture->SetColorFormat(0);
    m_Texture->SetDepthFormat(1);
    m_Texture->SetMipMap(true);
    m_Texture->SetSRGBReadWrite(false);
    // This only finishes setting up the object; the device texture is created on demand in
    // RenderImposters.
    m_Texture->AwakeFromLoad(kDefaultAwakeFromLoad);

    // The camera sees no scene object and renders only when this object drives it.
    Kavri::GameObject& cameraObject =
        CreateGameObjectWithHideFlags("Imposter Camera", true, kTreeRendererHideFlags, "Transform", "Camera", nullptr);
    if (Camera* camera = cameraObject.QueryComponent<Camera>())
    {
        m_Camera = camera;
        camera->SetTargetTexture(m_Texture);
        camera->SetClearFlags(kImposterClearSolidColor);
        // Alpha 0 is what remains in the atlas wherever no tree is drawn.
        camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
        camera->SetOrthographic(true);
        camera->SetCullingMask(0);
        camera->SetEnabled(false);
    }
}

// Null when the camera was never made, so each caller has to check the result.
Camera* ImposterRenderTexture::GetCamera() const
{
    return m_Camera.IsNull() ? nullptr : static_cast<Camera*>(m_Camera);
}

// The camera goes first because it has the texture as its target. Its whole game object is
// destroyed, not just the component.
ImposterRenderTexture::~ImposterRenderTexture()
{
    if (Camera* camera = GetCamera())
        DestroyObjectHighLevel(&camera->GetGameObject());
    if (m_Texture != nullptr)
        DestroySingleObject(m_Texture);
}

// Redraws the atlas if the viewer has turned, and returns true when a redraw was attempted.
// Position and roll are not compared: the imposter view is orthographic, follows only pitch and
// yaw, and is placed anew for each prototype.
bool ImposterRenderTexture::UpdateImposters(const Camera& camera)
{
    if (!m_Supported)
        return false;
    const Transform* transform =
        camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    const Vector3f euler = QuaternionToEuler(transform != nullptr ? transform->GetRotation() : Quaternionf::identity());
    // A texture that is not created on the device has no content, so it forces a redraw even at
    // unchanged angles.
    const bool created = m_Texture != nullptr && m_Texture->IsCreated();
    // The limit is a tenth of a degree, measured from the angles of the last redraw and not from
    // the last frame. A slow turn of 0.04 degrees a frame therefore adds up and triggers on the
    // third frame, at 0.12.
    if (created && !std::isinf(m_AngleX) && !std::isinf(m_AngleY) &&
        std::fabs(AngleBetween(m_AngleX, euler.x)) < 0.001745329238474369f &&
        std::fabs(AngleBetween(m_AngleY, euler.y)) < 0.001745329238474369f)
        return false;
    m_AngleX = euler.x;
    m_AngleY = euler.y;
    // The imposter camera looks the way the viewer does, without roll.
    const Quaternionf rotation = EulerToQuaternion(Vector3f(euler.x, euler.y, 0));
    // Render reads the billboard axes from this matrix. It changes only together with the atlas,
    // so the quads keep facing the direction their images were taken from.
    m_CameraToWorld.SetTRS(Vector3f(0, 0, 0), rotation, Vector3f(1, 1, 1));
    if (Camera* imposterCamera = GetCamera())
        if (Transform* cameraTransform = imposterCamera->GetGameObject().QueryComponent<Transform>())
            cameraTransform->SetRotation(rotation);
    RenderImposters();
    return true;
}

// Clears the whole atlas once and draws each prototype into its strip. This happens in the middle
// of the viewing camera's render, so the device and manager state changed here is saved first and
// put back at the end.
void ImposterRenderTexture::RenderImposters()
{
    Camera* camera = GetCamera();
    if (camera == nullptr || m_Texture == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Drawing needs an open frame, and a call may arrive outside one.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // An atlas the device refused once (its error logged) is not asked for again every pass.
    if (!m_Texture->IsCreated() && (m_CreationFailed || !m_Texture->Create()))
    {
        m_CreationFailed = true;
        return;
    }

    // What the viewing camera's render expects to find again.
    RenderManager& manager = GetRenderManager();
    Camera* const previousCamera = manager.GetCurrentCamera();
    RenderTexture* const previousTarget = RenderTexture::GetActive();
    RectInt previousViewport;
    device.GetViewport(previousViewport);
    const Matrix4x4f previousView = device.GetViewMatrix();
    const Matrix4x4f previousProjection = device.GetProjectionMatrix();
    const Matrix4x4f previousWorld = device.GetWorldMatrix();

    // The camera still has the last strip's rectangle and clear flags from the previous redraw, so
    // both are reset before the full clear.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetClearFlags(kImposterClearSolidColor);
    manager.SetCurrentCamera(camera);
    RenderTexture::SetActive(m_Texture);
    device.SetViewport(RectInt(0, 0, int(m_Texture->GetWidth()), int(m_Texture->GetHeight())));
    device.Clear(kGfxClearAll, camera->GetBackgroundColor(), 1.0f, 0);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    // The areas were laid out when this object was constructed, while the prototype list is read
    // live, so the loop ends with the shorter of the two.
    for (size_t i = 0; i < m_Areas.size() && i < m_Database->GetPrototypes().size(); ++i)
        RenderPrototype(*camera, i);

    // The target comes back before the viewport, which is meant for that target and not for the
    // atlas.
    RenderTexture::SetActive(previousTarget);
    device.SetViewport(previousViewport);
    device.SetProjectionMatrix(previousProjection);
    device.SetViewMatrix(previousView);
    device.SetWorldMatrix(previousWorld);
    manager.SetCurrentCamera(previousCamera);
}

// Draws one prototype into its strip. A prototype without a mesh or imposter materials leaves its
// strip as cleared, with alpha 0.
void ImposterRenderTexture::RenderPrototype(Camera& camera, size_t index)
{
    const TreeDatabase::Prototype& record = m_Database->GetPrototypes()[index];
    Mesh* mesh = record.mesh.IsNull() ? nullptr : static_cast<Mesh*>(record.mesh);
    if (record.imposterMaterials.empty() || mesh == nullptr)
        return;
    // The prototype stands at the origin; the camera looks at its middle from the viewing
    // direction, far enough back to hold all of it.
    Transform* transform = camera.GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // The tree reaches from treeVisibleHeight - treeHeight up to treeVisibleHeight. With a visible
    // height of 9 and a height of 10 that is -1 to 9, and the middle is 4.
    const Vector3f middle(0, record.treeVisibleHeight - record.treeHeight * 0.5f, 0);
    const Vector3f back = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, -1));
    // With width 4 and height 10 the camera stands 28 away and the far plane below lies at 57, so
    // there is ample depth on both sides of the tree.
    transform->SetPosition(middle + back * (2 * (record.treeWidth + record.treeHeight)));

    const Rectf& area = m_Areas[index];
    const float width = float(m_Texture->GetWidth()), height = float(m_Texture->GetHeight());
    camera.SetClearFlags(kImposterClearNothing);
    camera.SetNormalizedViewportRect(area);
    // The orthographic size is half the view's height, and the aspect turns that into its width.
    // Width 4, height 10 and ratio 0.4 give a view 4 wide and 10 high; width 12, height 8 and
    // ratio 1.5 are limited to a 12 by 12 square, which still holds the whole tree.
    camera.SetAspect(std::min(record.treeAspectRatio, 1.0f));
    camera.SetOrthographicSize(std::max(record.treeWidth, record.treeHeight) * 0.5f);
    camera.SetNear(0.01f);
    camera.SetFar(4 * (record.treeWidth + record.treeHeight) + 1);
    GfxDevice& device = GetGfxDevice();
    // Rounding to the nearest pixel keeps a product such as 127.9999 from being cut down to 127,
    // which would shift the strip by a pixel.
    device.SetViewport(RectInt(int(std::lround(area.x * width)), int(std::lround(area.y * height)),
                               int(std::lround(area.width * width)), int(std::lround(area.height * height))));
    // Both matrices are derived from the camera, so they are read only after its position, aspect,
    // size and planes are set.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());

    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    // Material i draws submesh i. A missing material or shader skips that submesh only, and the
    // following ones keep their index.
    for (size_t i = 0; i < record.imposterMaterials.size(); ++i)
    {
        Material* material = record.imposterMaterials[i];
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        if (shader == nullptr)
            continue;
        const int subShader = shader->GetActiveSubShaderIndex();
        // Passes that ask the quality level for what it does not offer are left out.
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
            if (!CheckPassRequireOptions(pass, *material))
                continue;
            else if (const ChannelAssigns* channels = material->SetPass(pass, context, subShader))
            {
                device.SetWorldMatrix(Matrix4x4f::identity);
                DrawMeshSubMesh(device, *channels, *mesh, int(i), nullptr);
            }
    }
}

// The owner and the material array are held by pointer, so both have to outlive the renderer. The
// array belongs to the prototype's record, which must not move while renderers exist.
TreeMeshRenderer::TreeMeshRenderer(const TreeRenderer& owner, int instance, PPtr<Mesh> mesh,
                                   const dynamic_array<Material*>& materials, const Vector3f& foot,
                                   const AABB& localBounds)
    : m_Owner(&owner), m_Instance(instance), m_Mesh(mesh), m_Materials(&materials)
{
    // The matrix holds the foot's position only. The tree's scales reach the shader through
    // _TreeInstanceScale, which is why the transform counts as unscaled and localBounds must
    // arrive already scaled.
    m_TransformInfo.worldMatrix.SetTranslate(foot);
    m_TransformInfo.transformType = kScaleNone;
    SetLocalBounds(localBounds);
    // This points into the object itself, so a renderer has to stay at the address where it was
    // constructed; moving its bytes would leave the pointer behind.
    m_CustomProperties = &m_Properties;
    m_IsVisibleInScene = true;
}

void TreeMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The per-tree values filled in by RefreshNearTree have to be on the device before the draw
    // call uses them.
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    DrawMeshSubMesh(device, channels, *mesh, subsetIndex, nullptr);
}

// A negative layer in the owner is reported as layer 0.
int TreeMeshRenderer::GetLayer() const { return std::max(m_Owner->GetLayer(), 0); }

PPtr<Material> TreeMeshRenderer::GetMaterial(int index) const
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends
    // and yields a null material.
    return size_t(index) < m_Materials->size() ? PPtr<Material>((*m_Materials)[size_t(index)]) : PPtr<Material>();
}

Mesh* TreeMeshRenderer::GetMesh() const { return m_Mesh.IsNull() ? nullptr : static_cast<Mesh*>(m_Mesh); }

// Moves the box to the foot to get the world box. The extent can be kept because the matrix
// neither rotates nor scales, and the dirty flags are cleared because both boxes now agree.
void TreeMeshRenderer::SetLocalBounds(const AABB& localBounds)
{
    m_TransformInfo.localAABB = localBounds;
    m_TransformInfo.worldAABB =
        AABB(localBounds.GetCenter() + m_TransformInfo.worldMatrix.GetPosition(), localBounds.GetExtent());
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

// Casting and receiving are switched together; RefreshNearTree turns both off while a tree is
// cross-fading.
void TreeMeshRenderer::SetShadows(bool castAndReceive)
{
    m_CastShadows = castAndReceive ? kShadowCastingOn : kShadowCastingOff;
    m_ReceiveShadows = castAndReceive;
}

void TreeMeshRenderer::SetLightProbe(int mode, int index)
{
    m_LightProbeMode = mode;
    m_LastLightProbeTetIndex = index;
}

// The order of the steps matters. The imposter's areas go into the partition's placement,
// BuildPartition fills the m_Placement that the renderers take their feet from, and
// CreateRenderers calls into m_LODTrees.
TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition)
    : m_BillboardProperties(kMemTerrain), m_TerrainSize(0, 0, 0), m_Position(terrainPosition), m_NearTrees(kMemTerrain),
      m_InstanceToNode(kMemTerrain), m_MeshTreeNodes(kMemTerrain), m_MeshTreeBounds(kMemTerrain)
{
    if (!HasUsablePrototype(database))
        return;
    m_Database = &database;
    m_TerrainSize = database.GetHeightmapSize();
    m_Imposter = std::make_unique<ImposterRenderTexture>(database);
    Shader* shader = FindShaderByName("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
        // If this fallback is missing too, the material stays null and no billboards are queued,
        // while mesh trees still draw.
        shader = FindShaderByName("Diffuse");
    }
    if (shader != nullptr)
    {
        m_BillboardMaterial = Material::CreateMaterial(*shader, kTreeRendererHideFlags);
        if (m_BillboardMaterial->HasProperty(TreeNames().mainTex))
            m_BillboardMaterial->SetTexture(TreeNames().mainTex, m_Imposter->GetTexture());
    }
    BuildPartition();
    m_LODTrees = std::make_unique<TreeLODRenderers>(database, terrainPosition, m_RendererPool);
    CreateRenderers();
}

TreeRenderer::~TreeRenderer()
{
    // The renderers are destroyed explicitly, before the pool that holds their memory goes away
    // with the members.
    CleanupRenderers();
    m_RootNode.reset();
    if (m_LooseBillboardMesh != nullptr)
        DestroySingleObject(m_LooseBillboardMesh);
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
}

// Replaces the whole partition from the database's current instances. The root is null when there
// is no mesh tree, which Render and InjectTree check for.
void TreeRenderer::BuildPartition()
{
    // The last pass's leaves belong to the partition being replaced.
    m_Cull = TreeCullResult();
    // The near trees are instance indices that may no longer fit the database, so
    // CollectTreeSceneNodes gets none of them until the next Render.
    m_NearTrees.clear();
    m_Placement.position = m_Position;
    m_Placement.size = m_TerrainSize;
    m_Placement.areas = m_Imposter != nullptr ? &m_Imposter->GetAreas() : nullptr;
    // The leading colons select the free function; the member of the same name would hide it.
    m_RootNode = ::BuildPartition(*m_Database, m_Placement, kTreePartitionLeafSize);
}

// Expects empty node arrays, since each new renderer records the current array size as its index.
void TreeRenderer::CreateRenderers()
{
    if (m_Database == nullptr)
        return;
    const size_t count = m_Database->GetInstances().size();
    m_InstanceToNode.resize_uninitialized(count);
    // The resize leaves the entries unset, and CreateMeshTreeRenderer writes only those that get a
    // renderer. The rest must read -1.
    std::fill(m_InstanceToNode.begin(), m_InstanceToNode.end(), -1);
    for (size_t i = 0; i < count; ++i)
        CreateMeshTreeRenderer(int(i));
    m_LODTrees->Create();
}

void TreeRenderer::CleanupRenderers()
{
    m_InstanceToNode.clear();
    // The renderers were constructed in pool memory, so nothing else runs their destructors. The
    // pool may be released only after these and the level-of-detail renderers are gone.
    for (SceneNode& node : m_MeshTreeNodes)
        static_cast<TreeMeshRenderer*>(node.renderer)->~TreeMeshRenderer();
    m_MeshTreeNodes.clear();
    m_MeshTreeBounds.clear();
    // The level-of-detail trees' renderers share the blocks.
    if (m_LODTrees != nullptr)
        m_LODTrees->Cleanup();
    m_RendererPool.Release();
}

// Appends one node and its bounds at the same index. An instance with an unknown prototype,
// another kind or no mesh is skipped and keeps its -1.
void TreeRenderer::CreateMeshTreeRenderer(int instance)
{
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const std::vector<TreeDatabase::Prototype>& records = m_Database->GetPrototypes();
    if (size_t(tree.index) >= records.size())
        return;
    const TreeDatabase::Prototype& record = records[size_t(tree.index)];
    if (record.kind != kTreeKindMesh || record.mesh.IsNull() || static_cast<Mesh*>(record.mesh) == nullptr)
        return;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    const AABB localBounds(Scale(record.bounds.GetCenter(), scale), Scale(record.bounds.GetExtent(), scale));
    void* place = m_RendererPool.Allocate(sizeof(TreeMeshRenderer), alignof(TreeMeshRenderer));
    TreeMeshRenderer* renderer = new (place) TreeMeshRenderer(
        *this, instance, record.mesh, record.materials, TreeFoot(*m_Database, instance, m_Placement), localBounds);
    // Taken before the push, so the size is the slot the new node is about to get.
    m_InstanceToNode[size_t(instance)] = int(m_MeshTreeNodes.size());
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    // A tree scaled to zero keeps its node and is only disabled, so UpdateTreeRenderer can show it
    // again when its scale returns.
    node.disabled = tree.widthScale == 0 || tree.heightScale == 0;
    m_MeshTreeNodes.push_back(node);
    m_MeshTreeBounds.push_back(renderer->GetTransformInfoDoNotUpdate().worldAABB);
}

// Takes in the instance last added to the database, which must already be there when this is
// called.
void TreeRenderer::InjectTree()
{
    if (m_Database == nullptr || m_Database->GetTreeInstanceCount() == 0)
        return;
    // Every instance has an entry, including trees of other kinds, so that later indices stay
    // aligned.
    m_InstanceToNode.push_back(-1);
    if (!m_NeedsRebuild)
        m_LODTrees->InjectTree();
    const TreeInstance& tree = m_Database->GetInstances().back();
    const size_t kind = size_t(tree.index);
    // The partition holds mesh trees only, so other kinds end here.
    if (kind >= m_Database->GetPrototypes().size() || m_Database->GetPrototypes()[kind].kind != kTreeKindMesh)
        return;
    // A full leaf refuses the tree. The rebuild then reads every instance from the database and so
    // includes the new one.
    if (m_RootNode == nullptr || !InsertTree(*m_RootNode, m_Placement, kTreePartitionLeafSize))
        BuildPartition();
    // Renderers still to be rebuilt are made with the rest.
    if (!m_NeedsRebuild && m_InstanceToNode.size() == m_Database->GetInstances().size())
        CreateMeshTreeRenderer(int(m_InstanceToNode.size()) - 1);
}

// Takes up an instance's changed scales in its node, its renderer and the bounds array. The foot
// stays where it was when the renderer was created. With a rebuild pending nothing is done,
// because the rebuild reads the new scales anyway.
void TreeRenderer::UpdateTreeRenderer(int instance)
{
    const int index = GetNodeIndex(instance);
    if (index < 0 || m_NeedsRebuild)
        return;
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const TreeDatabase::Prototype& record = m_Database->GetPrototypes()[size_t(tree.index)];
    SceneNode& node = m_MeshTreeNodes[size_t(index)];
    node.disabled = tree.widthScale == 0 || tree.heightScale == 0;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    TreeMeshRenderer& renderer = *static_cast<TreeMeshRenderer*>(node.renderer);
    renderer.SetLocalBounds(AABB(Scale(record.bounds.GetCenter(), scale), Scale(record.bounds.GetExtent(), scale)));
    m_MeshTreeBounds[size_t(index)] = renderer.GetTransformInfoDoNotUpdate().worldAABB;
}

// Rebuilding the renderers is put off to the next Render, so several reloads in between cost only
// one such rebuild.
void TreeRenderer::ReloadTrees()
{
    if (m_Database == nullptr)
        return;
    BuildPartition();
    m_NeedsRebuild = true;
}

// Gives tree i the probe at offset + i. With offset 100 and count 50, tree 7 uses probe 107, while
// tree 60 lies outside the range and goes back to blending; a negative offset sends every tree
// back.
void TreeRenderer::SetLightProbeRange(int offset, int count)
{
    if (offset == m_ProbeOffset && count == m_ProbeCount)
        return;
    m_ProbeOffset = offset;
    m_ProbeCount = count;
    if (m_LODTrees != nullptr)
        m_LODTrees->SetLightProbeRange(offset, count);
    for (SceneNode& node : m_MeshTreeNodes)
    {
        TreeMeshRenderer& renderer = *static_cast<TreeMeshRenderer*>(node.renderer);
        // A renderer with probes switched off stays off whatever the range.
        if (renderer.GetLightProbeMode() == kLightProbeModeOff)
            continue;
        if (offset < 0 || renderer.GetInstance() >= count)
            renderer.SetLightProbe(kLightProbeModeBlend, -1);
        else
            renderer.SetLightProbe(kLightProbeModeSpecified, offset + renderer.GetInstance());
    }
}

// Appends nodes and bounds in step, so equal positions in the two arrays describe the same tree.
void TreeRenderer::CollectTreeSceneNodes(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds)
{
    for (int instance : m_NearTrees)
    {
        // No check for -1 is needed: Render admits only instances with a node to m_NearTrees.
        const size_t index = size_t(m_InstanceToNode[size_t(instance)]);
        nodes.push_back(m_MeshTreeNodes[index]);
        bounds.push_back(m_MeshTreeBounds[index]);
    }
    // Renderers waiting for their rebuild may describe trees that are gone.
    if (m_LODTrees != nullptr && !m_NeedsRebuild)
        m_LODTrees->CollectTreeSceneNodes(nodes, bounds);
}

// Prepares one camera's trees: finishes a pending rebuild, culls, frees the meshes of leaves no
// longer drawn, queues the billboards and updates the near trees for CollectTreeSceneNodes.
void TreeRenderer::Render(Camera& camera, const std::vector<TreeLight>& lights, float treeDistance,
                          float billboardDistance, float crossFadeLength, int layer)
{
    if (m_Database == nullptr)
        return;
    const bool rebuild = m_NeedsRebuild;
    if (rebuild)
    {
        CleanupRenderers();
        CreateRenderers();
        m_NeedsRebuild = false;
    }
    m_LODTrees->RefreshForPass(layer, !rebuild);
    m_Layer = layer;
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    if (m_RootNode == nullptr)
    {
        // With no partition the near list is emptied, or the previous camera's trees would be
        // collected again. The level-of-detail trees have been refreshed above and do not depend
        // on it.
        m_NearTrees.clear();
        return;
    }
    if (RenderTexture::IsEnabled() != m_Imposter->IsSupported())
    {
        // Support for render textures can change between passes. The new object brings its own
        // areas and texture, so the placement and the material, which refer to the old ones, are
        // both renewed.
        m_Imposter = std::make_unique<ImposterRenderTexture>(*m_Database);
        m_Placement.areas = &m_Imposter->GetAreas();
        if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(TreeNames().mainTex))
            m_BillboardMaterial->SetTexture(TreeNames().mainTex, m_Imposter->GetTexture());
        // The leaves' vertices point into the old strips.
        BuildPartition();
    }

    // Distances: mesh trees up to fadeEnd, billboards from there to the tree distance.
    const bool imposters = m_Imposter->IsSupported();
    const float treeLimit = imposters ? treeDistance : billboardDistance;
    const float billboardStart = std::min(treeLimit, billboardDistance);
    // The cross-fade cannot reach beyond the tree limit. Billboard distance 50, fade length 5 and
    // tree distance 2000 give a fade from 50 to 55; with tree distance 52 the fade shrinks to 2
    // and ends at 52. Without imposters both ends are 50 and nothing fades.
    const float crossFade =
        imposters ? std::clamp(crossFadeLength, 0.0f, std::max(treeLimit - billboardStart, 0.0f)) : 0.0f;
    const float fadeEnd = billboardStart + crossFade;

    const Vector3f cameraPosition = camera.GetPosition();
    const Transform* cameraTransform =
        camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    const Vector3f forward = cameraTransform != nullptr
                                 ? RotateVectorByQuat(cameraTransform->GetRotation(), Vector3f(0, 0, 1))
                                 : Vector3f(0, 0, 1);

    // Leaves drawn in the last pass are marked as unseen. The walk sets those it draws back to 1,
    // and whatever is still at -1 afterwards has its mesh freed.
    for (TreePartitionNode* leaf : m_Cull.visibleLeaves)
        if (leaf->m_MeshState != 0)
            leaf->m_MeshState = -1;
    // A copy, because the walk refills the original list while the old leaves are still needed for
    // the clean-up.
    const dynamic_array<TreePartitionNode*> previous = m_Cull.visibleLeaves;
    m_Cull.visibleLeaves.clear();
    m_Cull.nearTrees.clear();
    m_Cull.singleBillboards.clear();
    // The limits are passed squared to match cameraDistanceSq, which this walk writes and the sort
    // and fade below read.
    CullPartition(*m_RootNode, planes, cameraPosition, fadeEnd * fadeEnd, treeLimit * treeLimit, m_Placement, m_Cull);
    for (TreePartitionNode* leaf : previous)
        if (leaf->m_MeshState == -1)
        {
            DestroySingleObject(leaf->m_Mesh);
            leaf->m_Mesh = nullptr;
            leaf->m_MeshState = 0;
        }
    std::vector<TreeInstance>& instances = m_Database->GetInstances();
    // The farthest come first, so nearer billboards are drawn over them. Trees at equal distance
    // keep the order of the walk.
    std::stable_sort(m_Cull.singleBillboards.begin(), m_Cull.singleBillboards.end(), [&](int a, int b) {
        return instances[size_t(a)].cameraDistanceSq > instances[size_t(b)].cameraDistanceSq;
    });
    // One mesh holds so many billboards; the nearest are kept.
    if (m_Cull.singleBillboards.size() > kMaxBillboardsPerMesh)
        m_Cull.singleBillboards.erase(m_Cull.singleBillboards.begin(),
                                      m_Cull.singleBillboards.end() - kMaxBillboardsPerMesh);

    // Up to four directional lights reach the tree shaders.
    if (Tintral::PropertySheet* global = GetDefaultPassContext().properties)
    {
        const size_t used = std::min<size_t>(lights.size(), 4);
        for (size_t i = 0; i < 4; ++i)
            if (i < used)
            {
                const Vector3f& f = lights[i].forward;
                // The negated forward vector points towards the light, and the 0 marks it as a
                // direction.
                global->SetVector(TreeNames().lightDirections[i], Vector4f(-f.x, -f.y, -f.z, 0));
                const ColorRGBAf& c = lights[i].color;
                global->SetVector(TreeNames().lightColors[i], Vector4f(c.r, c.g, c.b, c.a));
            }
            else
                global->SetVector(TreeNames().lightColors[i], Vector4f(0, 0, 0, 0));
    }

    if (imposters)
    {
        // This comes before the reads below, since it may change the rotation that the tilt,
        // offset and axes are taken from.
        m_Imposter->UpdateImposters(camera);
        const BillboardTiltParams params = m_Imposter->GetBillboardParams();
        const Matrix4x4f& axes = m_Imposter->GetCameraToWorld();
        const Vector3f right = axes.GetAxis(0), up = axes.GetAxis(1), front = axes.GetAxis(2);
        m_BillboardProperties.Clear();
        m_BillboardProperties.AddPropertyVector(TreeNames().cameraRight, Vector4f(right.x, right.y, right.z, 0));
        // The fourth component carries the tilt here and the offset in the camera position, so the
        // shader needs no further properties.
        m_BillboardProperties.AddPropertyVector(TreeNames().cameraUp, Vector4f(up.x, up.y, up.z, params.tilt));
        m_BillboardProperties.AddPropertyVector(TreeNames().cameraFront, Vector4f(front.x, front.y, front.z, 0));
        m_BillboardProperties.AddPropertyVector(
            TreeNames().cameraPos, Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, params.offset));
        m_BillboardProperties.AddPropertyVector(TreeNames().distances, Vector4f(treeLimit * treeLimit, 0, 0, 0));
        // Computed last, so that the hash covers all the values added above.
        m_BillboardProperties.ComputeHash();
    }

    // The billboard vertices are already in world space, hence the identity matrix. A null mesh or
    // material queues nothing.
    const auto queueBillboards = [&](Mesh* mesh) {
        if (m_BillboardMaterial == nullptr || mesh == nullptr)
            return;
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRendererUsingMeshBounds(
            Matrix4x4f::identity, mesh, m_BillboardMaterial, layer, kShadowCastingOn, true, 0, &camera);
        if (renderer != nullptr)
            renderer->SetPropertyBlock(m_BillboardProperties);
    };
    // The leaves were collected from back to front and are queued in that order. The loose
    // billboards follow because they belong to nearer leaves.
    for (TreePartitionNode* leaf : m_Cull.visibleLeaves)
        queueBillboards(leaf->m_Mesh);
    if (imposters && !m_Cull.singleBillboards.empty())
    {
        // Made on first need and then refilled in every pass that has loose billboards, which is
        // why it is marked dynamic.
        if (m_LooseBillboardMesh == nullptr)
        {
            m_LooseBillboardMesh = NewTreeMesh("tree billboards");
            m_LooseBillboardMesh->MarkDynamic();
        }
        GenerateBillboardMesh(*m_LooseBillboardMesh, *m_Database, m_Cull.singleBillboards, m_Placement, true);
        queueBillboards(m_LooseBillboardMesh);
    }

    // The near trees with a renderer, within the cross-fade's end.
    m_NearTrees.clear();
    const float fadeEndSq = fadeEnd * fadeEnd;
    // Both tests matter: RefreshNearTree and CollectTreeSceneNodes index the node array without
    // checking, and a tree past the fade's end is left to the billboards.
    for (int instance : m_Cull.nearTrees)
        if (GetNodeIndex(instance) >= 0 && instances[size_t(instance)].cameraDistanceSq < fadeEndSq)
            m_NearTrees.push_back(instance);
    // Read once, so that all trees of the pass sway at the same moment.
    const float time = TimeSinceLevelLoad();
    for (int instance : m_NearTrees)
        RefreshNearTree(instance, crossFade, fadeEnd, forward, time, layer);
}

// Fills a near tree's property block and node for this camera. The instance must have a node.
void TreeRenderer::RefreshNearTree(int instance, float crossFade, float fadeEnd, const Vector3f& forward, float time,
                                   int layer)
{
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const TreeDatabase::Prototype& record = m_Database->GetPrototypes()[size_t(tree.index)];
    float fade = 1;
    // Without a cross-fade the division is skipped and the tree is fully shown.
    if (std::fabs(crossFade) > 1e-6f)
    {
        // The fade is 1 at the near end, 0 at fadeEnd and eases smoothly at both. With fadeEnd 55,
        // a fade length of 5 and a distance of 52, u is 0.6, fade is 0.648 and squash about 0.662.
        const float u = std::clamp((fadeEnd - std::sqrt(tree.cameraDistanceSq)) / crossFade, 0.0f, 1.0f);
        fade = 3 * u * u - 2 * u * u * u;
    }
    // The squash stops at 0.04, so even at fadeEnd the tree keeps a little thickness and does not
    // collapse to zero.
    const float squash = 0.04f * (1 - fade) + fade;
    const bool fullyVisible = fade >= 1;
    const Vector3f foot = TreeFoot(*m_Database, instance, m_Placement);
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    // The box is centred on the foot, not on the crown. ComputeBendMatrix uses that centre as the
    // tree's place in the wind.
    const AABB bendBounds(foot, Scale(record.bounds.GetExtent(), scale));
    Vector4f wind;
    // Scaling the bend by the fade lets the swaying die away as the tree approaches its motionless
    // billboard.
    const Matrix4x4f bend = ComputeBendMatrix(bendBounds, record.bendFactor * fade, time, wind);
    const auto channel = [](uint8_t lightmap, uint8_t color) {
        // Adding 1 lets a lightmap value of 255 leave the colour unchanged: 256 * 200 >> 8 is 200.
        // A value of 127 halves it to 100, or about 0.392.
        return float(((int(lightmap) + 1) * int(color)) >> 8) / 255.0f;
    };
    const Vector4f color(channel(tree.lightmapColor.r, tree.color.r), channel(tree.lightmapColor.g, tree.color.g),
                         channel(tree.lightmapColor.b, tree.color.b), channel(tree.lightmapColor.a, tree.color.a));
    const float tilt = m_Imposter->IsSupported() ? m_Imposter->GetBillboardParams().tilt : 1.0f;
    const float halfWidth = record.treeWidth * tree.widthScale * 0.5f * tilt;

    SceneNode& node = m_MeshTreeNodes[size_t(m_InstanceToNode[size_t(instance)])];
    TreeMeshRenderer& renderer = *static_cast<TreeMeshRenderer*>(node.renderer);
    MaterialPropertyBlock& block = renderer.GetProperties();
    // The block is reused in every pass, so the old values must go before new ones are added.
    block.Clear();
    block.AddPropertyMatrix(TreeNames().bendTree, bend);
    block.AddPropertyVector(TreeNames().instanceColor, color);
    block.AddPropertyVector(TreeNames().instanceScale, Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1));
    block.AddPropertyVector(TreeNames().squashNormal, Vector4f(forward.x, forward.y, forward.z, halfWidth));
    block.AddPropertyFloat(TreeNames().squashAmount, squash);
    block.AddPropertyVector(TreeNames().wind, wind);
    block.ComputeHash();
    // Trees within the cross-fade neither cast nor receive shadows.
    renderer.SetShadows(fullyVisible);
    // CollectTreeSceneNodes copies the node, so the layer has to be current before it runs.
    node.layer = layer;
}

// Returns a rotation made of a steady lean with the wind and a small noisy sway, and passes the
// wind on for the shader.
Matrix4x4f TreeRenderer::ComputeBendMatrix(const AABB& bounds, float bend, float time, Vector4f& wind)
{
    wind = ComputeTotalWindForce(bounds);
    float strength = std::sqrt(wind.z * wind.z + wind.x * wind.x);
    Vector3f axis;
    if (strength > 1e-5f)
        axis = Vector3f(wind.z / strength, 0, -wind.x / strength);
    else
    {
        axis = Vector3f(wind.z, 0, 1);
        // With zero strength the lean's angle and sine are 0, so q2 is the identity whatever the
        // axis; dividing by a tiny strength is avoided.
        strength = 0;
    }
    const Vector3f& c = bounds.GetCenter();
    // The offset and divisor map noise from -0.69 to 0.793 onto 0 to 1. Using the tree's position
    // keeps neighbours out of step, and the two speeds keep the two sways from moving together.
    const float s1 = (PerlinNoise2D(c.z * 0.22f - time * 4.3f, c.z * 9.005f) + 0.69f) / 1.483f;
    const float s2 = (PerlinNoise2D(c.x * 0.22f - time * 4.7f, c.x * 9.005f) + 0.69f) / 1.483f * 0.7f;
    const float o = bend * kDegreesToRadians * wind.w;
    const Quaternionf q1 = EulerToQuaternion(Vector3f(o * s2, 0, o * s1 * 0.5f));
    // This is half the lean, as a quaternion needs: bend 1 and strength 1 lean the tree by 7
    // degrees, so a is 3.5 degrees or about 0.061.
    const float a = bend * 7 * kDegreesToRadians * strength * 0.5f;
    const float sinA = std::sin(a);
    const Quaternionf q2(axis.x * sinA, axis.y * sinA, axis.z * sinA, std::cos(a));
    Matrix4x4f matrix;
    // The product applies the sway first and then the lean.
    QuaternionToMatrix4x4(q2 * q1, matrix);
    return matrix;
}
