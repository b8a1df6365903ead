#include "Runtime/Terrain/TreeRenderer.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/PerlinNoise.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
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
constexpr int kTreeRendererHideFlags = 61;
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

const TreeShaderNames& TreeNames()
{
    static const TreeShaderNames s_Names;
    return s_Names;
}

Mesh* NewTreeMesh(const char* name)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetHideFlags(kTreeRendererHideFlags);
    mesh->SetName(name);
    return mesh;
}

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
    float d = std::fmod(b - a, 6.2831853f);
    if (d > 3.14159265f)
        d -= 6.2831853f;
    else if (d <= -3.14159265f)
        d += 6.2831853f;
    return d;
}

float TimeSinceLevelLoad()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
}
} // namespace

ImposterRenderTexture::ImposterRenderTexture(const TreeDatabase& database)
    : m_Areas(kMemTerrain), m_AngleX(std::numeric_limits<float>::infinity()),
      m_AngleY(std::numeric_limits<float>::infinity()), m_CameraToWorld(Matrix4x4f::identity)
{
    if (!RenderTexture::IsEnabled())
        return;
    m_Supported = true;
    dynamic_array<float> aspects(kMemTempAlloc);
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
    m_Texture->AwakeFromLoad(kDefaultAwakeFromLoad);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    if (m_Texture != nullptr)
        DestroySingleObject(m_Texture);
}

bool ImposterRenderTexture::UpdateImposters(const Camera& camera)
{
    if (!m_Supported)
        return false;
    const Transform* transform =
        camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    const Vector3f euler = QuaternionToEuler(transform != nullptr ? transform->GetRotation() : Quaternionf::identity());
    const bool created = m_Texture != nullptr && m_Texture->IsCreated();
    if (created && !std::isinf(m_AngleX) && !std::isinf(m_AngleY) &&
        std::fabs(AngleBetween(m_AngleX, euler.x)) < 0.001745329238474369f &&
        std::fabs(AngleBetween(m_AngleY, euler.y)) < 0.001745329238474369f)
        return false;
    m_AngleX = euler.x;
    m_AngleY = euler.y;
    // The imposter camera looks the way the viewer does, without roll.
    m_CameraToWorld.SetTRS(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(euler.x, euler.y, 0)), Vector3f(1, 1, 1));
    return true;
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition)
    : m_BillboardProperties(kMemTerrain), m_TerrainSize(0, 0, 0), m_Position(terrainPosition), m_NearTrees(kMemTerrain)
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
        shader = FindShaderByName("Diffuse");
    }
    if (shader != nullptr)
    {
        m_BillboardMaterial = Material::CreateMaterial(*shader, kTreeRendererHideFlags);
        if (m_BillboardMaterial->HasProperty(TreeNames().mainTex))
            m_BillboardMaterial->SetTexture(TreeNames().mainTex, m_Imposter->GetTexture());
    }
    BuildPartition();
    m_LODTrees = std::make_unique<TreeLODRenderers>(database, terrainPosition);
    m_LODTrees->Create();
}

TreeRenderer::~TreeRenderer()
{
    m_RootNode.reset();
    if (m_LooseBillboardMesh != nullptr)
        DestroySingleObject(m_LooseBillboardMesh);
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
}

void TreeRenderer::BuildPartition()
{
    // The last pass's leaves belong to the partition being replaced.
    m_Cull = TreeCullResult();
    m_NearTrees.clear();
    m_Placement.position = m_Position;
    m_Placement.size = m_TerrainSize;
    m_Placement.areas = m_Imposter != nullptr ? &m_Imposter->GetAreas() : nullptr;
    m_RootNode = ::BuildPartition(*m_Database, m_Placement, kTreePartitionLeafSize);
}

void TreeRenderer::InjectTree()
{
    if (m_Database == nullptr || m_Database->GetTreeInstanceCount() == 0)
        return;
    m_LODTrees->InjectTree();
    const TreeInstance& tree = m_Database->GetInstances().back();
    const size_t kind = size_t(tree.index);
    if (kind >= m_Database->GetPrototypes().size() || m_Database->GetPrototypes()[kind].kind != kTreeKindMesh)
        return;
    if (m_RootNode == nullptr || !InsertTree(*m_RootNode, m_Placement, kTreePartitionLeafSize))
        BuildPartition();
}

void TreeRenderer::ReloadTrees()
{
    if (m_Database == nullptr)
        return;
    BuildPartition();
    m_LODTrees->Create();
}

void TreeRenderer::Render(Camera& camera, const std::vector<TreeLight>& lights, float treeDistance,
                          float billboardDistance, float crossFadeLength, int layer)
{
    if (m_Database == nullptr)
        return;
    m_Layer = layer;
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    m_LODTrees->Render(camera, layer);
    if (m_RootNode == nullptr)
    {
        m_NearTrees.clear();
        return;
    }
    if (RenderTexture::IsEnabled() != m_Imposter->IsSupported())
    {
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
    const float crossFade =
        imposters ? std::clamp(crossFadeLength, 0.0f, std::max(treeLimit - billboardStart, 0.0f)) : 0.0f;
    const float fadeEnd = billboardStart + crossFade;

    const Vector3f cameraPosition = camera.GetPosition();
    const Transform* cameraTransform =
        camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    const Vector3f forward = cameraTransform != nullptr
                                 ? RotateVectorByQuat(cameraTransform->GetRotation(), Vector3f(0, 0, 1))
                                 : Vector3f(0, 0, 1);

    for (TreePartitionNode* leaf : m_Cull.visibleLeaves)
        if (leaf->m_MeshState != 0)
            leaf->m_MeshState = -1;
    const dynamic_array<TreePartitionNode*> previous = m_Cull.visibleLeaves;
    m_Cull.visibleLeaves.clear();
    m_Cull.nearTrees.clear();
    m_Cull.singleBillboards.clear();
    CullPartition(*m_RootNode, planes, cameraPosition, fadeEnd * fadeEnd, treeLimit * treeLimit, m_Placement, m_Cull);
    for (TreePartitionNode* leaf : previous)
        if (leaf->m_MeshState == -1)
        {
            DestroySingleObject(leaf->m_Mesh);
            leaf->m_Mesh = nullptr;
            leaf->m_MeshState = 0;
        }
    std::vector<TreeInstance>& instances = m_Database->GetInstances();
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
                global->SetVector(TreeNames().lightDirections[i], Vector4f(-f.x, -f.y, -f.z, 0));
                const ColorRGBAf& c = lights[i].color;
                global->SetVector(TreeNames().lightColors[i], Vector4f(c.r, c.g, c.b, c.a));
            }
            else
                global->SetVector(TreeNames().lightColors[i], Vector4f(0, 0, 0, 0));
    }

    if (imposters)
    {
        m_Imposter->UpdateImposters(camera);
        const BillboardTiltParams params = m_Imposter->GetBillboardParams();
        const Matrix4x4f& axes = m_Imposter->GetCameraToWorld();
        const Vector3f right = axes.GetAxis(0), up = axes.GetAxis(1), front = axes.GetAxis(2);
        m_BillboardProperties.Clear();
        m_BillboardProperties.AddPropertyVector(TreeNames().cameraRight, Vector4f(right.x, right.y, right.z, 0));
        m_BillboardProperties.AddPropertyVector(TreeNames().cameraUp, Vector4f(up.x, up.y, up.z, params.tilt));
        m_BillboardProperties.AddPropertyVector(TreeNames().cameraFront, Vector4f(front.x, front.y, front.z, 0));
        m_BillboardProperties.AddPropertyVector(
            TreeNames().cameraPos, Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, params.offset));
        m_BillboardProperties.AddPropertyVector(TreeNames().distances, Vector4f(treeLimit * treeLimit, 0, 0, 0));
        m_BillboardProperties.ComputeHash();
    }

    const auto queueBillboards = [&](Mesh* mesh) {
        if (m_BillboardMaterial == nullptr || mesh == nullptr)
            return;
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRendererUsingMeshBounds(
            Matrix4x4f::identity, mesh, m_BillboardMaterial, layer, kShadowCastingOn, true, 0, &camera);
        if (renderer != nullptr)
            renderer->SetPropertyBlock(m_BillboardProperties);
    };
    for (TreePartitionNode* leaf : m_Cull.visibleLeaves)
        queueBillboards(leaf->m_Mesh);
    if (imposters && !m_Cull.singleBillboards.empty())
    {
        if (m_LooseBillboardMesh == nullptr)
        {
            m_LooseBillboardMesh = NewTreeMesh("tree billboards");
            m_LooseBillboardMesh->MarkDynamic();
        }
        GenerateBillboardMesh(*m_LooseBillboardMesh, *m_Database, m_Cull.singleBillboards, m_Placement, true);
        queueBillboards(m_LooseBillboardMesh);
    }

    m_NearTrees.clear();
    const float fadeEndSq = fadeEnd * fadeEnd;
    for (int instance : m_Cull.nearTrees)
        if (instances[size_t(instance)].cameraDistanceSq < fadeEndSq)
            m_NearTrees.push_back(instance);
    const float time = TimeSinceLevelLoad();
    for (int instance : m_NearTrees)
        QueueNearTree(camera, instance, crossFade, fadeEnd, forward, time, layer);
}

void TreeRenderer::QueueNearTree(Camera& camera, int instance, float crossFade, float fadeEnd, const Vector3f& forward,
                                 float time, int layer)
{
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const TreeDatabase::Prototype& record = m_Database->GetPrototypes()[size_t(tree.index)];
    Mesh* mesh = record.mesh.IsNull() ? nullptr : static_cast<Mesh*>(record.mesh);
    if (mesh == nullptr)
        return;
    float fade = 1;
    if (std::fabs(crossFade) > 1e-6f)
    {
        const float u = std::clamp((fadeEnd - std::sqrt(tree.cameraDistanceSq)) / crossFade, 0.0f, 1.0f);
        fade = 3 * u * u - 2 * u * u * u;
    }
    const float squash = 0.04f * (1 - fade) + fade;
    const bool fullyVisible = fade >= 1;
    const Vector3f foot = TreeFoot(*m_Database, instance, m_Placement);
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    const AABB bendBounds(foot, Scale(record.bounds.GetExtent(), scale));
    Vector4f wind;
    const Matrix4x4f bend = ComputeBendMatrix(bendBounds, record.bendFactor * fade, time, wind);
    const auto channel = [](uint8_t lightmap, uint8_t color) {
        return float(((int(lightmap) + 1) * int(color)) >> 8) / 255.0f;
    };
    const Vector4f color(channel(tree.lightmapColor.r, tree.color.r), channel(tree.lightmapColor.g, tree.color.g),
                         channel(tree.lightmapColor.b, tree.color.b), channel(tree.lightmapColor.a, tree.color.a));
    const float tilt = m_Imposter->IsSupported() ? m_Imposter->GetBillboardParams().tilt : 1.0f;
    const float halfWidth = record.treeWidth * tree.widthScale * 0.5f * tilt;

    MaterialPropertyBlock block(kMemTempAlloc);
    block.AddPropertyMatrix(TreeNames().bendTree, bend);
    block.AddPropertyVector(TreeNames().instanceColor, color);
    block.AddPropertyVector(TreeNames().instanceScale, Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1));
    block.AddPropertyVector(TreeNames().squashNormal, Vector4f(forward.x, forward.y, forward.z, halfWidth));
    block.AddPropertyFloat(TreeNames().squashAmount, squash);
    block.AddPropertyVector(TreeNames().wind, wind);
    block.ComputeHash();

    Matrix4x4f placement;
    placement.SetTranslate(foot);
    const AABB localBounds(Scale(record.bounds.GetCenter(), scale), Scale(record.bounds.GetExtent(), scale));
    const ShadowCastingMode shadows = fullyVisible ? kShadowCastingOn : kShadowCastingOff;
    for (size_t i = 0; i < record.materials.size(); ++i)
    {
        if (record.materials[i] == nullptr)
            continue;
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
            placement, mesh, localBounds, record.materials[i], layer, shadows, fullyVisible, int(i), &camera);
        if (renderer != nullptr)
            renderer->SetPropertyBlock(block);
    }
}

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
        strength = 0;
    }
    const Vector3f& c = bounds.GetCenter();
    const float s1 = (PerlinNoise2D(c.z * 0.22f - time * 4.3f, c.z * 9.005f) + 0.69f) / 1.483f;
    const float s2 = (PerlinNoise2D(c.x * 0.22f - time * 4.7f, c.x * 9.005f) + 0.69f) / 1.483f * 0.7f;
    const float o = bend * kDegreesToRadians * wind.w;
    const Quaternionf q1 = EulerToQuaternion(Vector3f(o * s2, 0, o * s1 * 0.5f));
    const float a = bend * 7 * kDegreesToRadians * strength * 0.5f;
    const float sinA = std::sin(a);
    const Quaternionf q2(axis.x * sinA, axis.y * sinA, axis.z * sinA, std::cos(a));
    Matrix4x4f matrix;
    QuaternionToMatrix4x4(q2 * q1, matrix);
    return matrix;
}
