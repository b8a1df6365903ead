// Intermediate renderers: initialisation (layer, sub-mesh, placement, visibility), the lists of
// the camera and the renderer scene owning them, their mesh going away, and their draws; the
// sprite kind drawn through the sprite renderers' path until its sprite goes away.
#include <cstring>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"

using namespace RenderersTests;

namespace
{
// Fixture that installs a recording device, so draws can be read back as data, and builds a
// four-vertex mesh with two one-triangle sub-meshes. Renderers belong to the list they are added
// to, either a camera's or the renderer scene's, so the tests keep plain pointers and never delete
// a renderer themselves.
class IntermediateRendering : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        SetGfxDevice(&device);
        mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(2, false);
        // The two triangles share the edge 1-2 but have different index lists, so the recorded
        // indices tell which sub-mesh was drawn.
        const uint32_t first[] = {0, 1, 2};
        const uint32_t second[] = {1, 3, 2};
        mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
        mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
    }
    void TearDown() override
    {
        // Renderers added with a null camera are in the scene's list. Emptying it first destroys
        // them while the mesh and the recording device still exist.
        GetRendererScene().ClearIntermediateRenderers();
        // A test that destroys the mesh itself sets this member to null, so the mesh is not
        // destroyed twice.
        DestroySingleObject(mesh);
        RenderersFixture::TearDown();
        // The device is a member of the fixture, so the global pointer to it must be reset before
        // the fixture goes away.
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice device;
    Mesh* mesh = nullptr;
};

TEST_F(IntermediateRendering, InitialisationFixesLayerSubMeshPlacementAndVisibility)
{
    struct Case
    {
        int layer;
        int subMesh;
        int expectedLayer;
        int expectedSubMesh;
    };
    // Layers 40 and -1 lie outside 0 to 31 and fall back to 0, as do sub-meshes 5 and -1 on a mesh
    // that has two. Layer 31 and sub-mesh 1 are the highest values that are kept.
    const Case cases[] = {{40, 5, 0, 0}, {-1, -1, 0, 0}, {31, 1, 31, 1}, {3, 0, 3, 0}};
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 2, 2));
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRendererUsingMeshBounds(
            matrix, mesh, PPtr<Kavri::Material>(), c.layer, kShadowCastingOff, false, c.subMesh, nullptr);
        EXPECT_EQ(c.expectedLayer, renderer->GetLayer()) << c.layer;
        EXPECT_EQ(1u << c.expectedLayer, renderer->GetLayerMask()) << c.layer;
        EXPECT_EQ(c.expectedSubMesh, renderer->GetSubsetIndex(0)) << c.subMesh;
        EXPECT_TRUE(renderer->IsVisibleInScene());
        EXPECT_TRUE(renderer->IsIntermediateRenderer());
        EXPECT_FALSE(renderer->IsTransformInfoDirty());
        EXPECT_EQ(kScaleUniform, renderer->GetTransformInfo().transformType);
        // The mesh spans 0 to 1 in x and y and is flat in z, so its centre and its extent are both
        // (0.5, 0.5, 0). The scale of 2 makes each (1, 1, 0).
        EXPECT_EQ(Vector3f(1, 1, 0), renderer->GetCachedWorldAABB().GetCenter());
    }
    const IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
    // The count has to hold before nodes and bounds are indexed. Nodes follow the order of adding,
    // so nodes[2] comes from the third case, with layer 31.
    ASSERT_EQ(4, list.Count());
    EXPECT_EQ(31, list.nodes[2].layer);
    EXPECT_EQ(Vector3f(1, 1, 0), list.bounds[0].GetExtent());
}

TEST_F(IntermediateRendering, ClearingAListFromAnIndexDestroysTheRenderersFromThereOn)
{
    Kavri::GameObject& holder = MakeObject("camera", {ClassID(Camera)});
    Camera& camera = *holder.QueryComponent<Camera>();
    MeshIntermediateRenderer* kept[3] = {};
    // The loop index doubles as the distance sort priority, so a survivor is recognised by its
    // value as well as by its pointer. Pointers 3 and 4 are not kept because those renderers are
    // destroyed below.
    for (int i = 0; i < 5; ++i)
    {
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRendererWithDistanceSortingOrder(
            Matrix4x4f::identity, mesh, uint16_t(i), AABB::zero, PPtr<Kavri::Material>(), 0, kShadowCastingOn, true, 0,
            &camera);
        if (i < 3)
            kept[i] = renderer;
    }
    // Each live renderer counts as one user of the mesh, so this count shows that renderers were
    // really destroyed and not just dropped from the list: 5, then 3, then 0.
    EXPECT_EQ(5u, mesh->GetIntermediateUserCount());
    camera.ClearIntermediateRenderers(3);
    EXPECT_EQ(3, camera.GetIntermediateRenderers().Count());
    EXPECT_EQ(3u, mesh->GetIntermediateUserCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(kept[i], camera.GetIntermediateRenderers().nodes[size_t(i)].renderer);
        EXPECT_EQ(i, kept[i]->GetDistanceSortPriority());
    }
    camera.ClearIntermediateRenderers();
    EXPECT_EQ(0u, mesh->GetIntermediateUserCount());
}

TEST_F(IntermediateRendering, DrawsItsSubMeshUntilTheMeshGoesAway)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    // Sub-mesh 1 is requested, so the draw must carry the second triangle's indices 1, 3, 2.
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
        Matrix4x4f::identity, mesh, AABB::zero, PPtr<Kavri::Material>(), 0, kShadowCastingOn, true, 1, nullptr);
    EXPECT_TRUE(renderer->AllowsBatching());
    renderer->Render(0, channels);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ((std::vector<uint16_t>{1, 3, 2}), device.draws[0].indices);

    // The renderer stays in the scene's list while its mesh is destroyed. Its mesh pointer must
    // become null, and a later Render must record nothing, so the draw count stays at 1.
    DestroySingleObject(mesh);
    mesh = nullptr;
    EXPECT_EQ(nullptr, renderer->GetMesh());
    EXPECT_FALSE(renderer->AllowsBatching());
    renderer->Render(0, channels);
    EXPECT_EQ(1u, device.draws.size());
}

TEST_F(IntermediateRendering, ASpriteRendererDrawsItsTintedSpriteUntilTheSpriteGoesAway)
{
    Sprite* sprite = MakeTriangleSprite();
    const uint16_t indices[] = {0, 1, 2};
    sprite->GetRenderData().SetIndices(indices, 3);

    SpriteIntermediateRenderer* renderer = new SpriteIntermediateRenderer();
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(5, 0, 0));
    // Layer 40 falls back to 0 as it does for mesh renderers. The byte tint converts to floats by
    // dividing by 255, so 51 becomes 0.2.
    renderer->Initialize(matrix, sprite, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), PPtr<Kavri::Material>(), 40,
                         ColorRGBA32(255, 0, 51, 255));
    AddIntermediateRenderer(*renderer, nullptr);
    EXPECT_EQ(0, renderer->GetLayer());
    EXPECT_EQ(ColorRGBAf(1.0f, 0.0f, 0.2f, 1.0f), renderer->GetColor());
    EXPECT_EQ(kShadowCastingOff, renderer->GetShadowCastingMode());
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_FALSE(renderer->AllowsBatching());
    EXPECT_EQ(1u, sprite->GetIntermediateUserCount());
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    EXPECT_NE(nullptr, renderer->GetCustomProperties()->FindVector(Tintral::FastPropertyName("_MainTex_TexelSize")));
    AABB world;
    renderer->GetWorldAABB(world);
    EXPECT_EQ(Vector3f(5, 0, 0), world.GetCenter()) << "placed by its matrix from the start";

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelColor, 1);
    renderer->Render(0, channels);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), device.draws[0].indices);
    // The sprite's own space (the device holds the matrix), then the tint as vertex colour.
    const RecordingGfxDevice::Draw& draw = device.draws[0];
    Vector3f second;
    // Vertex data is raw bytes, so the position is copied out, not read through a cast pointer.
    // One stride in is the second vertex; its x is 1 and not 6, so the translation by 5 was not
    // baked in.
    std::memcpy(&second, draw.vertices.data() + draw.stride, 12);
    EXPECT_EQ(Vector3f(1, 0, 0), second);
    const uint8_t expectedColor[4] = {255, 0, 51, 255};
    // The position takes three 4-byte floats, so the first vertex's colour starts at byte 12.
    EXPECT_EQ(0, std::memcmp(draw.vertices.data() + 12, expectedColor, 4));

    DestroySingleObject(sprite);
    EXPECT_EQ(nullptr, renderer->GetSprite());
    renderer->Render(0, channels);
    EXPECT_EQ(1u, device.draws.size());
}
} // namespace
