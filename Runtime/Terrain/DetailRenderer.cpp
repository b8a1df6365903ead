/*
 * Draws one terrain's detail meshes for a camera, building them patch by patch on demand. The
 * constructor makes one material per render mode; Render then resolves the terrain asset, picks
 * the patches around the camera, gets their meshes through FindOrBuild, culls them and queues the
 * visible ones. Each cache entry carries the number of the pass that last used it, and the collect
 * step drops entries whose number is old. The reload methods only remove entries, so the next
 * Render that visits those patches builds them again. Cache nodes come from a shared pool that is
 * created lazily and freed at the run-time clean-up.
 */
#include "Runtime/Terrain/DetailRenderer.h"
#include <algorithm>
#include <cmath>
#include <new>
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainLightmaps.h"

using Kavri::Material;

// The constructor indexes this table by render mode, so its order must follow the mode constants;
// a swapped pair would draw one mode's meshes with the other's shader.
const char* const kDetailShaderNames[kDetailRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass"};

namespace
{
// Shared by the patch meshes and the materials, the two kinds of object this renderer creates and
// destroys itself.
constexpr int kDetailObjectHideFlags = 61;

struct DetailPropertyNames
{
    Tintral::FastPropertyName mainTex{"_MainTex"}, cutoff{"_Cutoff"}, maxDistanceSqr{"_maxDistanceSqr"},
        cameraPosition{"_CameraPosition"}, waveAndDistance{"_WaveAndDistance"}, wavingTint{"_WavingTint"},
        cameraRight{"_CameraRight"}, cameraUp{"_CameraUp"};
};

// The names are built on the first call and then reused, so they don't depend on the order in
// which static objects of different source files are initialised.
const DetailPropertyNames& DetailNames()
{
    static const DetailPropertyNames s_Names;
    return s_Names;
}

// Returns zero for a vector too short to divide by its length. Render needs this when the camera
// looks straight up or down: its flattened up vector is then about zero, and a plain division
// would put NaN into the billboard axes.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

// Turns built geometry into a mesh that the caller owns. The attribute arrays must hold one
// element per position, because the position count is passed for every channel.
Mesh* MakePatchMesh(const DetailPatchGeometry& geometry, int renderMode)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject));
    mesh->Reset();
    mesh->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kDetailObjectHideFlags);
    mesh->SetName("Detail Patch");
    const size_t count = geometry.positions.size();
    mesh->Clear(false);
    // Every channel laid out at once: each setter below then fills its channel in place instead
    // of laying the whole vertex buffer out again.
    uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                        (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    // Only billboard grass carries tangents. The same test guards SetTangents below, and the two
    // must agree so that the channel exists when it is filled.
    if (renderMode == kDetailBillboardGrass)
        channels |= 1u << kShaderChannelTangent;
    mesh->ResizeVertices(uint32_t(count), channels);
    mesh->SetVertices(geometry.positions.data(), count);
    mesh->SetNormals(geometry.normals.data(), count);
    mesh->SetColors(geometry.colors.data(), count);
    mesh->SetUv(0, geometry.uvs.data(), count);
    mesh->SetUv(1, geometry.terrainUVs.data(), count);
    if (renderMode == kDetailBillboardGrass)
        mesh->SetTangents(geometry.tangents.data(), count);
    mesh->SetIndicesComplex(geometry.indices.data(), geometry.indices.size(), 0, kPrimitiveTriangles,
                            kMeshIndices16Bit | kMeshIndicesKeepBounds);
    // The index call was told to keep the bounds, so they are set here, for sub-mesh 0 and for the
    // whole mesh. They depend on the render mode as well as the geometry, and Render culls with
    // them.
    const AABB bounds = DetailPatchBounds(geometry, renderMode);
    mesh->SetBounds(0, bounds);
    mesh->SetBounds(bounds);
    return mesh;
}

// Accepts an entry without a mesh. Clearing the pointer leaves the entry usable, but callers still
// have to erase it if the patch is to be built again.
void DestroyPatchMesh(DetailRenderer::PatchEntry& entry)
{
    if (entry.mesh != nullptr)
        DestroySingleObject(entry.mesh);
    entry.mesh = nullptr;
}
MemoryPool* gDetailCacheNodePool = nullptr;

// Resetting the pointer matters as much as the delete: DeallocateDetailCacheNode tests it to
// recognise nodes that went with the pool, and a later allocation would make a new pool.
void DestroyDetailCacheNodePool()
{
    KAVRI_DELETE(gDetailCacheNodePool, kMemPoolAlloc);
    gDetailCacheNodePool = nullptr;
}
// No start-up function is given, since the first node allocation creates the pool.
RegisterRuntimeInitializeAndCleanup sDetailCacheNodePoolCallbacks(nullptr, &DestroyDetailCacheNodePool, 0);
} // namespace

// Only the first call's nodeSize counts, as it fixes the block size. Later calls get the same pool
// whatever they ask for, which is why AllocateDetailCacheNode compares sizes itself.
MemoryPool& GetDetailCacheNodePool(size_t nodeSize)
{
    if (gDetailCacheNodePool == nullptr)
        gDetailCacheNodePool =
            KAVRI_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", int(nodeSize), 32768, kMemPoolAlloc);
    return *gDetailCacheNodePool;
}

bool HasDetailCacheNodePool() { return gDetailCacheNodePool != nullptr; }

void* AllocateDetailCacheNode(size_t size)
{
    MemoryPool& pool = GetDetailCacheNodePool(size);
    if (size > pool.GetBlockSize())
        return nullptr; // larger than the pool's blocks: the caller takes it from the heap
    void* node = pool.Allocate();
    // A full pool throws instead of returning null, because null tells the allocator to use the
    // heap. A heap node of this size would later be handed to the pool by
    // DeallocateDetailCacheNode, which tells the two apart by size alone.
    if (node == nullptr)
        throw std::bad_alloc();
    return node;
}

void DeallocateDetailCacheNode(void* pointer, size_t size)
{
    // Without the pool (freed at the clean-up) its nodes went with it.
    if (gDetailCacheNodePool == nullptr)
        return;
    // Repeats the size test of the allocation. With 64-byte blocks, for example, a 56-byte node
    // goes back to the pool and an 80-byte node to the heap.
    if (size <= gDetailCacheNodePool->GetBlockSize())
        gDetailCacheNodePool->Deallocate(pointer);
    else
        ::operator delete(pointer); // a node allocate took from the heap
}

// A mode whose own shader is missing falls back to Diffuse, and the error is reported once after
// the loop rather than per mode. If Diffuse is missing too, the material stays null and Render
// queues nothing for that mode.
DetailRenderer::DetailRenderer(int terrainDataID, const Vector3f& terrainPosition)
    : m_TerrainDataID(terrainDataID), m_Position(terrainPosition)
{
    bool fellBack = false;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        Shader* shader = FindShaderByName(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            shader = FindShaderByName("Diffuse");
            fellBack = true;
        }
        if (shader == nullptr)
            continue;
        m_Materials[mode] = Material::CreateMaterial(*shader, kDetailObjectHideFlags);
        m_Materials[mode]->SetFloat(DetailNames().cutoff, 0.375f);
    }
    if (fellBack)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
}

DetailRenderer::~DetailRenderer() { Cleanup(); }

// May run more than once: pointers are nulled and caches emptied, so the destructor's call after
// an explicit one finds nothing left to destroy.
void DetailRenderer::Cleanup()
{
    for (Material*& material : m_Materials)
    {
        if (material != nullptr)
            DestroySingleObject(material);
        material = nullptr;
    }
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        DestroyEntries(mode);
}

void DetailRenderer::DestroyEntries(int renderMode)
{
    // Entries hold plain pointers, so clearing the map alone would leak the meshes.
    for (auto& [key, entry] : m_PatchCache[renderMode])
        DestroyPatchMesh(entry);
    m_PatchCache[renderMode].clear();
}

void DetailRenderer::ReloadAllDetails()
{
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        DestroyEntries(mode);
}

// Uses the patch coordinates stored in each entry rather than decoding the key. Entries without a
// mesh are dropped as well, since a newly written layer may give them something to draw. The dirty
// marks are only read here, not reset.
void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    const DetailDatabase& database = data->GetDetailDatabase();
    for (PatchCache& cache : m_PatchCache)
        for (auto at = cache.begin(); at != cache.end();)
        {
            if (!database.IsPatchDirty(at->second.x, at->second.y))
            {
                ++at;
                continue;
            }
            DestroyPatchMesh(at->second);
            at = cache.erase(at);
        }
}

// Looks the asset up on each use instead of keeping a pointer that could dangle. The lookup
// doesn't trigger a load, and the type check rejects an ID that now belongs to another kind of
// object.
TerrainData* DetailRenderer::ResolveTerrainData() const
{
    Object* object = m_TerrainDataID != 0 ? PPtrToObjectDontLoad(m_TerrainDataID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(ClassID(TerrainData)) ? static_cast<TerrainData*>(object)
                                                                            : nullptr;
}

// Returns the cached entry for a patch and mode, building it on the first request. Density is used
// only for that build and isn't part of the key, so a changed density takes effect only after
// ReloadAllDetails. The reference stays valid while other patches are added, because std::map
// doesn't move its nodes.
DetailRenderer::PatchEntry& DetailRenderer::FindOrBuild(TerrainData& data, int px, int py, int renderMode,
                                                        float density)
{
    DetailDatabase& database = data.GetDetailDatabase();
    const int key = py * database.GetPatchCount() + px;
    auto [at, added] = m_PatchCache[renderMode].try_emplace(key);
    PatchEntry& entry = at->second;
    if (added)
    {
        entry.x = px;
        entry.y = py;
        DetailPatchGeometry geometry;
        if (BuildDetailPatch(database, data.GetHeightmap(), px, py, renderMode, density, geometry))
            entry.mesh = MakePatchMesh(geometry, renderMode);
        // A patch with nothing to draw keeps its entry with a null mesh, which stops it from being
        // built again in every pass.
        entry.noMesh = entry.mesh == nullptr;
        entry.built = true;
    }
    entry.lastUsed = m_RenderCount;
    return entry;
}

// The wind clock and the pass number advance before the grid is checked, so they move on even when
// there are no patches; with the asset gone, neither changes.
void DetailRenderer::Render(Camera& camera, float distance, int layer, float density, bool collect)
{
    // Written so that a loaded density that is not a number becomes 0.
    density = density > 0 ? std::min(density, 1.0f) : 0.0f;
    TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    DetailDatabase& database = data->GetDetailDatabase();
    // Wind time advances only while the world is playing. It accumulates strength times frame
    // time, so changing the strength alters the speed from then on without making the grass jump.
    if (const TimeManager* time = GetTimeManagerPtr(); time != nullptr && Kavri::IsWorldPlaying)
        m_WindTime += database.GetWavingGrassStrength() * time->GetDeltaTime() * 0.05f;
    ++m_RenderCount;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int P = database.GetPatchCount();
    // Keys are patch indices of the grid they were made for: a new grid starts afresh.
    if (P != m_CachedPatchCount)
        ReloadAllDetails();
    m_CachedPatchCount = P;
    // The negated comparisons also reject a size that is NaN, and they protect the divisions by
    // size below.
    if (P <= 0 || !(m_TerrainSize.x > 0) || !(m_TerrainSize.z > 0))
        return;
    database.RefreshPrototypesIfDirty();
    const DetailPropertyNames& names = DetailNames();
    for (Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(names.mainTex))
            material->SetTexture(names.mainTex, database.GetAtlasTexture());

    // The camera position relative to the terrain. The patch window and the distance test work in
    // this space, as do the mesh bounds.
    const Vector3f c = camera.GetPosition() - m_Position;
    const float d2 = distance * distance;
    // Finds the range of patches the detail distance can reach along one axis, rounded outwards.
    // With 16 patches over 160 units, the camera at 43 and a reach of 25, center is floor(4.8) = 4
    // and radius is ceil(2.5) + 1 = 4, giving patches 0 to 8. The exact reach, 18 to 68, touches
    // only 1 to 6; the distance test below removes the surplus.
    const auto window = [P](float cameraAt, float size, float reach, int& low, int& high) {
        const float center = std::floor(static_cast<float>(P) * cameraAt / size + 0.5f);
        const float radius = std::ceil(static_cast<float>(P) * reach / size) + 1.0f;
        // Clamped as floats first: a camera far away, a huge distance or a position that is not a
        // number must not reach an int conversion.
        const auto toPatch = [P](float value) {
            return !(value > 0) ? 0 : value >= static_cast<float>(P - 1) ? P - 1 : static_cast<int>(value);
        };
        low = toPatch(center - radius);
        high = toPatch(center + radius);
    };
    int x0, x1, z0, z1;
    window(c.x, m_TerrainSize.x, distance, x0, x1);
    window(c.z, m_TerrainSize.z, distance, z0, z1);
    Plane frustum[kPlaneFrustumNum];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), frustum);
    bool processed[kDetailRenderModeCount] = {true, true, true};
    const Shader* billboardShader =
        m_Materials[kDetailBillboardGrass] != nullptr ? m_Materials[kDetailBillboardGrass]->GetShader() : nullptr;
    // Without a supported billboard shader this mode is skipped entirely, so no meshes are built
    // that couldn't be drawn.
    processed[kDetailBillboardGrass] = billboardShader != nullptr && billboardShader->IsSupported();

    // Without collect, every non-empty patch of the terrain is visited and built, though only
    // those in the window can become visible.
    const int vx0 = collect ? x0 : 0, vx1 = collect ? x1 : P - 1;
    const int vz0 = collect ? z0 : 0, vz1 = collect ? z1 : P - 1;
    // Patches one ring beyond the window that are built already are kept (not drawn): a camera
    // moving to and fro across a patch border does not build the same patches again and again.
    const int kx0 = collect ? std::max(x0 - 1, 0) : 0, kx1 = collect ? std::min(x1 + 1, P - 1) : P - 1;
    const int kz0 = collect ? std::max(z0 - 1, 0) : 0, kz1 = collect ? std::min(z1 + 1, P - 1) : P - 1;
    for (int pz = kz0; pz <= kz1; ++pz)
        for (int px = kx0; px <= kx1; ++px)
        {
            if (database.IsPatchEmpty(px, pz))
                continue;
            const bool inWindow = px >= x0 && px <= x1 && pz >= z0 && pz <= z1;
            const bool visited = px >= vx0 && px <= vx1 && pz >= vz0 && pz <= vz1;
            for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
            {
                if (!processed[mode])
                    continue;
                if (!visited)
                {
                    // Uses find rather than FindOrBuild so that the ring never builds a mesh. The
                    // new stamp saves the entry from the collect step, and visible is cleared
                    // because the queue loop walks the whole cache.
                    const auto kept = m_PatchCache[mode].find(pz * P + px);
                    if (kept != m_PatchCache[mode].end())
                    {
                        kept->second.lastUsed = m_RenderCount;
                        kept->second.visible = false;
                    }
                    continue;
                }
                PatchEntry& entry = FindOrBuild(*data, px, pz, mode, density);
                // Hidden until proven visible, so the early exit below can't leave a result from
                // an earlier pass.
                entry.visible = false;
                if (entry.mesh == nullptr || !inWindow)
                    continue;
                const AABB& bounds = entry.mesh->GetLocalAABB();
                // The distance is measured in terrain space, but the frustum planes are in world
                // space, so the box is moved by the terrain position for the second test. The
                // terrain is only translated, which leaves the extent unchanged.
                entry.visible =
                    CalculateSqrDistancePointAABB(c, bounds) <= d2 &&
                    IntersectAABBFrustum(AABB(bounds.GetCenter() + m_Position, bounds.GetExtent()), frustum);
            }
        }

    // The camera's up and right with its roll removed, for the billboards.
    const Transform* transform = camera.GetGameObject().QueryComponent<Transform>();
    Vector3f up(0, 1, 0), right(1, 0, 0);
    if (transform != nullptr)
    {
        // World up is taken into camera space, its depth part removed, and the rest turned back,
        // giving the direction on screen that points most nearly up. For an unrotated camera, up
        // is (0, 1, 0) and right is (1, 0, 0), the same as the defaults.
        Vector3f localUp = transform->InverseTransformDirection(Vector3f(0, 1, 0));
        localUp.z = 0;
        up = NormalizedOrZero(transform->TransformDirection(localUp));
        right = NormalizedOrZero(Cross(transform->TransformDirection(Vector3f(0, 0, -1)), up));
    }
    Matrix4x4f objectToWorld;
    objectToWorld.SetTranslate(m_Position);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        // One block serves all patches of a mode, since its values depend on the camera and the
        // terrain but not on the patch. The hash is computed once, after the last value is in.
        MaterialPropertyBlock block;
        block.AddPropertyFloat(names.maxDistanceSqr, d2);
        // The inverse squared distance is 0 for a detail distance of 0, which avoids a division by
        // zero.
        block.AddPropertyVector(names.cameraPosition, Vector4f(c.x, c.y, c.z, d2 > 0 ? 1.0f / d2 : 0.0f));
        // Vertex-lit details get a wave amount of 0; the grass modes get the terrain's setting.
        block.AddPropertyVector(names.waveAndDistance,
                                Vector4f(m_WindTime, database.GetWavingGrassSpeed() * 0.4f,
                                         mode == kDetailVertexLit ? 0.0f : database.GetWavingGrassAmount() * 6.0f, d2));
        block.AddPropertyColor(names.wavingTint, database.GetWavingGrassTint());
        block.AddPropertyVector(names.cameraRight, Vector4f(right.x, right.y, right.z, 0));
        block.AddPropertyVector(names.cameraUp, Vector4f(up.x, up.y, up.z, 0));
        block.ComputeHash();
        for (const auto& [key, entry] : m_PatchCache[mode])
        {
            if (!entry.visible || entry.mesh == nullptr || m_Materials[mode] == nullptr)
                continue;
            MeshIntermediateRenderer* renderer =
                AddMeshIntermediateRendererUsingMeshBounds(objectToWorld, entry.mesh, PPtr<Material>(m_Materials[mode]),
                                                           layer, kShadowCastingOff, true, 0, &camera);
            if (renderer == nullptr)
                continue;
            renderer->SetPropertyBlock(block);
            ApplyTerrainLightmaps(m_Lightmaps, *renderer);
        }
    }

    if (!collect)
        return;
    // Entries stamped in this pass were visited or kept in the ring; others lose their mesh and
    // their node. The stamp is compared for equality only, so the order of pass numbers doesn't
    // matter.
    for (PatchCache& cache : m_PatchCache)
        for (auto at = cache.begin(); at != cache.end();)
        {
            if (at->second.lastUsed == m_RenderCount)
            {
                ++at;
                continue;
            }
            DestroyPatchMesh(at->second);
            at = cache.erase(at);
        }
}
