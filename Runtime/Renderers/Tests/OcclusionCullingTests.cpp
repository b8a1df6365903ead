// Occlusion culling through the occlusion module: three rooms in a row with a door, baked
// renderers placed at the front of the renderer scene in the data's order, rooms hidden behind
// a closed door (with one query slice and with six), portals that follow their game object's
// activity, data that fails the format check, and views where occlusion must equal frustum
// culling (every room seen, a camera outside every cell); the scene settings' stored form.
#include <algorithm>
#include <memory>
#include "External/Occlusion/OcclusionDataWriter.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/ObjectModel/Modules/ModuleManager.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::BoxRenderer;
using RenderingTests::RenderingFixture;
using RenderingTests::ScopedJobQueue;

OcclusionKit::Box RoomBox(int room)
{
    return OcclusionKit::Box{{-10, -10, 10.0f * float(room)}, {10, 10, 10.0f * float(room + 1)}};
}

// Rooms A, B, C along +z (each 20 x 20 x 10), a door (portal 0) between B and C. From A, B is
// seen openly and C through the door (or openly with `allOpen`); B sees A. Object i sits in room
// i; its user index is `userIndices[i]`. The portal's user index follows the renderers'.
std::vector<uint8_t> WriteRoomData(const int32_t userIndices[3], int32_t rendererArraySize, bool allOpen)
{
    OcclusionKit::DataWriter writer;
    for (int room = 0; room < 3; ++room)
        writer.AddCell(RoomBox(room));
    for (int room = 0; room < 3; ++room)
    {
        const float z = 10.0f * float(room) + 5;
        writer.AddObject(userIndices[room], uint32_t(room), OcclusionKit::Box{{-1, -1, z - 1}, {1, 1, z + 1}});
    }
    writer.AddPortal(rendererArraySize, 1, 2, OcclusionKit::Box{{-10, -10, 19.5f}, {10, 10, 20.5f}});
    writer.AddSight(0, 1);
    writer.AddSight(0, 2, allOpen ? std::vector<uint32_t>() : std::vector<uint32_t>{0});
    writer.AddSight(1, 0);
    return writer.Write();
}

std::vector<BaseRenderer*> VisibleRenderers(const CullResults& results)
{
    std::vector<BaseRenderer*> visible;
    for (const VisibleNode& node : results.visibleNodes)
        visible.push_back(node.renderer);
    return visible;
}

class OcclusionCullingFixture : public RenderingFixture
{
protected:
    void SetUp() override
    {
        // The renderer family first: the baked renderers are renderer components.
        RenderersTests::EnsureRendererClassesRegistered();
        RenderingFixture::SetUp();
        SetupOcclusionModule();
        ASSERT_NE(GetIUmbra(), nullptr);
        m_Settings = static_cast<SceneSettings*>(Object::Produce(ClassID(SceneSettings)));
        SetManagerPtrInContext(ManagerContext::kSceneSettings, m_Settings);
    }

    void TearDown() override
    {
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        GetRendererScene().ClearStaticRenderers();
        GetRendererScene().RebuildIfNeeded();
        SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
        RenderingFixture::TearDown();
        m_Dynamic.clear();
        CleanupOcclusionModule();
    }

    // A renderer component of one unit box around (0, 0, z), in the renderer scene.
    Renderer& MakeStaticRenderer(float z)
    {
        Kavri::GameObject& object = MakeObject("baked", Vector3f(0, 0, z));
        Renderer* renderer = static_cast<Renderer*>(Object::Produce(ClassID(MeshRenderer)));
        Kavri::GameObject::AddComponentInternal(object, *renderer);
        renderer->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        GetRendererScene().AddRenderer(renderer);
        return *renderer;
    }

    OcclusionPortal& MakePortal()
    {
        Kavri::GameObject& object = MakeObject("door", Vector3f(0, 0, 20));
        OcclusionPortal* portal = static_cast<OcclusionPortal*>(Object::Produce(ClassID(OcclusionPortal)));
        Kavri::GameObject::AddComponentInternal(object, *portal);
        return *portal;
    }

    // The three rooms with a baked renderer each (listed in the settings in the order C, A, B),
    // a dynamic box in B and one in C, and the door; the settings awake as after loading.
    void BuildRooms(bool allOpen = false)
    {
        for (int room = 0; room < 3; ++room)
            m_Baked[room] = &MakeStaticRenderer(10.0f * float(room) + 5);
        for (float z : {15.0f, 25.0f})
        {
            m_Dynamic.push_back(std::make_unique<BoxRenderer>(AABB(Vector3f(3, 0, z), Vector3f(0.5f, 0.5f, 0.5f))));
            GetRendererScene().AddRenderer(m_Dynamic.back().get());
        }
        m_Door = &MakePortal();
        m_Settings->GetPVSObjectsArray() = {PPtr<Renderer>(m_Baked[2]), PPtr<Renderer>(m_Baked[0]),
                                            PPtr<Renderer>(m_Baked[1])};
        m_Settings->GetPVSPortalsArray() = {PPtr<OcclusionPortal>(m_Door)};
        const int32_t userIndices[3] = {1, 2, 0};
        const std::vector<uint8_t> bytes = WriteRoomData(userIndices, 3, allOpen);
        m_Settings->SetOcclusionBytes(bytes.data(), bytes.size());
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    Camera& MakeRoomCamera(float z = 1)
    {
        Camera& camera = MakeCamera(Vector3f(0, 0, z));
        camera.SetEnabledInternal(true);
        camera.SetFov(90.0f);
        camera.SetNear(0.5f);
        camera.SetFar(100.0f);
        return camera;
    }

    std::vector<BaseRenderer*> Cull(Camera& camera, bool occlusion = true)
    {
        camera.SetUseOcclusionCulling(occlusion);
        CullResults results;
        camera.Cull(results);
        EXPECT_TRUE(results.isValid);
        return VisibleRenderers(results);
    }

    SceneSettings* m_Settings = nullptr;
    Renderer* m_Baked[3] = {};
    OcclusionPortal* m_Door = nullptr;
    std::vector<std::unique_ptr<BoxRenderer>> m_Dynamic;
};
} // namespace

TEST_F(OcclusionCullingFixture, BakedRenderersTakeTheFirstHandlesInDataOrder)
{
    BuildRooms();
    RendererScene& scene = GetRendererScene();
    EXPECT_TRUE(scene.NeedsRebuild());
    EXPECT_EQ(scene.GetStaticRendererCount(), 0);
    scene.RebuildIfNeeded();
    ASSERT_EQ(scene.GetStaticRendererCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(scene.GetNode(i).renderer, static_cast<BaseRenderer*>(m_Baked[i])) << i;
        EXPECT_EQ(scene.GetNode(i).occlusionObjectIndex, i);
        EXPECT_EQ(m_Baked[i]->GetSceneHandle(), i);
    }
    EXPECT_EQ(scene.GetDynamicCount(), 2);
    EXPECT_EQ(m_Door->GetPortalIndex(), 0);

    // A removed baked renderer leaves a hole; the static part keeps its size.
    scene.RemoveRenderer(1);
    EXPECT_EQ(scene.GetNode(1).renderer, nullptr);
    EXPECT_EQ(scene.GetStaticRendererCount(), 3);
    EXPECT_EQ(scene.GetRendererCount(), 5);

    // The settings going away clear the static part: holes go, the rest stays dynamic.
    DestroySingleObject(m_Settings);
    m_Settings = nullptr;
    EXPECT_EQ(scene.GetStaticRendererCount(), 0);
    EXPECT_EQ(scene.GetRendererCount(), 4);
    EXPECT_EQ(scene.GetOcclusionData(), nullptr);
}

TEST_F(OcclusionCullingFixture, BakedRendererNotLoadedLeavesAHole)
{
    BuildRooms();
    m_Settings->GetPVSObjectsArray()[1] = PPtr<Renderer>(); // user index 1: room A's renderer
    GetRendererScene().RebuildIfNeeded();
    RendererScene& scene = GetRendererScene();
    ASSERT_EQ(scene.GetStaticRendererCount(), 3);
    EXPECT_EQ(scene.GetNode(0).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(0).occlusionObjectIndex, 0);
    // Room A's renderer stays in the dynamic part and is culled there.
    EXPECT_GE(m_Baked[0]->GetSceneHandle(), 3);
    Camera& camera = MakeRoomCamera();
    const std::vector<BaseRenderer*> visible = Cull(camera);
    EXPECT_NE(std::find(visible.begin(), visible.end(), m_Baked[0]), visible.end());
}

TEST_F(OcclusionCullingFixture, ClosedDoorHidesTheRoomBehindIt)
{
    struct Case
    {
        const char* what;
        bool doorOpen;
        int workers;
    };
    const Case cases[] = {
        {"open, one slice", true, 0},
        {"closed, one slice", false, 0},
        {"open, six slices", true, 7},
        {"closed, six slices", false, 7},
    };
    BuildRooms();
    Camera& camera = MakeRoomCamera();
    for (const Case& c : cases)
    {
        ScopedJobQueue queue(c.workers);
        m_Door->SetOpen(c.doorOpen);
        std::vector<BaseRenderer*> expected = {m_Baked[0], m_Baked[1]};
        if (c.doorOpen)
            expected.push_back(m_Baked[2]);
        expected.push_back(m_Dynamic[0].get());
        if (c.doorOpen)
            expected.push_back(m_Dynamic[1].get());
        EXPECT_EQ(Cull(camera), expected) << c.what;
        // Without occlusion culling the camera sees all five.
        EXPECT_EQ(Cull(camera, false).size(), 5u) << c.what;
    }
}

TEST_F(OcclusionCullingFixture, PortalStateFollowsItsGameObject)
{
    BuildRooms();
    Camera& camera = MakeRoomCamera();
    Cull(camera); // builds the static part and the gates
    auto seesRoomC = [&]() {
        const std::vector<BaseRenderer*> visible = Cull(camera);
        return std::find(visible.begin(), visible.end(), m_Baked[2]) != visible.end();
    };
    m_Door->GetGameObject().Deactivate(kDeactivateNormal);
    m_Door->SetOpen(false);
    EXPECT_FALSE(m_Door->GetOpen());
    EXPECT_TRUE(seesRoomC()) << "an inactive door lets sight through";
    m_Door->GetGameObject().Activate();
    EXPECT_FALSE(seesRoomC()) << "activating it closes it";
    m_Door->GetGameObject().Deactivate(kDeactivateNormal);
    EXPECT_TRUE(seesRoomC()) << "deactivating it opens it";
    m_Door->GetGameObject().Activate();

    // A portal the data does not name only stores its state.
    OcclusionPortal& stray = MakePortal();
    EXPECT_EQ(stray.GetPortalIndex(), -1);
    stray.SetOpen(false);
    EXPECT_FALSE(stray.GetOpen());
    EXPECT_FALSE(seesRoomC());

    KavriTestSupport::LogCapture log;
    GetRendererScene().SetPortalOpen(1, true);
    GetRendererScene().SetPortalOpen(-1, true);
    EXPECT_EQ(log.Count("Invalid portal index"), 2);
    EXPECT_FALSE(seesRoomC());
}

// Where occlusion hides nothing, or cannot answer, the result is exactly frustum culling.
TEST_F(OcclusionCullingFixture, OcclusionThatCannotHideEqualsFrustumCulling)
{
    struct Case
    {
        const char* what;
        bool allOpen;
        float cameraZ;
    };
    const Case cases[] = {
        {"every room seen", true, 1},
        {"camera outside every cell", false, -5},
    };
    for (const Case& c : cases)
    {
        BuildRooms(c.allOpen);
        Camera& camera = MakeRoomCamera(c.cameraZ);
        m_Door->SetOpen(false);
        const std::vector<BaseRenderer*> withOcclusion = Cull(camera);
        EXPECT_EQ(withOcclusion, Cull(camera, false)) << c.what;
        EXPECT_EQ(withOcclusion.size(), 5u) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(OcclusionCullingFixture, ForeignDataWarnsAndCullsByFrustum)
{
    BuildRooms();
    const char foreign[] = "bytes of another baking tool, well over eighty bytes long so that only the check fails";
    KavriTestSupport::LogCapture log;
    m_Settings->SetOcclusionBytes(reinterpret_cast<const uint8_t*>(foreign), sizeof(foreign));
    EXPECT_TRUE(log.Contains("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion "
                             "culling data."));
    EXPECT_EQ(m_Settings->GetOcclusionData(), nullptr);
    EXPECT_FALSE(m_Settings->ShouldWriteForBuild());
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    Camera& camera = MakeRoomCamera();
    m_Door->SetOpen(false);
    EXPECT_EQ(Cull(camera).size(), 5u);
    EXPECT_EQ(GetRendererScene().GetStaticRendererCount(), 0);
}

TEST_F(OcclusionCullingFixture, SceneSettingsStoreTheDataImage)
{
    const int32_t userIndices[3] = {0, 1, 2};
    const std::vector<uint8_t> image = WriteRoomData(userIndices, 3, false);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t storedSize;
    };
    const Case cases[] = {
        {"with data", image, image.size()},
        {"without data", {}, 0},
    };
    for (const Case& c : cases)
    {
        m_Settings->SetOcclusionBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(m_Settings->ShouldWriteForBuild(), c.storedSize > 0) << c.what;
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        WriteObjectToArray(m_Settings, stored);
        // The level manager's base stores nothing: the array's length, its bytes, padding, then
        // two empty arrays.
        ASSERT_GE(stored.size(), 4 + c.storedSize + 8) << c.what;
        int32_t length;
        std::memcpy(&length, stored.data(), 4);
        EXPECT_EQ(size_t(length), c.storedSize) << c.what;
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + ptrdiff_t(c.storedSize), stored.begin() + 4)) << c.what;

        SceneSettings* copy = static_cast<SceneSettings*>(Object::Produce(ClassID(SceneSettings)));
        ReadObjectFromArray(copy, stored);
        IUmbra& umbra = *GetIUmbra();
        EXPECT_EQ(umbra.GetOcclusionDataSize(copy->GetOcclusionData()), int32_t(c.storedSize)) << c.what;
        EXPECT_EQ(umbra.GetStaticRendererCount(copy->GetOcclusionData()), c.storedSize > 0 ? 3 : 0) << c.what;
        DestroySingleObject(copy);
    }
}

namespace
{
// The stored layout down to the elements of arrays: "depth type name" per node.
std::string OcclusionLayoutOf(Object& object)
{
    TypeTree tree;
    BuildTypeTree(object, tree);
    std::string layout;
    if (tree.Root()->m_Version != 1)
        layout += "1 version " + std::to_string(tree.Root()->m_Version) + "\n";
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        if (node->m_Depth <= 3)
            layout += std::to_string(node->m_Depth) + " " + node.Type() + " " + node.Name() + "\n";
    }
    return layout;
}
} // namespace

TEST_F(OcclusionCullingFixture, StoredLayoutsOfTheThreeClasses)
{
    OcclusionPortal& portal = MakePortal();
    OcclusionArea* area = static_cast<OcclusionArea*>(Object::Produce(ClassID(OcclusionArea)));
    struct Case
    {
        Object* object;
        const char* layout;
    };
    const Case cases[] = {
        {m_Settings, "0 SceneSettings Base\n"
                     "1 vector m_PVSData\n2 Array Array\n3 int size\n3 UInt8 data\n"
                     "1 vector m_PVSObjectsArray\n2 Array Array\n3 int size\n3 PPtr<Renderer> data\n"
                     "1 vector m_PVSPortalsArray\n2 Array Array\n3 int size\n3 PPtr<OcclusionPortal> data\n"},
        {&portal, "0 OcclusionPortal Base\n"
                  "1 PPtr<GameObject> m_GameObject\n2 int m_FileID\n2 SInt64 m_PathID\n"
                  "1 bool m_Open\n"
                  "1 Vector3f m_Center\n2 float x\n2 float y\n2 float z\n"
                  "1 Vector3f m_Size\n2 float x\n2 float y\n2 float z\n"},
        {area, "1 version 2\n0 OcclusionArea Base\n"
               "1 PPtr<GameObject> m_GameObject\n2 int m_FileID\n2 SInt64 m_PathID\n"
               "1 Vector3f m_Size\n2 float x\n2 float y\n2 float z\n"
               "1 Vector3f m_Center\n2 float x\n2 float y\n2 float z\n"
               "1 bool m_IsViewVolume\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OcclusionLayoutOf(*c.object), c.layout);
    // Construction leaves the area empty; Reset gives the unit view volume.
    EXPECT_EQ(area->GetSize(), Vector3f(0, 0, 0));
    area->Reset();
    EXPECT_EQ(area->GetSize(), Vector3f(1, 1, 1));
    EXPECT_TRUE(area->IsViewVolume());
    EXPECT_EQ(portal.GetSize(), Vector3f(1, 1, 1));
    EXPECT_TRUE(portal.GetOpen());
    DestroySingleObject(area);
}

// Data that bakes no renderer still culls the dynamic ones against its cells (and the query's
// own index storage goes with the cull).
TEST_F(OcclusionCullingFixture, DataWithoutBakedRenderersCullsTheDynamicOnes)
{
    OcclusionKit::DataWriter writer;
    writer.AddCell(RoomBox(0));
    writer.AddCell(RoomBox(1));
    const std::vector<uint8_t> bytes = writer.Write();
    m_Settings->SetOcclusionBytes(bytes.data(), bytes.size());
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (float z : {5.0f, 15.0f})
    {
        m_Dynamic.push_back(std::make_unique<BoxRenderer>(AABB(Vector3f(0, 0, z), Vector3f(0.5f, 0.5f, 0.5f))));
        GetRendererScene().AddRenderer(m_Dynamic.back().get());
    }
    Camera& camera = MakeRoomCamera();
    const std::vector<BaseRenderer*> expected = {m_Dynamic[0].get()};
    EXPECT_EQ(Cull(camera), expected);
    EXPECT_EQ(GetRendererScene().GetStaticRendererCount(), 0);
    EXPECT_NE(GetRendererScene().GetOcclusionData(), nullptr);
}

// The module manager's setup publishes the module (its entry holds the rendering library's
// setup once RegisterRenderingCoreClasses ran) and its clean-up withdraws it.
TEST(OcclusionModuleRegistration, SetupPublishesAndCleanupWithdraws)
{
    RenderingTests::EnsureRenderingClassesRegistered();
    ASSERT_EQ(GetIUmbra(), nullptr);
    ModuleManager::Get().InvokeSetup();
    EXPECT_NE(GetIUmbra(), nullptr);
    ModuleManager::Get().InvokeCleanupAllModules();
    EXPECT_EQ(GetIUmbra(), nullptr);
}
