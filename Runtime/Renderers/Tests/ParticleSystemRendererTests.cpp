// The particle system renderer: its stored form and load-time clamps, the draws on the recording
// device (chunks of 5,333 quads, nothing without a system or particles, child systems without a
// renderer drawn by their parent in world space), the mesh cache and mesh particles, and the
// bounds a finished update hands over.
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/Particles/ParticleScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Renderers/ParticleSystemRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

using namespace RenderersTests;
using namespace Particles;

namespace
{
// Each test renders through a recording device, then reads the recorded draws back as raw vertex
// bytes, strides and indices. Particles are put straight into the system's arrays, so a test
// controls their exact positions, sizes and count.
class ParticleRendering : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        SetGfxDevice(&m_Device);
        m_Camera = &MakeCurrentCamera();
        // Billboard quads are recorded in view space and QuadCornerInWorld undoes that with this
        // same camera, so the device's view and the camera have to agree.
        m_Device.SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
        // Just position and colour are bound here. A test that needs more channels binds them on a
        // copy, because the channels decide the vertex layout of mesh particles.
        m_Channels.Bind(kShaderChannelVertex, 0);
        m_Channels.Bind(kShaderChannelColor, 1);
    }
    void TearDown() override
    {
        // The meshes come from Object::Produce and not from MakeObject, so they are destroyed
        // here. A test that destroys one of them itself first has to take its ID out of m_Meshes.
        for (int id : m_Meshes)
            DestroySingleObject(Object::IDToPointer(id));
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderersFixture::TearDown();
        // The device is unset last, after the base fixture's tear-down, but still before m_Device
        // dies with the fixture object.
        SetGfxDevice(nullptr);
    }

    // A game object with a particle system (and a renderer unless told otherwise), under parent
    // when given.
    ParticleSystem& MakeSystem(const char* name, bool withRenderer = true, Kavri::GameObject* parent = nullptr)
    {
        std::vector<int> classes = {ClassID(ParticleSystem)};
        if (withRenderer)
            classes.push_back(ClassID(ParticleSystemRenderer));
        Kavri::GameObject& gameObject = MakeObject(name, classes);
        if (parent != nullptr)
            TransformOf(gameObject).SetParent(&TransformOf(*parent), Transform::kDefaultParentingOptions);
        return *gameObject.QueryComponent<ParticleSystem>();
    }

    // Writes particles directly into the system's arrays, with no emission or update step. The
    // system's particleBounds are therefore not worked out here, and a test about bounds fills
    // them in by hand.
    static void AddParticles(ParticleSystem& system, size_t count, const Vector3f& position = Vector3f::zero,
                             float size = 1.0f)
    {
        for (size_t i = 0; i < count; ++i)
        {
            ScriptParticle p{};
            p.position = position;
            p.rotationAxis = Vector3f(0, 1, 0);
            p.size = size;
            p.color = ColorRGBA32(255, 255, 255, 255);
            // The multiplier is odd, so the product cut to 32 bits differs for each index of a
            // call: 0 gives 0, 1 gives 2654435761 and 2 gives 1013904226. The sequence restarts
            // with each call, so two systems filled this way hold the same seeds.
            p.randomSeed = uint32_t(i * 2654435761u);
            // Remaining and starting lifetime are equal, so the particle has not aged yet.
            p.lifetime = p.startLifetime = 5.0f;
            system.GetCore().particles.AddParticle(p);
        }
    }

    // The component is dereferenced unchecked, so this is for systems made with withRenderer true.
    static ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        return *system.QueryComponent<ParticleSystemRenderer>();
    }

    // A mesh of the given sub-meshes, each one triangle of the first three vertices.
    Mesh& MakeTriangleMesh(int subMeshes, const std::vector<Vector3f>& positions = {
                                              Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)})
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        // Recorded right after creation, so that TearDown destroys the mesh even when a failed
        // assertion ends the test early.
        m_Meshes.push_back(mesh->GetInstanceID());
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetSubMeshCount(size_t(subMeshes), false);
        // The indices are fixed, so positions passed by a caller need at least three entries. All
        // sub-meshes share the same triangle.
        const uint32_t triangle[] = {0, 1, 2};
        for (int s = 0; s < subMeshes; ++s)
            mesh->SetIndices(triangle, 3, size_t(s), kPrimitiveTriangles);
        return *mesh;
    }

    // The world position of the first vertex of quad q of a billboard draw (drawn in view space).
    Vector3f QuadCornerInWorld(const RecordingGfxDevice::Draw& draw, size_t q, int corner) const
    {
        ParticleBillboardVertex vertex;
        // A quad has four vertices, so corner k of quad q is vertex 4q + k: corner 2 of quad 1 is
        // vertex 6. The bytes are copied out because the recorded buffer is a plain byte array,
        // not an array of vertex objects.
        std::memcpy(&vertex, draw.vertices.data() + (4 * q + size_t(corner)) * sizeof(vertex), sizeof(vertex));
        return m_Camera->GetCameraToWorldMatrix().MultiplyPoint3(vertex.position);
    }

    // Draws pile up from one Render call to the next, so a test that renders repeatedly clears
    // them in between.
    RecordingGfxDevice m_Device;
    Camera* m_Camera = nullptr;
    ChannelAssigns m_Channels;
    // Instance IDs of the meshes that TearDown still has to destroy.
    std::vector<int> m_Meshes;
};

TEST_F(ParticleRendering, TheStoredFormFollowsTheRendererFieldsInItsOrder)
{
    ParticleSystem& system = MakeSystem("stored");
    TypeTree tree;
    BuildTypeTree(RendererOf(system), tree);
    std::vector<std::string> names, types;
    // Walks the direct children of the root only, so the nested parts of a field such as a mesh
    // reference do not add names.
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
    {
        names.push_back(field.Name());
        types.push_back(field.Type());
    }
    // Stops the test on a shorter tree, because the iterator and index arithmetic below step back
    // twelve entries from the end.
    ASSERT_GE(names.size(), 12u);
    // The tree starts with fields from the base classes, so the comparison covers the last twelve.
    // A field added after m_Mesh3 shifts that window and fails the test, as does a change of
    // order.
    const std::vector<std::string> expected = {"m_RenderMode",      "m_MaxParticleSize", "m_CameraVelocityScale",
                                               "m_VelocityScale",   "m_LengthScale",     "m_SortingFudge",
                                               "m_NormalDirection", "m_SortMode",        "m_Mesh",
                                               "m_Mesh1",           "m_Mesh2",           "m_Mesh3"};
    EXPECT_EQ(expected, std::vector<std::string>(names.end() - 12, names.end()));
    EXPECT_EQ("int", types[types.size() - 12]);
    EXPECT_EQ("PPtr<Mesh>", types.back());
}

TEST_F(ParticleRendering, LoadingKeepsTheSizeLimitAndNormalDirectionInRange)
{
    struct Case
    {
        float maxSize, normalDirection;
        float expectedMaxSize, expectedNormalDirection;
    };
    // NaN compares false with everything, so its result depends on how a clamp is written. The
    // cases pin it down: a NaN size limit becomes 0, a NaN normal direction becomes 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The size limit is cut at 0 from below, while 2.0 passes unchanged, so 1 is no upper limit
    // for it. The normal direction is held between 0 and 1: 1.5 becomes 1 and -0.5 becomes 0.
    const Case cases[] = {
        {-1.0f, 1.5f, 0.0f, 1.0f}, {nan, -0.5f, 0.0f, 0.0f}, {0.25f, 0.3f, 0.25f, 0.3f}, {2.0f, nan, 2.0f, 1.0f}};
    ParticleSystemRenderer& renderer = RendererOf(MakeSystem("clamped"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxSize);
        renderer.GetGeometrySettings().maxParticleSize = c.maxSize;
        renderer.GetGeometrySettings().normalDirection = c.normalDirection;
        // Called directly on values set in memory, so the clamps are tested without reading a
        // stored object.
        renderer.CheckConsistency();
        EXPECT_EQ(c.expectedMaxSize, renderer.GetGeometrySettings().maxParticleSize);
        EXPECT_EQ(c.expectedNormalDirection, renderer.GetGeometrySettings().normalDirection);
    }
}

TEST_F(ParticleRendering, ParticlesAreDrawnAsQuadsInChunksOf5333)
{
    struct Case
    {
        size_t particles;
        std::vector<uint32_t> chunkVertices;
    };
    // Four vertices per particle: 5333 particles give 5333 * 4 = 21332 in one draw, and particle
    // 5334 goes into a second draw of 4. With no particles there is no draw at all, not an empty
    // one.
    const Case cases[] = {{0, {}}, {1, {4}}, {5333, {21332}}, {5334, {21332, 4}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.particles);
        // A new system for each case, so no particles carry over from the case before.
        ParticleSystem& system = MakeSystem("chunks");
        AddParticles(system, c.particles, Vector3f(0, 0, 5));
        m_Device.draws.clear();
        RendererOf(system).Render(0, m_Channels);
        // An assertion that ends the test, since the loop below indexes the draws by the expected
        // count.
        ASSERT_EQ(c.chunkVertices.size(), m_Device.draws.size());
        for (size_t i = 0; i < c.chunkVertices.size(); ++i)
        {
            EXPECT_EQ(c.chunkVertices[i], m_Device.draws[i].range.vertexCount);
            EXPECT_EQ(52u, m_Device.draws[i].stride);
        }
        // The vertices are already in view space when drawn, so a view matrix changed for the draw
        // has to be put back for whatever is drawn next. The check compares the translation part.
        const Matrix4x4f& view = m_Device.GetViewMatrix();
        EXPECT_EQ(m_Camera->GetWorldToCameraMatrix().GetPosition(), view.GetPosition()) << "the view is restored";
    }
}

TEST_F(ParticleRendering, NothingIsDrawnWithoutASystemOnTheGameObject)
{
    Kavri::GameObject& alone = MakeObject("alone", {ClassID(ParticleSystemRenderer)});
    // Besides recording nothing, the call has to return normally although there is no system to
    // read from.
    alone.QueryComponent<ParticleSystemRenderer>()->Render(0, m_Channels);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(ParticleRendering, ChildSystemsWithoutARendererAreDrawnByTheirParentInWorldSpace)
{
    ParticleSystem& parent = MakeSystem("parent");
    // The parent has no particles of its own, so whatever it draws comes from the systems below
    // it.
    TransformOf(parent.GetGameObject()).SetLocalPosition(Vector3f(10, 0, 0));
    ParticleSystem& child = MakeSystem("child", false, &parent.GetGameObject());
    // Set after the parenting, so the local position is exactly this one and the child stands at
    // (10, 5, 0) in the world.
    TransformOf(child.GetGameObject()).SetLocalPosition(Vector3f(0, 5, 0));
    // A renderer of its own ends the parent's walk at this object. Its 3 particles and the 4 of
    // belowIt are left out, which gives a count of 2 and not 9.
    ParticleSystem& drawsItself = MakeSystem("drawsItself", true, &child.GetGameObject());
    ParticleSystem& belowIt = MakeSystem("belowIt", false, &drawsItself.GetGameObject());
    // The child's particles are stored relative to its transform, so the parent's renderer has to
    // convert them with the child's matrix and not with its own.
    child.GetCore().settings.moveWithTransform = true;
    AddParticles(child, 2, Vector3f(1, 0, 0), 0.5f);
    AddParticles(drawsItself, 3);
    AddParticles(belowIt, 4);

    EXPECT_EQ(2u, ParticleSystemRenderer::CountRenderedParticles(parent, true));
    RendererOf(parent).Render(0, m_Channels);
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(8u, m_Device.draws[0].range.vertexCount) << "the child's two particles, not the ones below a renderer";
    // The midpoint of opposite corners is the quad's centre, whatever its size or facing. The
    // particle at local (1, 0, 0) under a child at (10, 5, 0) has to come out at (11, 5, 0).
    const Vector3f world =
        (QuadCornerInWorld(m_Device.draws[0], 0, 0) + QuadCornerInWorld(m_Device.draws[0], 0, 2)) * 0.5f;
    EXPECT_NEAR(11.0f, world.x, 1e-3f);
    EXPECT_NEAR(5.0f, world.y, 1e-3f);
    EXPECT_NEAR(0.0f, world.z, 1e-3f);
}

TEST_F(ParticleRendering, TheMeshCacheKeepsUsableMeshesInOrderAndForgetsDeletedOnes)
{
    ParticleSystemRenderer& renderer = RendererOf(MakeSystem("meshes"));
    Mesh& twoParts = MakeTriangleMesh(2);
    Mesh& onePart = MakeTriangleMesh(1);
    Mesh& other = MakeTriangleMesh(1);

    // Reference numbers and cache slots are different things: unusable references are dropped and
    // later ones close the gap. Here reference 1 lands in slot 0 and slot 1 stays empty.
    renderer.SetMeshReference(0, PPtr<Mesh>(&twoParts));
    renderer.SetMeshReference(1, PPtr<Mesh>(&onePart));
    EXPECT_EQ(&onePart, renderer.GetMeshSlot(0)) << "a mesh of two sub-meshes is skipped";
    EXPECT_EQ(nullptr, renderer.GetMeshSlot(1));
    EXPECT_EQ(3u, renderer.GetMeshSlotIndices(0).size());

    // The references are now other, onePart, other. All are usable, so slots and references line
    // up again.
    renderer.SetMeshReference(0, PPtr<Mesh>(&other));
    renderer.SetMeshReference(2, PPtr<Mesh>(&other));
    EXPECT_EQ(&other, renderer.GetMeshSlot(0));
    EXPECT_EQ(&onePart, renderer.GetMeshSlot(1));
    EXPECT_EQ(&other, renderer.GetMeshSlot(2)) << "a mesh named twice takes two slots";

    // The ID is read while the mesh still exists, and its entry is removed from m_Meshes so that
    // TearDown does not destroy it a second time.
    const int otherID = other.GetInstanceID();
    m_Meshes.erase(std::find(m_Meshes.begin(), m_Meshes.end(), otherID));
    DestroySingleObject(&other);
    // Deleting a mesh empties its slots in place. The others keep their numbers, so onePart is
    // still in slot 1 with an empty slot on either side.
    EXPECT_EQ(nullptr, renderer.GetMeshSlot(0));
    EXPECT_EQ(&onePart, renderer.GetMeshSlot(1));
    EXPECT_EQ(nullptr, renderer.GetMeshSlot(2));

    // Setting references fills the cache anew. With references 0 and 2 cleared, onePart is the one
    // usable mesh left and takes slot 0.
    renderer.SetMeshReference(0, PPtr<Mesh>());
    renderer.SetMeshReference(2, PPtr<Mesh>());
    EXPECT_EQ(&onePart, renderer.GetMeshSlot(0)) << "the usable meshes move up";
}

TEST_F(ParticleRendering, MeshParticlesCopyTheirMeshMovedAndScaledWithOffsetIndices)
{
    ParticleSystem& system = MakeSystem("mesh particles");
    // World-space particles, so the expected positions depend on the particle and the mesh alone.
    system.GetCore().settings.moveWithTransform = false;
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.GetGeometrySettings().renderMode = kGeometryMesh;
    renderer.SetMeshReference(0, PPtr<Mesh>(&MakeTriangleMesh(1)));
    AddParticles(system, 2, Vector3f(1, 2, 3), 2.0f);
    renderer.Render(0, m_Channels);
    ASSERT_EQ(1u, m_Device.draws.size());
    const RecordingGfxDevice::Draw& draw = m_Device.draws[0];
    EXPECT_EQ(6u, draw.range.vertexCount);
    // The second copy starts at vertex 3, so its indices 0, 1, 2 become 3, 4, 5. The extra
    // parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 4, 5}), draw.indices);
    // Each mesh vertex times size 2 plus (1, 2, 3): (1, 0, 0) becomes (3, 2, 3) and (0, 1, 0)
    // becomes (1, 4, 3). Both particles are alike, hence the v % 3 below.
    const Vector3f expected[] = {Vector3f(1, 2, 3), Vector3f(3, 2, 3), Vector3f(1, 4, 3)};
    for (size_t v = 0; v < 6; ++v)
    {
        Vector3f position;
        // The position is the first element of a vertex, so it is read at the start of each
        // stride.
        std::memcpy(&position, draw.vertices.data() + v * draw.stride, sizeof(position));
        EXPECT_EQ(expected[v % 3], position) << v;
    }
}

TEST_F(ParticleRendering, WithoutAUsableMeshTheMeshModeDrawsNothing)
{
    ParticleSystem& system = MakeSystem("no mesh");
    RendererOf(system).GetGeometrySettings().renderMode = kGeometryMesh;
    // With particles present, the empty draw list comes from the missing mesh and not from an
    // empty system.
    AddParticles(system, 3);
    RendererOf(system).Render(0, m_Channels);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(ParticleRendering, BoundsAreTurnedAndMovedByTheTransformButNotScaled)
{
    ParticleSystem& system = MakeSystem("bounds");
    Transform& transform = TransformOf(system.GetGameObject());
    transform.SetLocalPosition(Vector3f(5, 0, 0));
    // If the scale were applied, the local case would give a centre at 3 + 5 = 8 and an extent of
    // 3, in place of 6 and 1.
    transform.SetLocalScale(Vector3f(3, 3, 3));
    struct Case
    {
        bool moveWithTransform;
        Vector3f worldCenter;
    };
    // A box at (1, 0, 0) of half-size 1: local particles are moved with the transform; world ones
    // stay where they are.
    const Case cases[] = {{true, Vector3f(6, 0, 0)}, {false, Vector3f(1, 0, 0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.moveWithTransform);
        system.GetCore().settings.moveWithTransform = c.moveWithTransform;
        // The cases share one system, so the particle of the previous case is removed first.
        system.GetCore().particles.Resize(0);
        AddParticles(system, 1, Vector3f(1, 0, 0));
        // Written by hand in place of an update's result. The box is centred on the particle at
        // (1, 0, 0).
        system.GetCore().runtime.particleBounds = {Vector3f(0, -1, -1), Vector3f(2, 1, 1)};
        ParticleSystemRenderer& renderer = RendererOf(system);
        MinMaxAABB bounds;
        renderer.CombineBounds(system, bounds, true);
        renderer.SetLocalAABB(AABB(bounds));
        // The local box changes between cases while the transform does not, so the renderer is
        // marked dirty before its world box is read again.
        renderer.SetTransformDirty();
        AABB world;
        renderer.GetWorldAABB(world);
        EXPECT_TRUE(CompareApproximately(c.worldCenter, world.GetCenter(), 1e-4f)) << world.GetCenter().x;
        EXPECT_TRUE(CompareApproximately(Vector3f(1, 1, 1), world.GetExtent(), 1e-4f)) << world.GetExtent().x;
        // Marking the transform dirty has to queue the renderer for an update, and reading its
        // world box does not take it out of the queue.
        EXPECT_TRUE(renderer.IsInUpdateList());
    }
}
TEST_F(ParticleRendering, BatchedRenderersShareChunksOf5333Particles)
{
    struct Case
    {
        const char* what;
        std::vector<size_t> counts; // particles of each renderer of the run
        std::vector<uint32_t> drawnVertices;
    };
    // Particles of neighbouring renderers are added up: 2000 + 3333 fill exactly one chunk of
    // 21332 vertices, and one more starts a draw of 4. Empty systems neither draw nor split a run,
    // so 7 + 5 particles make a single draw of 48 vertices.
    const Case cases[] = {
        {"two renderers filling one chunk exactly", {2000, 3333}, {21332}},
        {"one particle more starts a second chunk", {2000, 3333, 1}, {21332, 4}},
        {"one large system draws itself in chunks", {5334}, {21332, 4}},
        {"empty systems are passed over", {0, 7, 0, 5}, {48}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<RenderMultipleMeshItem> items;
        for (size_t i = 0; i < c.counts.size(); ++i)
        {
            ParticleSystem& system = MakeSystem("batched");
            AddParticles(system, c.counts[i], Vector3f(float(i), 0, 5));
            RenderMultipleMeshItem item;
            item.renderer = &RendererOf(system);
            items.push_back(item);
        }
        m_Device.draws.clear();
        // The batch is run by the renderer of a further system, which is not among the items and
        // so adds no vertices.
        RendererOf(MakeSystem("runner"))
            .RenderMultiple(RenderMultipleMeshData{items.data(), int(items.size())}, m_Channels);
        std::vector<uint32_t> drawn;
        for (const RecordingGfxDevice::Draw& draw : m_Device.draws)
            drawn.push_back(draw.range.vertexCount);
        EXPECT_EQ(c.drawnVertices, drawn);
    }
}

TEST_F(ParticleRendering, InABatchEachSystemsQuadsFollowThePreviousOnes)
{
    ParticleSystem& left = MakeSystem("left");
    ParticleSystem& right = MakeSystem("right");
    left.GetCore().settings.moveWithTransform = false;
    right.GetCore().settings.moveWithTransform = false;
    AddParticles(left, 1, Vector3f(-2, 0, 0));
    AddParticles(right, 2, Vector3f(3, 0, 0));
    // Here the renderer that runs the batch is also its first item. The order of the items is the
    // order of the quads in the shared draw.
    const RenderMultipleMeshItem items[] = {{Matrix4x4f::identity, &RendererOf(left), 0, 0},
                                            {Matrix4x4f::identity, &RendererOf(right), 0, 0}};
    RendererOf(left).RenderMultiple(RenderMultipleMeshData{items, 2}, m_Channels);
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(12u, m_Device.draws[0].range.vertexCount);
    // One entry per quad: quad 0 belongs to the left system, quads 1 and 2 to the right one,
    // making 12 vertices in all.
    const float centres[] = {-2, 3, 3};
    for (size_t q = 0; q < 3; ++q)
    {
        const Vector3f centre =
            (QuadCornerInWorld(m_Device.draws[0], q, 0) + QuadCornerInWorld(m_Device.draws[0], q, 2)) * 0.5f;
        EXPECT_NEAR(centres[q], centre.x, 1e-3f) << q;
    }
    EXPECT_TRUE(RendererOf(left).AllowsBatching());
    // Changing the mode is enough: the answer follows the current setting, with no other call in
    // between.
    RendererOf(left).GetGeometrySettings().renderMode = kGeometryMesh;
    EXPECT_FALSE(RendererOf(left).AllowsBatching()) << "mesh particles draw alone";
}

TEST_F(ParticleRendering, StretchedParticlesBoundsReachTheirTails)
{
    ParticleSystem& system = MakeSystem("streaks");
    system.GetCore().settings.moveWithTransform = false;
    ParticleSystemRenderer& renderer = RendererOf(system);
    AddParticles(system, 1, Vector3f(0, 0, 0), 1.0f);
    system.GetCore().particles.velocity[0] = Vector3f(4, 0, 0);
    // The plain box of a size 1 particle at the origin, half a unit each way, entered by hand
    // because no update runs.
    system.GetCore().runtime.particleBounds = {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
    struct Case
    {
        int32_t mode;
        float minX;
    };
    // Two sizes back from the particle, plus 0.25 of the velocity: x -2 - 1.
    const Case cases[] = {{kGeometryBillboard, -0.5f}, {kGeometryStretched, -3.0f}};
    // Both scales are set in both cases, so the billboard case also shows that it ignores them.
    // The stretched box grows backwards only: its minimum reaches the tail's end at 0 - 2 - 1 =
    // -3, while its maximum stays at 0.5.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        renderer.GetGeometrySettings().renderMode = c.mode;
        renderer.GetGeometrySettings().lengthScale = 2.0f;
        renderer.GetGeometrySettings().velocityScale = 0.25f;
        MinMaxAABB bounds;
        renderer.CombineBounds(system, bounds, true);
        EXPECT_NEAR(c.minX, bounds.m_Min.x, 1e-5f);
        EXPECT_NEAR(0.5f, bounds.m_Max.x, 1e-5f);
    }
}
} // namespace

namespace
{
TEST_F(ParticleRendering, TheRendererTellsItsSystemItsModeAndVisibility)
{
    ParticleSystem& system = MakeSystem("seen");
    ParticleSystemRenderer& renderer = RendererOf(system);
    system.CheckConsistency(); // fast-forwardable settings
    EXPECT_FALSE(Particles::GetRendererState(system).inScene);
    // Only the setting is changed, with no notification, so GetRendererState has to reflect the
    // renderer's current mode.
    renderer.GetGeometrySettings().renderMode = Particles::kGeometryStretched;
    EXPECT_TRUE(Particles::GetRendererState(system).stretched);
    EXPECT_FALSE(system.CanFastForward()) << "stretched particles need their own bounds";
    renderer.GetGeometrySettings().renderMode = Particles::kGeometryBillboard;
    EXPECT_TRUE(Particles::GetRendererState(system).present);

    // A global that outlives this test, so its old value is kept and put back at the end.
    const bool wasPlaying = Kavri::IsWorldPlaying;
    Kavri::IsWorldPlaying = true;
    system.Play();
    system.GetCore().runtime.scriptModified = false;
    // The handle is made up, with no real scene entry behind it. It is set back to -1, meaning
    // none, before the renderer is torn down.
    renderer.NotifySceneHandleChange(0); // as if in the renderer scene
    // The calls have to come in this order: the system is playing first, going out of sight culls
    // it, and coming back into sight lifts that and lets it play on.
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(system.GetCore().runtime.culled) << "culled while no camera sees it";
    renderer.RendererBecameVisible();
    EXPECT_FALSE(system.GetCore().runtime.culled);
    EXPECT_TRUE(system.IsPlaying()) << "resumed";
    renderer.NotifySceneHandleChange(-1);
    Kavri::IsWorldPlaying = wasPlaying;
}
} // namespace

namespace
{
TEST_F(ParticleRendering, MeshParticlesCarryTangentsAndTheWidestTextureCoordinatesTheMaterialReads)
{
    ParticleSystem& system = MakeSystem("tangent meshes");
    system.GetCore().settings.moveWithTransform = false;
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.GetGeometrySettings().renderMode = kGeometryMesh;
    // Mesh 0: tangents along +x (w -1) and 3-wide second coordinates; mesh 1: 2-wide ones only.
    Mesh& wide = MakeTriangleMesh(1);
    // The -1 in w differs from the zeros expected for a mesh without tangents and shows that the
    // turn leaves w alone.
    const Vector4f tangents[3] = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1)};
    wide.SetTangents(tangents, 3);
    const float wideUv[9] = {0.5f, 0.25f, 0.75f, 0.5f, 0.25f, 0.75f, 0.5f, 0.25f, 0.75f};
    wide.SetUv(1, wideUv, 3, 3);
    Mesh& narrow = MakeTriangleMesh(1);
    const float narrowUv[6] = {0.1f, 0.2f, 0.1f, 0.2f, 0.1f, 0.2f};
    narrow.SetUv(1, narrowUv, 2, 3);
    renderer.SetMeshReference(0, PPtr<Mesh>(&wide));
    renderer.SetMeshReference(1, PPtr<Mesh>(&narrow));
    // Enough particles for both meshes to be picked; the two counters at the end fail the test if
    // either one is missing.
    AddParticles(system, 16);
    const float quarterTurn = 1.5707964f; // about y: x turns to -z
    for (size_t i = 0; i < 16; ++i)
        system.GetCore().particles.rotation[i] = quarterTurn;

    // A copy, so that m_Channels still has just position and colour for the second render below.
    ChannelAssigns channels = m_Channels;
    channels.Bind(kShaderChannelTexCoord1, 2);
    channels.Bind(kShaderChannelTangent, 3);
    renderer.Render(0, channels);
    ASSERT_EQ(1u, m_Device.draws.size());
    const RecordingGfxDevice::Draw& draw = m_Device.draws[0];
    // Position 12, normal 12 (a tangent brings it), colour 4, coordinates 0 (2 floats, unread but
    // below the read channel) and 1 (3 floats, the widest mesh's), tangent 16.
    ASSERT_EQ(64u, draw.stride);
    int wideSeen = 0, narrowSeen = 0;
    for (size_t v = 0; v < draw.range.vertexCount; ++v)
    {
        const uint8_t* vertex = draw.vertices.data() + v * draw.stride;
        float uv1[3], tangent[4];
        // Offsets follow from the layout: 12 + 12 + 4 + 8 = 36 for the second coordinates, and 12
        // more, 48, for the tangent.
        std::memcpy(uv1, vertex + 36, sizeof(uv1));
        std::memcpy(tangent, vertex + 48, sizeof(tangent));
        // The first coordinate tells the meshes apart, 0.5 for the wide one and 0.1 for the narrow
        // one, so the checks do not depend on which particle got which mesh.
        if (uv1[0] == 0.5f)
        {
            ++wideSeen;
            EXPECT_EQ(0.25f, uv1[1]);
            EXPECT_EQ(0.75f, uv1[2]);
            EXPECT_NEAR(0.0f, tangent[0], 1e-6f);
            EXPECT_NEAR(0.0f, tangent[1], 1e-6f);
            EXPECT_NEAR(-1.0f, tangent[2], 1e-6f) << "turned with the particle";
            EXPECT_EQ(-1.0f, tangent[3]) << "the handedness is kept";
        }
        else
        {
            ++narrowSeen;
            EXPECT_EQ(0.1f, uv1[0]);
            EXPECT_EQ(0.2f, uv1[1]);
            EXPECT_EQ(0.0f, uv1[2]) << "padded to the widest";
            // A sum of squares is zero only when x, y and z are all zero. The fourth component is
            // left unchecked here.
            EXPECT_EQ(0.0f, tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2])
                << "no tangents: zero";
        }
    }
    EXPECT_GT(wideSeen, 0);
    EXPECT_GT(narrowSeen, 0);

    // A material reading neither normals nor tangents nor coordinates gets positions and colours.
    m_Device.draws.clear();
    renderer.Render(0, m_Channels);
    ASSERT_EQ(1u, m_Device.draws.size());
    // A position of 12 bytes and a colour of 4. The tangents and coordinates the meshes hold do
    // not widen the vertex unless a channel reads them.
    EXPECT_EQ(16u, m_Device.draws[0].stride);
}
} // namespace
