// The mesh filter and the mesh renderer: the mesh handed from filter to renderer, the cached
// mesh and its messages, bounds of statically batched renderers, and the draws a scene built in
// code makes on the recording device, and the buffers a mesh hands out in the form draws take.
#include <algorithm>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

using namespace RenderersTests;
using Kavri::GameObject;

namespace
{
// The recording device, also counting the property blocks handed to it.
class PropertyCountingDevice : public RecordingGfxDevice
{
public:
    // The call is counted and the block's hash kept, so a test can check which block arrived
    // without holding on to the block itself.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        ++propertyBlocks;
        lastPropertyHash = block.GetHash();
    }
    int propertyBlocks = 0;
    uint32_t lastPropertyHash = 0;
};

// Meshes, objects and the counting device for one test. The device is set globally before a test
// builds anything, so what the mesh buffers create and what is drawn go to it.
class MeshRendering : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        SetGfxDevice(&device);
        Renderer::UpdateAllRenderersInternal();
    }
    void TearDown() override
    {
        // The base fixture goes first and the meshes after it, in reverse order of creation. The
        // device is unset last because destroying meshes may still need it.
        RenderersFixture::TearDown();
        for (auto it = m_Meshes.rbegin(); it != m_Meshes.rend(); ++it)
            DestroySingleObject(Object::IDToPointer(*it));
        m_Meshes.clear();
        SetGfxDevice(nullptr);
    }

    // Sub-mesh i is a unit quad at x = 2 i (four vertices of its own), its box centred at
    // (2 i + 0.5, 0.5, 0).
    Mesh& MakeMesh(int subMeshes, const char* name = "quads")
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        mesh->SetName(name);
        m_Meshes.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> positions;
        for (int i = 0; i < subMeshes; ++i)
            for (Vector3f corner : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)})
                positions.push_back(corner + Vector3f(2.0f * float(i), 0, 0));
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetSubMeshCount(size_t(subMeshes), false);
        for (int i = 0; i < subMeshes; ++i)
        {
            // Each quad has its own four vertices, so sub-mesh 1 starts at 4 and gets the indices
            // 4, 5, 6, 4, 6, 7.
            const uint32_t base = uint32_t(4 * i);
            const uint32_t triangles[] = {base, base + 1, base + 2, base, base + 2, base + 3};
            mesh->SetIndices(triangles, 6, size_t(i), kPrimitiveTriangles);
        }
        return *mesh;
    }

    // A game object with a filter and a renderer (in that order), awoken.
    GameObject& MakeMeshObject(Mesh* mesh, int materials)
    {
        GameObject& gameObject = MakeObject("mesh", {ClassID(MeshFilter), ClassID(MeshRenderer)});
        MeshFilter& filter = *gameObject.QueryComponent<MeshFilter>();
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        // The material count is set apart from the mesh's sub-mesh count, so a test may let them
        // differ. `mesh` may be null, which leaves a renderer with nothing to draw.
        renderer.SetMaterialCount(materials);
        filter.SetSharedMesh(mesh);
        // The filter awakes before the renderer, the same order in which the components were
        // added.
        filter.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        renderer.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        return gameObject;
    }

    static MeshRenderer& RendererOf(GameObject& gameObject) { return *gameObject.QueryComponent<MeshRenderer>(); }

    PropertyCountingDevice device;

private:
    std::vector<int> m_Meshes;
};

TEST_F(MeshRendering, TheFilterHandsItsMeshToARendererAddedLater)
{
    Mesh& mesh = MakeMesh(1);
    GameObject& gameObject = MakeObject("late", {ClassID(MeshFilter)});
    MeshFilter& filter = *gameObject.QueryComponent<MeshFilter>();
    // There is no renderer yet, so the mesh can reach one only when the component is added below.
    filter.SetSharedMesh(&mesh);

    MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(ClassID(MeshRenderer)));
    renderer->Reset();
    gameObject.AddComponentInternal(renderer);
    // Both the stored reference and the resolved pointer are checked, since a renderer keeps the
    // two separately.
    EXPECT_EQ(PPtr<Mesh>(&mesh), renderer->GetSharedMesh());
    EXPECT_EQ(&mesh, renderer->GetCachedMesh());

    // Clearing through the instantiation setter clears the renderer too.
    filter.SetInstantiatedMesh(nullptr);
    EXPECT_TRUE(filter.GetSharedMesh().IsNull());
    EXPECT_EQ(nullptr, renderer->GetCachedMesh());
}

TEST_F(MeshRendering, TheInstantiatedMeshIsMadeOnceAndReachesTheRenderer)
{
    Mesh& shared = MakeMesh(1, "shared");
    GameObject& gameObject = MakeMeshObject(&shared, 1);
    MeshFilter& filter = *gameObject.QueryComponent<MeshFilter>();
    // The first call copies the shared mesh, names the copy after it with " Instance" added, and
    // puts it in place of the shared one in both filter and renderer.
    Mesh* copy = filter.GetInstantiatedMesh();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&shared, copy);
    EXPECT_STREQ("shared Instance", copy->GetName());
    EXPECT_EQ(PPtr<Mesh>(copy), filter.GetSharedMesh());
    EXPECT_EQ(copy, RendererOf(gameObject).GetCachedMesh());
    // A second call returns the same copy; otherwise each access would make a copy of the copy.
    EXPECT_EQ(copy, filter.GetInstantiatedMesh());
    // The copy was not made by MakeMesh, so TearDown does not know it and the test destroys it.
    DestroySingleObject(copy);
}

TEST_F(MeshRendering, TheCachedMeshFollowsTheReferenceAndTheMeshsMessages)
{
    Mesh& first = MakeMesh(2, "first");
    Mesh& second = MakeMesh(2, "second");
    GameObject& gameObject = MakeMeshObject(nullptr, 2);
    MeshRenderer& renderer = RendererOf(gameObject);

    // The first mesh after loading keeps the stored sub-set indices.
    renderer.SetSubsetIndex(1, 0);
    renderer.SetSharedMesh(&first);
    EXPECT_TRUE(renderer.HasSubsetIndices());
    // Reading the transform info brings the bounds up to date and clears the dirty flag, so the
    // checks that follow show the effect of the next call alone.
    renderer.GetTransformInfo();

    // The same mesh again changes nothing.
    renderer.SetSharedMesh(&first);
    EXPECT_FALSE(renderer.IsBoundsDirty());
    EXPECT_TRUE(renderer.HasSubsetIndices());

    // Another mesh clears them.
    renderer.SetSharedMesh(&second);
    EXPECT_TRUE(renderer.IsBoundsDirty());
    EXPECT_FALSE(renderer.HasSubsetIndices());

    // Mesh changes dirty the placement; the additional streams do not.
    renderer.GetTransformInfo();
    renderer.SetAdditionalVertexStreams(&first);
    EXPECT_FALSE(renderer.IsBoundsDirty());
    EXPECT_EQ(&first, renderer.GetAdditionalVertexStreams());
    // The bounds are changed on the mesh, not on the renderer, so the flag can be set only if the
    // mesh tells its renderers.
    second.SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)));
    EXPECT_TRUE(renderer.IsBoundsDirty());
    AABB local;
    renderer.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(5, 5, 5), local.GetExtent());

    // A deleted mesh leaves the reference and zero bounds.
    const int secondID = second.GetInstanceID();
    DestroySingleObject(&second);
    // The resolved pointer is dropped while the reference keeps the ID of the deleted mesh.
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    EXPECT_EQ(secondID, renderer.GetSharedMesh().GetInstanceID());
    // The bounds are marked as changed, so the next query cannot answer with the old extent of 5.
    renderer.BoundsChanged();
    renderer.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetExtent());
}

TEST_F(MeshRendering, StaticBatchQueriesAndBoundsFollowTheSubsetIndices)
{
    // The three quads cover x from 0 to 1, 2 to 3 and 4 to 5.
    Mesh& combined = MakeMesh(3);
    struct Case
    {
        const char* what;
        bool withMesh;
        std::vector<uint32_t> subsets;
        Vector3f center;
        Vector3f extent;
        bool batched;
    };
    // The boxes follow from the quads' x ranges: sub-mesh 2 covers 4 to 5, so its centre is 4.5
    // and its extent 0.5; sub-meshes 1 and 2 together cover 2 to 5, giving 3.5 and 1.5. The order
    // of the sub-sets does not change the union. A sub-set without a mesh gives a zero box and
    // does not count as batched.
    const Case cases[] = {
        {"no sub-sets: the whole mesh", true, {}, Vector3f(2.5f, 0.5f, 0), Vector3f(2.5f, 0.5f, 0), false},
        {"one material: its sub-mesh", true, {2}, Vector3f(4.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), true},
        {"three materials: the union", true, {0, 2, 1}, Vector3f(2.5f, 0.5f, 0), Vector3f(2.5f, 0.5f, 0), true},
        {"two materials apart", true, {1, 2}, Vector3f(3.5f, 0.5f, 0), Vector3f(1.5f, 0.5f, 0), true},
        {"no mesh", false, {0}, Vector3f(0, 0, 0), Vector3f(0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeMeshObject(c.withMesh ? &combined : nullptr, 1);
        MeshRenderer& renderer = RendererOf(gameObject);
        dynamic_array<PPtr<Kavri::Material>> materials(kMemTempAlloc);
        // The case without sub-sets still needs one material, while the others have one per
        // sub-set.
        materials.resize(c.subsets.empty() ? 1 : c.subsets.size());
        dynamic_array<uint32_t> subsets(kMemTempAlloc);
        subsets.assign(c.subsets.begin(), c.subsets.end());
        renderer.SetMaterialArray(materials, subsets);
        renderer.BoundsChanged();
        AABB local;
        renderer.GetLocalAABB(local);
        EXPECT_EQ(c.center, local.GetCenter()) << c.what;
        EXPECT_EQ(c.extent, local.GetExtent()) << c.what;
        // The static batch index is the combined mesh's instance ID, or 0 for a renderer that is
        // not batched.
        EXPECT_EQ(c.batched ? combined.GetInstanceID() : 0, renderer.GetStaticBatchIndex()) << c.what;
        // Unlike the batch index, this ID depends on there being a mesh, whether or not sub-sets
        // are stored.
        EXPECT_EQ(c.withMesh ? combined.GetInternalMeshID() : 0u, renderer.GetMeshIDSmall()) << c.what;
    }
}

TEST_F(MeshRendering, ASceneBuiltInCodeDrawsEachSubMeshThroughTheDevice)
{
    Mesh& mesh = MakeMesh(2);
    GameObject& gameObject = MakeMeshObject(&mesh, 2);
    TransformOf(gameObject).SetLocalPosition(Vector3f(10, 0, 0));
    MeshRenderer& renderer = RendererOf(gameObject);
    // The update runs after the object is moved and before the scene is read, because the checks
    // below need the renderer in the scene with its new place.
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(renderer.IsInScene());
    const AABB& nodeBounds = GetRendererScene().GetBounds()[renderer.GetSceneHandle()];
    // The two quads cover x from 0 to 3, a box with centre 1.5 and extent 1.5; moved by 10 its
    // centre is at 11.5.
    EXPECT_EQ(Vector3f(11.5f, 0.5f, 0), nodeBounds.GetCenter());
    EXPECT_EQ(Vector3f(1.5f, 0.5f, 0), nodeBounds.GetExtent());
    EXPECT_EQ(kRendererMesh, GetRendererScene().GetNode(renderer.GetSceneHandle()).renderer->GetRendererType());

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    device.draws.clear();
    // Sub-mesh 0, 1, then an index past the last, which draws the last one.
    for (int subMesh : {0, 1, 7})
        renderer.Render(subMesh, channels);
    ASSERT_EQ(3u, device.draws.size());
    const std::vector<uint16_t> expected[] = {{0, 1, 2, 0, 2, 3}, {4, 5, 6, 4, 6, 7}, {4, 5, 6, 4, 6, 7}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(device.draws[i].indexed);
        EXPECT_EQ(expected[i], device.draws[i].indices) << i;
    }
    // No property block has been set on the renderer yet, so the three draws hand none over.
    EXPECT_EQ(0, device.propertyBlocks);

    // The property block goes to the device before the draw.
    MaterialPropertyBlock block(kMemTempAlloc);
    block.AddPropertyFloat(Tintral::FastPropertyName("_Tint"), 0.5f);
    renderer.SetPropertyBlock(block);
    renderer.Render(0, channels);
    EXPECT_EQ(1, device.propertyBlocks);
    // Equal hashes show that the block which arrived is the one stored on this renderer.
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), device.lastPropertyHash);

    // Without a mesh nothing is drawn.
    device.draws.clear();
    // The mesh is taken away through the filter, which passes the empty reference on to the
    // renderer.
    gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>());
    renderer.Render(0, channels);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(MeshRendering, TheMeshsDeclarationFollowsItsChannelsTheWantedOnesAndTheAdditionalStreams)
{
    Mesh& mesh = MakeMesh(1);
    // Normals are asked for although the mesh has none yet, so the same request can be repeated
    // once they are added.
    const uint32_t wanted = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
    VertexDeclaration* positionsOnly = mesh.GetMeshBuffers(wanted).vertexDecl;
    ASSERT_NE(nullptr, positionsOnly);
    // Asking again gives the same declaration object, so comparing pointers is enough to tell
    // whether it changed.
    EXPECT_EQ(positionsOnly, mesh.GetMeshBuffers(wanted).vertexDecl);

    const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    mesh.SetNormals(normals.data(), normals.size());
    VertexDeclaration* withNormals = mesh.GetMeshBuffers(wanted).vertexDecl;
    EXPECT_NE(positionsOnly, withNormals) << "the channels changed";
    EXPECT_EQ(mesh.GetMeshVertexFormat()->GetVertexDecl(wanted, nullptr), withNormals);

    const uint32_t positions = 1u << kShaderChannelVertex;
    // Channels that the mesh has but the caller does not want are left out, even now that normals
    // exist.
    EXPECT_EQ(mesh.GetMeshVertexFormat()->GetVertexDecl(positions, nullptr), mesh.GetMeshBuffers(positions).vertexDecl);

    Mesh& colored = MakeMesh(1, "colored");
    const std::vector<ColorRGBA32> colors(4, ColorRGBA32(255, 0, 0, 255));
    colored.SetColors(colors.data(), colors.size());
    // The buffers are requested for their effect on the mesh, before its vertex format is read
    // below; the result is not used.
    colored.GetMeshBuffers(positions);
    const uint32_t withColor = wanted | (1u << kShaderChannelColor);
    EXPECT_EQ(mesh.GetMeshVertexFormat()->GetVertexDecl(withColor, colored.GetMeshVertexFormat()),
              mesh.GetMeshBuffers(withColor, &colored).vertexDecl);
    // Asking with additional streams must not disturb the declaration kept for the mesh by itself.
    EXPECT_EQ(withNormals, mesh.GetMeshBuffers(wanted).vertexDecl);
}

// The one MeshBuffers of meshes and of the device's draw helpers: the mesh's streams, then the
// additional mesh's, each with its stride, reach the device's draw as they are.
TEST_F(MeshRendering, AMeshsBuffersListItsStreamsThenTheAdditionalOnesAndReachTheDrawAsTheyAre)
{
    Mesh& mesh = MakeMesh(1);
    Mesh& colored = MakeMesh(1, "colored");
    const std::vector<ColorRGBA32> colors(4, ColorRGBA32(255, 0, 0, 255));
    colored.SetColors(colors.data(), colors.size());
    const uint32_t wanted = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const MeshBuffers own = mesh.GetMeshBuffers(wanted);
    const MeshBuffers additional = colored.GetMeshBuffers(wanted);
    const MeshBuffers both = mesh.GetMeshBuffers(wanted, &colored);
    ASSERT_GT(own.streamCount, 0);
    ASSERT_GT(additional.streamCount, 0);
    // The two meshes' streams are added up but never exceed the fixed size of the stream array.
    ASSERT_EQ(both.streamCount, std::min(own.streamCount + additional.streamCount, int32_t(MeshBuffers::kMaxStreams)));
    for (int s = 0; s < both.streamCount; ++s)
    {
        // Index s runs over the mesh's own streams first; with one own stream, stream 1 must be
        // stream 0 of the additional mesh.
        const VertexStreamSource& expected =
            s < own.streamCount ? own.streams[s] : additional.streams[s - own.streamCount];
        EXPECT_EQ(expected.buffer, both.streams[s].buffer) << "stream " << s;
        EXPECT_EQ(expected.stride, both.streams[s].stride) << "stream " << s;
        EXPECT_GT(both.streams[s].stride, 0u);
    }

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    device.draws.clear();
    // The combined buffers are passed in ready-made, so this draws exactly what was compared
    // above.
    DrawMeshSubMeshBuffers(device, channels, mesh, both, 0);
    ASSERT_EQ(1u, device.draws.size());
    // Positions come from the first stream, so the recorded draw must have that stream's stride
    // even with the colour stream behind it.
    EXPECT_EQ(own.streams[0].stride, device.draws[0].stride);
}
} // namespace
