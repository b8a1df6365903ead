/*
 * Draws a particle system together with the child systems that have no renderer of their own, and
 * keeps the bounds that cover them. After an update the hook installed by InitializeClass
 * recomputes the bounds. For drawing, Render or RenderMultiple counts the particles, and
 * RenderParticleSystem collects, sorts and evaluates them before passing them on as billboards or
 * to DrawParticleMeshes. Counting, collecting and bounding use the same walk over the systems, so
 * they agree on which ones belong to a renderer. Meshes are drawn from slots cached by
 * RefreshMeshSlots, which has to run whenever the mesh references change.
 */
#include "Runtime/Renderers/ParticleSystemRenderer.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleScheduler.h"
#include "Runtime/Particles/ParticleSorting.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Renderers/ParticleMeshVertices.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

using namespace Particles;

namespace
{
// The cast relies on the handler being registered for this class alone, as InitializeClass does.
void OnParticleRendererMeshDeleted(Object* receiver, int, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(data.GetObject<Mesh>());
}

// Null for a component without a game object or whose game object has no transform; callers have
// to handle both.
const Transform* TransformOf(const Kavri::Component& component)
{
    const Kavri::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Transform*>(gameObject->QueryComponentTransform()) : nullptr;
}

// The systems a renderer draws, depth first: the root system, then every child game object's
// system that has no renderer of its own (a child with one is skipped with its subtree).
template<class Visit> void VisitRenderedSystems(const ParticleSystem& system, bool root, Visit&& visit)
{
    // The root is exempt from the test because the renderer found on it is the one doing the
    // drawing.
    if (!root && system.QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    visit(system);
    const Transform* transform = TransformOf(system);
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        // Only a child that holds a system itself is entered, so a system below a child without
        // one is not reached.
        const Transform& child = transform->GetChild(i);
        if (const ParticleSystem* childSystem = child.QueryComponent<ParticleSystem>())
            VisitRenderedSystems(*childSystem, false, visit);
    }
}

// Scale is left out, so a scaled transform moves and turns particles but does not spread them.
// CombineBounds and UpdateTransformInfo use position and rotation alone for the same reason.
Matrix4x4f LocalToWorldNoScale(const ParticleSystem& system)
{
    const Transform* transform = TransformOf(system);
    return transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
}

// The particle module's hook: a finished update hands the system's bounds to its renderer.
void HandBoundsToRenderer(ParticleSystem& system)
{
    ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>();
    if (renderer == nullptr)
        return;
    MinMaxAABB bounds;
    renderer->CombineBounds(system, bounds, true);
    // When no visited system has particles nothing was enclosed and the bounds are still invalid;
    // an empty box at the origin stands for that.
    renderer->SetLocalAABB(bounds.IsValid() ? AABB(bounds) : AABB::zero);
}

// The particle module's question about the renderer beside a system (culling and fast-forward).
Particles::ParticleRendererState RendererStateOf(const ParticleSystem& system)
{
    Particles::ParticleRendererState state;
    const ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>();
    if (renderer == nullptr)
        return state;
    state.present = true;
    state.inScene = renderer->IsInScene();
    state.stretched = renderer->GetGeometrySettings().renderMode == Particles::kGeometryStretched;
    return state;
}

} // namespace

// Each slot node belongs to this renderer, so a mesh that holds one in its user list can reach it.
// The renderer starts hidden; UpdateRenderer shows it once a particle system is found beside it.
ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticleSystem, label, mode), m_MeshSlotNodes{UserListNode(this), UserListNode(this),
                                                                   UserListNode(this), UserListNode(this)}
{
    SetVisible(false);
}

// The hooks let the particle module reach renderers without calling this class directly. The
// message handler is what clears a cached mesh pointer when its mesh is deleted.
void ParticleSystemRenderer::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(ParticleSystemRenderer), kDidDeleteMesh,
                                              &OnParticleRendererMeshDeleted, 0);
    Particles::SetUpdateFinishedHook(&HandBoundsToRenderer);
    Particles::SetRendererStateHook(&RendererStateOf);
}

void ParticleSystemRenderer::CleanupClass()
{
    Particles::SetUpdateFinishedHook(nullptr);
    Particles::SetRendererStateHook(nullptr);
}

// Only the references and settings go back to their defaults here; the cached slots follow when
// RefreshMeshSlots next runs, as it does in AwakeFromLoad.
void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_Settings = ParticleGeometrySettings();
    m_SortMode = kOrderNone;
    m_SortingFudge = 0.0f;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_LocalAABB = AABB::zero;
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RefreshMeshSlots();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, for which every comparison is false, ends at 0
    // like a negative value.
    if (!(m_Settings.maxParticleSize > 0.0f))
        m_Settings.maxParticleSize = 0.0f;
    // Comparing the value with itself detects NaN, which std::clamp would let through. So -2
    // becomes 0, 1.7 becomes 1 and NaN becomes 1.
    m_Settings.normalDirection = m_Settings.normalDirection == m_Settings.normalDirection
                                     ? std::clamp(m_Settings.normalDirection, 0.0f, 1.0f)
                                     : 1.0f;
}

// The nodes leave the meshes' user lists before the base class cleans up, so that no mesh keeps a
// link into a renderer that is going away.
void ParticleSystemRenderer::MainThreadCleanup()
{
    for (UserListNode& node : m_MeshSlotNodes)
        node.Clear();
    Super::MainThreadCleanup();
}

// Rebuilds the cached slots from m_Meshes, packed to the front: i walks the references, k the
// slots filled so far. With references A, none, B the slots become A, B and two empty ones. Every
// slot and node is cleared before any is filled, since a mesh may move to another slot.
void ParticleSystemRenderer::RefreshMeshSlots()
{
    int k = 0;
    for (int i = 0; i < kMeshSlotCount; ++i)
    {
        m_MeshSlots[i] = nullptr;
        m_MeshSlotNodes[i].Clear();
    }
    for (int i = 0; i < kMeshSlotCount; ++i)
    {
        Mesh* mesh = m_Meshes[i];
        if (mesh == nullptr)
            continue;
        if (mesh->GetSubMeshCount() != 1)
        {
            // k grows by at most one per reference, so i is never below k and this cannot empty
            // the list of a slot already filled.
            m_MeshSlotIndices[i].resize_uninitialized(0);
            continue;
        }
        // A mesh particle's vertices are addressed by 16-bit indices within its chunk.
        if (mesh->GetVertexCount() > kMeshChunkVertexLimit)
        {
            char message[512];
            std::snprintf(message, sizeof(message),
                          "ParticleSystemRenderer '%s': the mesh '%s' has %u vertices, more than the %u a mesh "
                          "particle may have; it is not drawn.",
                          m_GameObject != nullptr ? m_GameObject->GetName() : "", mesh->GetName(),
                          unsigned(mesh->GetVertexCount()), unsigned(kMeshChunkVertexLimit));
            WarningStringObject(message, GetInstanceID());
            continue;
        }
        dynamic_array<uint16_t>& indices = m_MeshSlotIndices[k];
        // Slots keep their own triangle list, with strips unrolled into single triangles, because
        // DrawParticleMeshes copies indices in threes. Any other topology leaves the list empty,
        // and drawing stops at such a slot.
        indices.resize_uninitialized(0);
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* source = mesh->GetSubMeshBuffer16(0);
        if (source != nullptr && subMesh.topology == kPrimitiveTriangles)
            indices.assign(source, source + subMesh.indexCount);
        else if (source != nullptr && subMesh.topology == kPrimitiveTriangleStrip)
            Destripify(source, subMesh.indexCount, indices);
        m_MeshSlots[k] = mesh;
        // A mesh used in several slots is registered once, through the node of its first slot.
        // OnMeshDeleted still finds the other slots because it compares mesh pointers, not nodes.
        bool registered = false;
        for (int j = 0; j < k; ++j)
            registered = registered || (m_MeshSlots[j] == mesh && m_MeshSlotNodes[j].IsInList());
        if (!registered)
            mesh->AddObjectUser(m_MeshSlotNodes[k]);
        ++k;
    }
}

void ParticleSystemRenderer::OnMeshDeleted(const Mesh* mesh)
{
    // The loop goes on after a match, since the same mesh may sit in several slots.
    for (int i = 0; i < kMeshSlotCount; ++i)
    {
        if (mesh != nullptr && m_MeshSlots[i] == mesh)
        {
            m_MeshSlots[i] = nullptr;
            m_MeshSlotNodes[i].Clear();
        }
    }
}

void ParticleSystemRenderer::SetMeshReference(int slot, PPtr<Mesh> mesh)
{
    // A slot outside the range is ignored. Otherwise all slots are rebuilt, because adding or
    // removing one mesh can shift those packed behind it.
    if (slot < 0 || slot >= kMeshSlotCount)
        return;
    m_Meshes[slot] = mesh;
    RefreshMeshSlots();
}

void ParticleSystemRenderer::UpdateRenderer()
{
    // The renderer has nothing to draw without a particle system beside it, so visibility and
    // bounds are touched only when there is one.
    if (QueryComponent<ParticleSystem>() != nullptr)
    {
        SetVisible(true);
        BoundsChanged();
    }
    else
    {
        UpdateManagerState(false);
    }
    Super::UpdateRenderer();
}

// The box is kept here as well as in the base class, because UpdateTransformInfo derives the world
// box from this copy.
void ParticleSystemRenderer::SetLocalAABB(const AABB& bounds)
{
    m_LocalAABB = bounds;
    Renderer::SetLocalAABB(bounds);
    UpdateManagerState(true);
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    // The base class runs first and its world box is then replaced. The replacement applies
    // position and rotation only, which undoes exactly the space CombineBounds puts the local box
    // in; including scale would misplace it.
    Super::UpdateTransformInfo();
    const Transform* transform = GetTransform();
    if (transform != nullptr)
        TransformAABBPositionRotation(m_LocalAABB, transform->GetPosition(), transform->GetRotation(),
                                      m_TransformInfo.worldAABB);
    else
        m_TransformInfo.worldAABB = m_LocalAABB;
}

// Adds to bounds without resetting it, so the caller starts with a fresh one. The result is in the
// space of this renderer's transform without scale. Each system's box goes there by its own route:
// a root that moves with the transform is there already, all other boxes pass through world space.
void ParticleSystemRenderer::CombineBounds(const ParticleSystem& system, MinMaxAABB& bounds, bool root) const
{
    const Transform* own = GetTransform();
    VisitRenderedSystems(system, root, [&](const ParticleSystem& visited) {
        const ParticleSystemCore& core = visited.GetCore();
        // A system without particles must not take part, as its box would enlarge the result for
        // nothing visible.
        if (core.particles.GetCount() == 0)
            return;
        const MinMaxBox& box = core.runtime.particleBounds;
        MinMaxAABB extent(box.min, box.max);
        // Stretched particles reach back along their velocity beyond their positions: their
        // tails are enclosed as well, so that culling never cuts a visible tail.
        if (m_Settings.renderMode == kGeometryStretched)
        {
            const ParticleArrays& particles = core.particles;
            for (size_t i = 0; i < particles.GetCount(); ++i)
            {
                const Vector3f v = particles.velocity[i] + particles.moduleVelocity[i];
                const float speedSquared = SqrMagnitude(v);
                if (speedSquared > 0.00001f)
                    extent.Encapsulate(particles.position[i] -
                                       particles.velocity[i] *
                                           (particles.size[i] * m_Settings.lengthScale / std::sqrt(speedSquared) +
                                            m_Settings.velocityScale));
            }
        }
        AABB local(extent);
        // Particles that do not move with the transform are simulated in world space, so their box
        // only needs the way back into this renderer's space.
        if (!core.settings.moveWithTransform && own != nullptr)
        {
            AABB world = local;
            InverseTransformAABBPositionRotation(world, own->GetPosition(), own->GetRotation(), local);
        }
        else if (&visited != &system && own != nullptr)
        {
            // A child moving with its own transform: its box into world space, then into ours.
            AABB world;
            const Transform* childTransform = TransformOf(visited);
            if (childTransform != nullptr)
                TransformAABBPositionRotation(local, childTransform->GetPosition(), childTransform->GetRotation(),
                                              world);
            else
                world = local;
            InverseTransformAABBPositionRotation(world, own->GetPosition(), own->GetRotation(), local);
        }
        bounds.Encapsulate(local.GetMin());
        bounds.Encapsulate(local.GetMax());
    });
}

// RenderParticleSystem sizes its storage by this number, and batches reserve their chunk by it, so
// it must visit the same systems as the collecting walk there.
size_t ParticleSystemRenderer::CountRenderedParticles(const ParticleSystem& system, bool root)
{
    size_t count = 0;
    VisitRenderedSystems(system, root,
                         [&](const ParticleSystem& visited) { count += visited.GetCore().particles.GetCount(); });
    return count;
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // A culled system resumes (fast-forwarded) when it is seen again.
    if (ParticleSystem* system = QueryComponent<ParticleSystem>())
        system->RendererBecameVisible();
}

// Only the system beside the renderer is told; child systems drawn through it get no call from
// here.
void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (ParticleSystem* system = QueryComponent<ParticleSystem>())
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    // Has to come before the first count: a system still being updated could change its number of
    // particles between counting and copying.
    ParticleSystem::SyncUpdateJobs();
    ParticleSystem* system = QueryComponent<ParticleSystem>();
    if (system == nullptr)
        return;
    const size_t count = CountRenderedParticles(*system, true);
    if (count > 0)
        RenderParticleSystem(*system, channels, nullptr, count);
}

namespace
{
// The cast is unchecked, so a batch may hold only particle system renderers.
ParticleSystemRenderer& ParticleRendererOf(const RenderMultipleMeshItem& item)
{
    return *static_cast<ParticleSystemRenderer*>(item.renderer);
}

// One chunk for the billboards of several renderers (total particles, at most one chunk's worth),
// each system writing its quads after the previous one's, and one draw with the identity view.
// More than a chunk's worth (a single large system) draws itself in chunks.
void DrawParticleBatch(const RenderMultipleMeshItem* items, int count, size_t total, const ChannelAssigns& channels)
{
    if (count <= 0 || total == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    ParticleSystemRenderer& first = ParticleRendererOf(items[0]);
    // One draw has one set of material properties, so those of the first renderer stand for the
    // whole batch. RenderParticleSystem does not set any when it is given memory to write to.
    if (const MaterialPropertyBlock* block = first.GetCustomProperties())
        device.SetMaterialProperties(*block);
    const Matrix4x4f view = device.GetViewMatrix();
    DynamicVBO& buffer = device.GetDynamicVBO();
    void* chunk = nullptr;
    // With more particles than a chunk holds, chunk stays null. The renderer then receives a null
    // out pointer, draws by itself, and nothing is left to draw at the end.
    if (total <= kMaxBillboardsPerChunk &&
        !buffer.GetChunk(sizeof(ParticleBillboardVertex), uint32_t(4 * total), 0, kPrimitiveQuads, &chunk, nullptr))
        return;
    size_t written = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = ParticleRendererOf(items[i]);
        ParticleSystem* system = renderer.QueryComponent<ParticleSystem>();
        if (system == nullptr)
            continue;
        const size_t particles = ParticleSystemRenderer::CountRenderedParticles(*system, true);
        // Keeps every write inside the reserved space, even if a count came out higher than when
        // the chunk was sized.
        if (particles == 0 || written + particles > total)
            continue;
        ParticleBillboardVertex* out =
            chunk != nullptr ? static_cast<ParticleBillboardVertex*>(chunk) + 4 * written : nullptr;
        renderer.RenderParticleSystem(*system, channels, out, particles);
        written += particles;
    }
    if (chunk == nullptr)
        return;
    // Releases with the number actually written, which is below the reserved number if a system
    // was skipped.
    buffer.ReleaseChunk(uint32_t(4 * written), 0);
    device.SetViewMatrix(Matrix4x4f::identity);
    buffer.DrawChunk(channels, BillboardVertexFormat().GetVertexDecl(channels.GetSourceMap(), nullptr));
    device.SetViewMatrix(view);
}
} // namespace

// Groups neighbouring entries as long as their particles fit one chunk. Items from start up to i
// are pending and total is their particle count. With 3000, 2000 and 1000 particles the first two
// make 5000 and are drawn together; the third would make 6000 and opens the next group.
void ParticleSystemRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    ParticleSystem::SyncUpdateJobs();
    int start = 0;
    size_t total = 0;
    for (int i = 0; i < data.count;)
    {
        ParticleSystemRenderer& renderer = ParticleRendererOf(data.items[i]);
        ParticleSystem* system = renderer.QueryComponent<ParticleSystem>();
        // Mesh particles never share a chunk: such an entry draws on its own.
        if (system != nullptr && renderer.m_Settings.renderMode == kGeometryMesh)
        {
            // The pending group is drawn first so that the entries keep their order on screen,
            // which matters for blended particles.
            DrawParticleBatch(data.items + start, i - start, total, channels);
            renderer.Render(data.items[i].subsetIndex, channels);
            start = ++i;
            total = 0;
            continue;
        }
        const size_t count = system != nullptr ? CountRenderedParticles(*system, true) : 0;
        if (total + count <= kMaxBillboardsPerChunk)
        {
            total += count;
            ++i;
        }
        else if (total == 0)
        {
            // The entry alone exceeds a chunk. Since total is 0, pending entries before it have no
            // particles, and moving start past them loses nothing.
            DrawParticleBatch(data.items + i, 1, count, channels);
            start = ++i;
        }
        else
        {
            // i is not advanced here, so the entry that did not fit is looked at again as the
            // first of a new group.
            DrawParticleBatch(data.items + start, i - start, total, channels);
            start = i;
            total = 0;
        }
    }
    // Draws the group still pending when the items run out; with no particles in it the call
    // returns at once.
    DrawParticleBatch(data.items + start, data.count - start, total, channels);
}

// count must come from CountRenderedParticles for the same system. With out given, the vertices
// are written there and the caller draws them; otherwise this method draws.
void ParticleSystemRenderer::RenderParticleSystem(ParticleSystem& system, const ChannelAssigns& channels,
                                                  ParticleBillboardVertex* out, size_t count)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    ParticleSystemCore& core = system.GetCore();
    // A count above the root's own means that some child has particles too. Otherwise the root's
    // arrays are used in place and the copy into scratch is saved.
    const bool gathered = count > core.particles.GetCount();
    ParticleArrays scratch;
    ParticleArrays* particles = &core.particles;
    ParticleRenderData data;
    const bool meshes = m_Settings.renderMode == kGeometryMesh;
    if (meshes)
    {
        // Mesh particles turn about an axis of their own, so each storage gets its axes before
        // anything is copied or drawn. The walk hands out const systems, hence the cast.
        VisitRenderedSystems(system, true, [](const ParticleSystem& visited) {
            ParticleArrays& storage = const_cast<ParticleSystem&>(visited).GetCore().particles;
            if (!storage.hasRotationAxes)
                storage.EnableAxisOfRotation();
        });
    }
    // Stays the identity for particles already in world space, which includes everything gathered
    // below.
    Matrix4x4f local = Matrix4x4f::identity;
    if (!gathered)
    {
        if (core.particles.GetCount() == 0)
            return;
        if (core.settings.moveWithTransform)
            local = LocalToWorldNoScale(system);
        if (m_SortMode != kOrderNone)
        {
            Matrix4x4f sortMatrix;
            MultiplyMatrices3x4(view, local, sortMatrix);
            // Sorts the system's own arrays in place. It has to happen before the render data is
            // calculated, so that colours and sizes come out in the sorted order.
            SortParticles(sortMatrix, core.particles, m_SortMode, nullptr);
        }
        core.CalculateRenderData(data, 0, core.particles.GetCount());
    }
    else
    {
        // Every system's particles copied into one storage in world space, with their render
        // values beside them.
        scratch.hasRotationAxes = meshes;
        scratch.Resize(count);
        data.colors.resize_uninitialized(count);
        data.sizes.resize_uninitialized(count);
        size_t offset = 0;
        VisitRenderedSystems(system, true, [&](const ParticleSystem& visited) {
            const ParticleSystemCore& visitedCore = visited.GetCore();
            const size_t n = visitedCore.particles.GetCount();
            // A system that would run past the counted space is left out whole instead of writing
            // beyond the arrays.
            if (n == 0 || offset + n > count)
                return;
            scratch.CopyRangeFrom(visitedCore.particles, offset, meshes, false);
            if (visitedCore.settings.moveWithTransform)
            {
                // Positions take the translation as well, velocities and axes only the rotation.
                // Systems that do not move with their transform are in world space already and
                // skip this.
                const Matrix4x4f toWorld = LocalToWorldNoScale(visited);
                for (size_t i = offset; i < offset + n; ++i)
                {
                    scratch.position[i] = toWorld.MultiplyPoint3(scratch.position[i]);
                    scratch.velocity[i] = toWorld.MultiplyVector3(scratch.velocity[i]);
                    scratch.moduleVelocity[i] = toWorld.MultiplyVector3(scratch.moduleVelocity[i]);
                    if (meshes)
                        scratch.rotationAxis[i] = toWorld.MultiplyVector3(scratch.rotationAxis[i]);
                }
            }
            // Render values are calculated per system, since each has its own settings, and then
            // placed beside its particles at the same offset.
            ParticleRenderData own;
            visitedCore.CalculateRenderData(own, 0, n);
            std::copy(own.colors.begin(), own.colors.begin() + std::ptrdiff_t(n),
                      data.colors.begin() + std::ptrdiff_t(offset));
            std::copy(own.sizes.begin(), own.sizes.begin() + std::ptrdiff_t(n),
                      data.sizes.begin() + std::ptrdiff_t(offset));
            if (!own.sheetFractions.empty())
            {
                // The array appears with the first system that animates its sheet, filled with
                // zeros. Particles of systems without animation therefore show frame 0 when mixed
                // with others.
                data.sheetFractions.resize(count, 0.0f);
                std::copy(own.sheetFractions.begin(), own.sheetFractions.begin() + std::ptrdiff_t(n),
                          data.sheetFractions.begin() + std::ptrdiff_t(offset));
            }
            offset += n;
        });
        // Cuts off space that was counted but not filled, so that no particle without values is
        // drawn.
        scratch.Resize(offset);
        particles = &scratch;
        if (m_SortMode != kOrderNone)
            SortParticles(view, scratch, m_SortMode, &data);
    }
    if (particles->GetCount() == 0)
        return;

    if (m_CustomProperties != nullptr && out == nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    int tilesX = 1, tilesY = 1;
    // The tile counts come from the root system and apply to the gathered children as well,
    // because one parameter set serves the whole draw.
    core.GetNumTiles(tilesX, tilesY);
    ParticleGeometryParams params;
    BuildParticleGeometryParams(m_Settings, GetRenderManager().GetCurrentCamera(), tilesX, tilesY,
                                !data.sheetFractions.empty(), view, params);
    if (meshes)
    {
        DrawParticleMeshes(params, local, *particles, data, channels);
        return;
    }
    Matrix4x4f modelView, inverseView;
    // Positions need view times local, while the normals are built in world space and need the
    // inverse of the view alone.
    MultiplyMatrices3x4(view, local, modelView);
    Matrix4x4f::Invert_General3D(view, inverseView);
    DrawBillboards(params, m_Settings, modelView, inverseView, *particles, data, channels, out);
}

void ParticleSystemRenderer::DrawParticleMeshes(const ParticleGeometryParams& params, const Matrix4x4f& local,
                                                const ParticleArrays& particles, const ParticleRenderData& data,
                                                const ChannelAssigns& channels)
{
    ParticleMeshSource sources[kMeshSlotCount];
    int sourceCount = 0;
    // Collects the leading run of usable slots and stops at the first that is not, so sources has
    // no gaps and meshOf can pick from 0 to sourceCount - 1.
    for (int k = 0; k < kMeshSlotCount; ++k)
    {
        const Mesh* mesh = m_MeshSlots[k];
        if (mesh == nullptr || m_MeshSlotIndices[k].empty())
            break;
        ParticleMeshSource& source = sources[sourceCount];
        // No vertices or no float position channel: nothing to copy.
        if (!BuildParticleMeshSource(*mesh, m_MeshSlotIndices[k].data(), uint32_t(m_MeshSlotIndices[k].size()), source))
            break;
        // A mesh whose vertices do not fit one chunk's 16-bit indices cannot be drawn per particle.
        if (source.vertexCount > kMeshChunkVertexLimit)
            break;
        ++sourceCount;
    }
    if (sourceCount == 0)
        return;
    // The channels the material reads, as wide as the meshes give them.
    const ParticleMeshLayout layout = BuildParticleMeshLayout(channels.GetSourceMap(), sources, sourceCount);
    MeshVertexFormat* format = GetMeshVertexFormatCache().GetMeshVertexFormat(layout.layout);

    const size_t count = particles.GetCount();
    // Picks a mesh from the particle's seed, so a particle keeps its mesh from frame to frame
    // while the number of sources stays the same, and the measuring loop and the writing loop
    // below agree. x lies in 0 to 1 and is cut into equal parts: with three meshes 0.5 is above
    // 1/3 but not above 2/3 and gives mesh 1.
    auto meshOf = [&](size_t i) {
        Rand rand(particles.randomSeed[i] - kMeshSeedOffset);
        const float x = float(rand.Get() & 0x7FFFFFu) / 8388607.0f;
        int k = 0;
        while (k + 1 < sourceCount && x > float(k + 1) / float(sourceCount))
            ++k;
        return k;
    };
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& buffer = device.GetDynamicVBO();
    for (size_t start = 0; start < count;)
    {
        uint32_t vertices = 0, indices = 0;
        size_t end = start;
        // Measures how many particles fit the next chunk. The vertex limit is strict, since 16-bit
        // indices reach no further. The index limit is tested before adding, so the last mesh may
        // pass it: with 24 vertices and 36 indices per mesh, 888 particles make 31968 indices, one
        // more is taken, and the chunk closes at 32004. The first particle is always accepted, or
        // a mesh with many indices would stall the loop.
        while (end < count)
        {
            const ParticleMeshSource& source = sources[meshOf(end)];
            if (end > start &&
                (indices >= kMeshChunkIndexLimit || vertices + source.vertexCount > kMeshChunkVertexLimit))
                break;
            vertices += source.vertexCount;
            indices += source.indexCount;
            ++end;
        }
        void* vertexOut = nullptr;
        uint16_t* indexOut = nullptr;
        if (!buffer.GetChunk(layout.stride, vertices, indices, kPrimitiveTriangles, &vertexOut, &indexOut))
            return;
        uint8_t* v = static_cast<uint8_t*>(vertexOut);
        uint16_t* idx = indexOut;
        uint32_t written = 0;
        for (size_t i = start; i < end; ++i)
        {
            const ParticleMeshSource& source = sources[meshOf(i)];
            Vector3f axis = particles.hasRotationAxes ? particles.rotationAxis[i] : Vector3f(0.0f, 1.0f, 0.0f);
            const float length = Magnitude(axis);
            // The quaternion below needs a unit axis; one too short to normalise is replaced by
            // the y axis.
            axis = length > 0.00001f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
            const float half = particles.rotation[i] * 0.5f;
            const Quaternionf q(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half),
                                std::cos(half));
            Matrix4x4f rotation;
            rotation.SetTR(particles.position[i], q);
            Matrix4x4f scaled = rotation;
            const float size = data.sizes[i];
            // The first 12 elements are the three axis columns. The translation behind them stays
            // as it is, so the mesh grows about the particle's position and not about the origin.
            for (int e = 0; e < 12; ++e)
                scaled[e] *= size;
            CopyParticleMeshVertices(source, layout, rotation, scaled, data.colors[i],
                                     v + size_t(written) * layout.stride);
            // Takes whole triangles only; one or two indices left over at the end are dropped.
            // Each index is moved by the vertices written before it: index 5 of a mesh that starts
            // at vertex 48 becomes 53.
            for (uint32_t t = 0; t + 2 < source.indexCount; t += 3)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const uint16_t index = source.indices[t + c];
                    // An index past the mesh's vertices points at its first vertex instead of
                    // another particle's (or past the chunk).
                    *idx++ = uint16_t(written + (index < source.vertexCount ? index : 0));
                }
            }
            written += source.vertexCount;
        }
        // Counted from what was written, as dropped leftovers make it smaller than the reserved
        // number.
        const uint32_t indexCount = uint32_t(idx - indexOut);
        buffer.ReleaseChunk(written, indexCount);
        // Unlike billboards, these vertices are still in the particles' own space, so the device
        // has to apply both the local-to-world and the view matrix.
        device.SetViewMatrix(params.viewMatrix);
        device.SetWorldMatrix(local);
        buffer.DrawChunk(channels, format->GetVertexDecl(channels.GetSourceMap(), nullptr));
        start = end;
    }
}

// The strings are the names under which the values are stored, so renaming one loses that value
// from existing data; the first mesh has no number in its name. The cached slots are not stored,
// as AwakeFromLoad rebuilds them from the mesh references.
template<class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Settings.renderMode, "m_RenderMode");
    transfer.Transfer(m_Settings.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Settings.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Settings.velocityScale, "m_VelocityScale");
    transfer.Transfer(m_Settings.lengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Settings.normalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(ParticleSystemRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)
