// Billboards: the asset's stored form, the renderer's placement and bounds, its registration
// with the batch manager and the per-camera renderer lists, the manager's groups and batch
// materials, the batch writer, the camera vectors, and draws on the recording device.
#include <chrono>
#include <cmath>
#include <future>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tests/Support/LogCapture.h"

using namespace RenderersTests;

namespace
{
// A single empty pass is enough here, as the tests check materials, properties and recorded draws,
// not pixels.
const char kBillboardShaderText[] =
    "Shader \"Test/Billboard\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }";
const float kBillboardTestPi = 3.14159265358979f;

// kSwap picks the byte order for both directions. Comparing the bytes read with the bytes written
// catches a field that is read too short or too long even when the values happen to agree.
template<bool kSwap> void CopyBillboardAsset(BillboardAsset& from, BillboardAsset& to)
{
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<kSwap>(from, kCopyValuesOnly);
    EXPECT_EQ(bytes.size(), TransferTest::ReadValue<kSwap>(bytes, to, kCopyValuesOnly));
}

class BillboardTest : public RenderersFixture
{
protected:
    // Users leave the manager while their assets still exist. The assets are destroyed last,
    // newest first, after the base fixture's own teardown, because renderers made in a test refer
    // to them.
    void TearDown() override
    {
        for (int id : m_Added)
            GetBillboardBatchManager().RemoveBillboard(id);
        RenderersFixture::TearDown();
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            DestroySingleObject(*it);
    }

    // An asset of `views` views whose card is a quad (4 vertices, 6 indices) unless given.
    BillboardAsset& MakeAsset(int views, Kavri::Material* material, int cardVertices = 4, int cardIndices = 6)
    {
        BillboardAsset* asset = static_cast<BillboardAsset*>(Object::Produce(ClassID(BillboardAsset)));
        asset->Reset();
        asset->SetName("tree");
        m_Assets.push_back(asset);
        BillboardData& data = asset->GetWritableData();
        data.width = 2.0f;
        data.bottom = 1.0f;
        data.height = 4.0f;
        for (int i = 0; i < views; ++i)
        {
            // The first component carries the view's number, so a test can tell which view a
            // stored coordinate came from. Odd views are marked as rotated: three views give 0, 1,
            // 0.
            data.imageTexCoords.push_back(Vector4f(float(i), 0.5f, 0.25f, 0.125f));
            data.rotated.push_back(uint8_t(i % 2));
        }
        // Vertices run in rows of two: (0, 0), (1, 0), (0, 1), (1, 1), and a fifth one lies at (0,
        // 2).
        for (int i = 0; i < cardVertices; ++i)
            data.vertices.push_back(Vector2f(float(i & 1), float(i >> 1)));
        // Indices cycle through the vertices: nine over five vertices give 0, 1, 2, 3, 4, 0, 1, 2,
        // 3. An asset without vertices must ask for no indices too, or the remainder would divide
        // by zero.
        for (int i = 0; i < cardIndices; ++i)
            data.indices.push_back(uint16_t(i % cardVertices));
        data.material = material;
        return *asset;
    }

    void AddUser(BillboardAsset& asset)
    {
        GetBillboardBatchManager().AddBillboard(asset.GetInstanceID());
        // Stored once per call, since each user is removed separately. An asset the manager
        // refuses is listed as well, so TearDown asks for its removal too.
        m_Added.push_back(asset.GetInstanceID());
    }

    BillboardRenderer& MakeBillboardRenderer(BillboardAsset& asset)
    {
        BillboardRenderer& renderer =
            *MakeObject("billboard", {ClassID(BillboardRenderer)}).QueryComponent<BillboardRenderer>();
        // Only the component and its asset are set up here. Tests that need the renderer in the
        // scene call AwakeFromLoad and the renderer update themselves.
        renderer.SetBillboard(&asset);
        return renderer;
    }

    // Renderers of the asset in a row along x (at 0, 1, 2, ...), updated, as a run's entries.
    std::vector<RenderMultipleMeshItem> MakeRowOfRenderers(BillboardAsset& asset, int count)
    {
        std::vector<RenderMultipleMeshItem> items;
        for (int i = 0; i < count; ++i)
        {
            BillboardRenderer& renderer = MakeBillboardRenderer(asset);
            renderer.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
            // The position is set before the updates so that the world matrix copied into the item
            // already contains it. Renderer 2 stands at x = 2, which is the value the draw tests
            // look for in the vertices.
            TransformOf(renderer.GetGameObject()).SetLocalPosition(Vector3f(float(i), 0, 0));
            Renderer::UpdateAllRenderersInternal();
            renderer.UpdateRenderer();
            RenderMultipleMeshItem item;
            item.renderer = &renderer;
            item.matrix = renderer.GetTransformInfo().worldMatrix;
            items.push_back(item);
        }
        return items;
    }

    TestMaterials m_Materials;
    // Assets in order of creation. A test that destroys one itself has to take it out of this list
    // first, or TearDown would destroy it again.
    std::vector<Object*> m_Assets;
    // One ID for each AddUser call. A test that removes a user itself also drops the ID here.
    std::vector<int> m_Added;
};

TEST_F(BillboardTest, TheAssetRoundTripsInBothByteOrdersWithItsFieldsInOrder)
{
    Kavri::Material* material = m_Materials.Make("tree", kBillboardShaderText);
    // With 3 views and 9 indices the two arrays take 3 and 18 bytes. The fields after them are
    // read correctly only if the padding to 4 and 20 bytes is written and read alike.
    BillboardAsset& source = MakeAsset(3, material, 5, 9);
    BillboardAsset& little = MakeAsset(0, nullptr, 0, 0);
    BillboardAsset& big = MakeAsset(0, nullptr, 0, 0);
    // The two copies differ only in byte order and must satisfy the same checks below.
    CopyBillboardAsset<false>(source, little);
    CopyBillboardAsset<true>(source, big);
    for (BillboardAsset* copy : {&little, &big})
    {
        const BillboardData& data = copy->GetData();
        EXPECT_EQ(2.0f, data.width);
        EXPECT_EQ(1.0f, data.bottom);
        EXPECT_EQ(4.0f, data.height);
        ASSERT_EQ(3u, data.imageTexCoords.size());
        EXPECT_EQ(Vector4f(2.0f, 0.5f, 0.25f, 0.125f), data.imageTexCoords[2]);
        ASSERT_EQ(3u, data.rotated.size());
        EXPECT_EQ(1, data.rotated[1]);
        ASSERT_EQ(5u, data.vertices.size());
        EXPECT_EQ(Vector2f(0.0f, 2.0f), data.vertices[4]);
        ASSERT_EQ(9u, data.indices.size());
        EXPECT_EQ(3, data.indices[8]);
        EXPECT_EQ(material->GetInstanceID(), data.material.GetInstanceID());
    }
    // Three rotation bytes and nine 16-bit indices are each padded to four bytes.
    const size_t bytes = TransferTest::WriteValue<false>(source, kCopyValuesOnly).size();
    EXPECT_EQ(0u, bytes % 4);

    TypeTree tree;
    BuildTypeTree(source, tree);
    EXPECT_STREQ("BillboardAsset", tree.Root().Type());
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        fields.push_back(field.Name());
    // The last eight names are compared, which leaves room for base class fields in front of them.
    // This check must be fatal, because with fewer fields the iterator end() - 8 would lie before
    // the beginning.
    ASSERT_GE(fields.size(), 8u);
    EXPECT_EQ((std::vector<std::string>{"width", "bottom", "height", "imageTexCoords", "rotated", "vertices", "indices",
                                        "material"}),
              std::vector<std::string>(fields.end() - 8, fields.end()));
}

TEST_F(BillboardTest, TheRendererIsPlacedByPositionAndScaleWithTheYawAside)
{
    BillboardAsset& asset = MakeAsset(1, nullptr);
    BillboardRenderer& renderer = MakeBillboardRenderer(asset);
    Transform& transform = TransformOf(renderer.GetGameObject());
    transform.SetLocalPosition(Vector3f(10, 0, 0));
    // Three different factors show which one is used where: x scales width and depth, y scales
    // height, and the 5 of z appears in none of the expected axes.
    transform.SetLocalScale(Vector3f(2, 3, 5));
    transform.SetLocalRotation(EulerToQuaternion(Vector3f(0, -30.0f * kBillboardTestPi / 180.0f, 0)));
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_FLOAT_EQ(2.0f, renderer.GetWidthScale());
    EXPECT_FLOAT_EQ(3.0f, renderer.GetHeightScale());
    // A yaw of -30 degrees is expected as a positive angle, 360 - 30 = 330 degrees, in radians.
    EXPECT_NEAR(330.0f * kBillboardTestPi / 180.0f, renderer.GetRotation(), 1e-4f);
    EXPECT_EQ(Vector3f(10, 0, 0), info.worldMatrix.GetPosition());
    EXPECT_EQ(Vector3f(2, 0, 0), info.worldMatrix.GetAxisX()) << "no rotation";
    EXPECT_EQ(Vector3f(0, 3, 0), info.worldMatrix.GetAxisY());
    EXPECT_EQ(Vector3f(0, 0, 2), info.worldMatrix.GetAxisZ()) << "depth scaled like the width";
    // Width 2, bottom 1, height 4.
    EXPECT_EQ(Vector3f(0, 3, 0), info.localAABB.GetCenter());
    EXPECT_EQ(Vector3f(1, 2, 2), info.localAABB.GetExtent());
    // The local centre (0, 3, 0) is scaled by 3 in y and moved by 10 in x, which gives (10, 9, 0).
    EXPECT_EQ(Vector3f(10, 9, 0), info.worldAABB.GetCenter());

    renderer.SetBillboard(PPtr<BillboardAsset>());
    AABB local;
    renderer.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetExtent()) << "no asset, no box";
}

TEST_F(BillboardTest, AssetsShareGroupsOfAtMostFourAssetsAndThirtyTwoViews)
{
    Kavri::Material* material = m_Materials.Make("tree", kBillboardShaderText);
    BillboardBatchManager& manager = GetBillboardBatchManager();
    // The manager is shared and may already hold groups, so the test compares against this count
    // instead of fixed numbers.
    const size_t groupsBefore = manager.GetGroupCount();
    std::vector<BillboardAsset*> assets;
    // Four assets of 4 views make 16 views, well below 32, so it is the limit of four assets that
    // sends the fifth to a second group.
    for (int i = 0; i < 5; ++i)
    {
        assets.push_back(&MakeAsset(4, material));
        AddUser(*assets.back());
    }
    EXPECT_EQ(groupsBefore + 2, manager.GetGroupCount()) << "four in the first group, one in the second";
    EXPECT_EQ(manager.GetRendererMaterial(assets[0]->GetInstanceID()),
              manager.GetRendererMaterial(assets[3]->GetInstanceID()));
    EXPECT_NE(manager.GetRendererMaterial(assets[0]->GetInstanceID()),
              manager.GetRendererMaterial(assets[4]->GetInstanceID()));

    // The batch material numbers the views of its slots continuously; rotated views negate z, w.
    Kavri::Material* batch = manager.GetRendererMaterial(assets[0]->GetInstanceID());
    ASSERT_NE(nullptr, batch);
    EXPECT_STREQ("BillboardBatchManager Material", batch->GetName());
    EXPECT_EQ(material->GetShader(), batch->GetShader());
    const KavriPropertySheet::ColorMap& colors = batch->GetSavedProperties().m_Colors;
    // The values are the number of views, views per radian and the index of the slot's first view.
    // Slots 0 and 1 hold 4 views each, so slot 2 starts at 8.
    EXPECT_EQ(ColorRGBAf(4.0f, 4.0f / (2.0f * kBillboardTestPi), 8.0f, 0.0f),
              colors.at(Tintral::FastPropertyName("_TreeInfo2")));
    // The stored order is width, height, bottom, which differs from the order of the asset's
    // fields.
    EXPECT_EQ(ColorRGBAf(2.0f, 4.0f, 1.0f, 0.0f), colors.at(Tintral::FastPropertyName("_TreeSize3")));
    // Slot 3 starts at view 12, so 13 is its view 1, which is odd and therefore rotated, and 14 is
    // its view 2, which keeps its signs.
    EXPECT_EQ(ColorRGBAf(1.0f, 0.5f, -0.25f, -0.125f), colors.at(Tintral::FastPropertyName("_ImageTexCoords13")));
    EXPECT_EQ(ColorRGBAf(2.0f, 0.5f, 0.25f, 0.125f), colors.at(Tintral::FastPropertyName("_ImageTexCoords14")));

    // 32 views go alone into a new group; 33 are refused with a message.
    BillboardAsset& full = MakeAsset(32, material);
    // The first group has no free slot, and the second already holds 4 views, so 32 more would
    // make 36.
    AddUser(full);
    EXPECT_EQ(groupsBefore + 3, manager.GetGroupCount());
    BillboardAsset& tooMany = MakeAsset(33, material);
    // The capture has to exist before the add that logs the message.
    KavriTestSupport::LogCapture log;
    AddUser(tooMany);
    EXPECT_TRUE(log.Contains("Tree 'tree' have too many billboard images (max 32)."));
    EXPECT_EQ(nullptr, manager.GetRendererMaterial(tooMany.GetInstanceID()));
    BillboardAsset& noMaterial = MakeAsset(2, nullptr);
    AddUser(noMaterial);
    EXPECT_EQ(nullptr, manager.GetRendererMaterial(noMaterial.GetInstanceID()));
    EXPECT_NE(nullptr, manager.GetRenderMesh(full.GetInstanceID()));

    // The last user of an asset takes it out; an empty group goes with it.
    manager.RemoveBillboard(assets[4]->GetInstanceID());
    // The user was removed by hand, so its ID leaves the list and TearDown does not remove it a
    // second time.
    m_Added.erase(std::find(m_Added.begin(), m_Added.end(), assets[4]->GetInstanceID()));
    // The removed asset was alone in its group, so the count drops from three above the start to
    // two. The groups of the first four assets and of the 32-view asset remain.
    EXPECT_EQ(groupsBefore + 2, manager.GetGroupCount());
    EXPECT_EQ(nullptr, manager.FindEntry(assets[4]->GetInstanceID()));
}

TEST_F(BillboardTest, TheUpdateFollowsChangedAndDeletedAssetsAndTheQualitySetting)
{
    Kavri::Material* material = m_Materials.Make("tree", kBillboardShaderText);
    BillboardBatchManager& manager = GetBillboardBatchManager();
    BillboardAsset& asset = MakeAsset(2, material);
    AddUser(asset);
    // The ID is kept apart because the manager is still queried with it after the asset has been
    // destroyed.
    const int id = asset.GetInstanceID();
    Kavri::Material* batch = manager.GetRendererMaterial(id);
    Mesh* mesh = manager.GetRenderMesh(id);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(4u, mesh->GetVertexCount());

    manager.Update();
    // The same pointer shows that an update without changes keeps the mesh.
    EXPECT_EQ(mesh, manager.GetRenderMesh(id)) << "nothing changed, nothing rebuilt";
    // Editing the data in place is enough: the next Update has to notice the change without being
    // told which asset it was.
    asset.GetWritableData().vertices.push_back(Vector2f(0.5f, 2.0f));
    manager.Update();
    ASSERT_NE(nullptr, manager.GetRenderMesh(id));
    EXPECT_EQ(5u, manager.GetRenderMesh(id)->GetVertexCount()) << "a changed outline makes a new mesh";
    asset.GetWritableData().height = 8.0f;
    manager.Update();
    // The asset is the first in its group, so its size is in slot 0: width 2, the new height 8,
    // bottom 1.
    EXPECT_EQ(ColorRGBAf(2.0f, 8.0f, 1.0f, 0.0f), manager.GetRendererMaterial(id)->GetSavedProperties().m_Colors.at(
                                                      Tintral::FastPropertyName("_TreeSize0")));

    Object* savedSettings = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    QualitySettings& quality = *static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality.Reset();
    // A temporary settings object takes the manager's place, so that the real settings stay
    // unchanged. The checks up to the restore are non-fatal, because a fatal one would return
    // early and leave the context pointing at this object.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, &quality);
    const bool saved = quality.GetCurrent().billboardsFaceCameraPosition;
    // The test flips whatever the default is and then flips it back, so the keyword is checked in
    // both states without assuming the initial one.
    quality.SetBillboardsFaceCameraPosition(!saved);
    manager.Update();
    EXPECT_EQ(!saved, manager.GetRendererMaterial(id)->IsKeywordEnabled("BILLBOARD_FACE_CAMERA_POS"));
    quality.SetBillboardsFaceCameraPosition(saved);
    manager.Update();
    EXPECT_EQ(saved, manager.GetRendererMaterial(id)->IsKeywordEnabled("BILLBOARD_FACE_CAMERA_POS"));
    // The material keeps its identity across both rebuilds, so renderers that hold the pointer see
    // the new values.
    EXPECT_EQ(batch, manager.GetRendererMaterial(id)) << "rebuilt in place";
    // The saved pointer goes back before the temporary object is destroyed, so the context does
    // not refer to a deleted manager.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, savedSettings);
    DestroySingleObject(&quality);

    // The asset is destroyed by the test, so it leaves the fixture's list first.
    m_Assets.erase(std::find(m_Assets.begin(), m_Assets.end(), &asset));
    DestroySingleObject(&asset);
    manager.Update();
    EXPECT_EQ(nullptr, manager.GetRendererMaterial(id)) << "a deleted asset leaves its group";
    EXPECT_EQ(nullptr, manager.GetRenderMesh(id));
}

TEST_F(BillboardTest, ARendererInTheSceneUsesItsAssetUntilItLeaves)
{
    Kavri::Material* material = m_Materials.Make("tree", kBillboardShaderText);
    BillboardAsset& asset = MakeAsset(2, material);
    BillboardRenderer& renderer = MakeBillboardRenderer(asset);
    renderer.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    // The renderer enters the scene through this update, and its registration with the manager is
    // checked right after it.
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsRegistered());
    const BillboardEntry* entry = GetBillboardBatchManager().FindEntry(asset.GetInstanceID());
    ASSERT_NE(nullptr, entry);
    // The single reference belongs to the renderer itself. AddUser was not called, so TearDown has
    // nothing to remove for this asset.
    EXPECT_EQ(1, entry->referenceCount);
    // Counted while the renderer is registered, so its own list is included. That is why the last
    // check expects one less.
    const size_t lists = GetBillboardRendererListCount();

    // The refresh hands the group's material and mesh to the renderer, which the following lines
    // compare with the manager's own.
    RefreshBillboardRendererLists();
    EXPECT_EQ(GetBillboardBatchManager().GetRendererMaterial(asset.GetInstanceID()), renderer.GetBatchMaterial());
    EXPECT_EQ(GetBillboardBatchManager().GetRenderMesh(asset.GetInstanceID()), renderer.GetBatchMesh());
    EXPECT_TRUE(renderer.AllowsBatching());
    EXPECT_EQ(renderer.GetBatchMaterial()->GetInstanceID(), renderer.GetMaterial(0).GetInstanceID());

    // Disabling has to undo the whole registration at once: the scene entry, the batch material
    // and the reference in the manager.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsRegistered());
    EXPECT_EQ(nullptr, renderer.GetBatchMaterial());
    EXPECT_EQ(nullptr, GetBillboardBatchManager().FindEntry(asset.GetInstanceID())) << "the last user is gone";
    RefreshBillboardRendererLists();
    EXPECT_EQ(lists - 1, GetBillboardRendererListCount()) << "the empty list is dropped at the next refresh";
}

TEST_F(BillboardTest, TheBatchWriterExpandsEachInstanceIntoItsSlotsCard)
{
    // The entries are filled by hand and never given to the manager, so the writer is tested
    // without assets or materials.
    BillboardEntry first;
    first.data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    first.data.indices = {0, 1, 2, 2, 1}; // five indices: two pairs and a single one
    BillboardEntry second;
    second.data.vertices = {Vector2f(0, 0), Vector2f(1, 1)};
    second.data.indices = {1, 0, 1};
    // Slot 1 is left empty, and the third instance below refers to it.
    const BillboardEntry* slots[kMaxBillboardGroupSlots] = {&first, nullptr, &second, nullptr};
    // The instance stream mixes floats with packed integers, so floats are stored by their bit
    // pattern.
    auto word = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    };
    // An instance takes eight words: the position, a word with the slot in its top byte and the
    // colour below it, and four more floats. The three instances use slots 0, 2 and 1, in that
    // order.
    const uint32_t instances[] = {word(1), word(2), word(3),  (0u << 24) | 0x000201u,
                                  word(4), word(5), word(6),  word(7),
                                  word(8), word(9), word(10), 2u << 24,
                                  word(1), word(1), word(0),  word(0),
                                  word(0), word(0), word(0),  1u << 24,
                                  word(1), word(1), word(0),  word(0)};
    BillboardBatchVertex vertices[8];
    uint16_t indices[16];
    int vertexCount = 0;
    int indexCount = 0;
    // The output indices start at 100, as if other vertices came before these. The result is 3
    // although the last instance adds no geometry.
    EXPECT_EQ(3, WriteBillboardBatch(vertices, indices, 100, slots, instances, 3, vertexCount, indexCount));
    EXPECT_EQ(5, vertexCount) << "an empty slot gives no geometry";
    ASSERT_EQ(8, indexCount);
    // The first card's 0, 1, 2, 2, 1 move up by 100. The second card starts after three vertices,
    // so its 1, 0, 1 move up by 103 and become 104, 103, 104.
    EXPECT_EQ((std::vector<uint16_t>{100, 101, 102, 102, 101, 104, 103, 104}),
              std::vector<uint16_t>(indices, indices + 8));
    // Vertex 4 is the second vertex of the second card. Its position is that of the instance,
    // while the corner of the card goes into u.
    EXPECT_EQ(Vector3f(8, 9, 10), Vector3f(vertices[4].x, vertices[4].y, vertices[4].z));
    EXPECT_EQ(2u << 24, vertices[4].color) << "the slot stays in the fourth byte";
    // The input's low bytes are 01, 02, 00. Exchanging the first and the third gives 00, 02, 01,
    // which reads as 0x00010200. The slot byte is 0 for this instance.
    EXPECT_EQ(0x00010200u, vertices[0].color) << "the first and third bytes swapped";
    EXPECT_EQ(1.0f, vertices[4].u);
    EXPECT_EQ(1.0f, vertices[4].instance[0]);
    // Vertices 1 and 2 both belong to the first instance and carry its extra floats 4, 5, 6, 7.
    EXPECT_EQ(5.0f, vertices[1].instance[1]);
    EXPECT_EQ(7.0f, vertices[2].instance[3]);
}

TEST_F(BillboardTest, CameraVectorsFollowTheForwardAxisOrTheRightAxisWhenLookingDown)
{
    Kavri::GameObject& holder = MakeObject("camera", {ClassID(Camera)});
    Camera& camera = *holder.QueryComponent<Camera>();
    struct Case
    {
        Vector3f euler; // degrees
        Vector3f tangent;
        // Radians, expected from 0 up to a full turn.
        float angle;
    };
    // The third column of the camera-to-world matrix points back out of the view.
    const Case cases[] = {{Vector3f(0, 0, 0), Vector3f(1, 0, 0), 3.0f * kBillboardTestPi / 2.0f},
                          {Vector3f(0, 90, 0), Vector3f(0, 0, -1), kBillboardTestPi},
                          {Vector3f(90, 0, 0), Vector3f(1, 0, 0), 3.0f * kBillboardTestPi / 2.0f}};
    // Unrotated, that column is (0, 0, -1), at -90 degrees from x towards z, expected as 3 pi / 2.
    // A yaw of 90 degrees turns it to (-1, 0, 0), at pi. A pitch of 90 degrees makes it vertical,
    // with no horizontal direction left, so the right axis (1, 0, 0) decides and the expected
    // values equal those of the unrotated camera.
    for (const Case& c : cases)
    {
        TransformOf(holder).SetLocalRotation(EulerToQuaternion(c.euler * (kBillboardTestPi / 180.0f)));
        // A new block for each case keeps a value of the previous case from passing as the result
        // of this one.
        MaterialPropertyBlock block;
        BillboardBatchManager::SetCameraProperties(camera, block);
        const Vector4f* tangent = block.FindVector(Tintral::FastPropertyName("_BillboardTangent"));
        ASSERT_NE(nullptr, tangent);
        EXPECT_NEAR(c.tangent.x, tangent->x, 1e-5f) << c.euler.y;
        EXPECT_NEAR(c.tangent.z, tangent->z, 1e-5f) << c.euler.y;
        EXPECT_NEAR(c.angle, *block.FindFloat(Tintral::FastPropertyName("_CameraXZAngle")), 1e-4f) << c.euler.x;
    }
}

TEST_F(BillboardTest, RunsDrawAsOneBatchUnlessTheirMeshesPassTheLimits)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Kavri::Material* material = m_Materials.Make("tree", kBillboardShaderText);
    struct Case
    {
        int cardVertices;
        int cardIndices;
        bool allowBatching;
        size_t draws;
        uint32_t firstDrawVertices; // of a single card: the vertices its indices reach
    };
    // Three quads merge into one draw of 3 x 4 = 12 vertices, or give three draws of 4 when
    // batching is off. Two cards of 40,000 vertices already make 80,000, more than 16-bit indices
    // can address, so those are drawn one by one. Their indices run from 0 to 5 and reach 6
    // vertices.
    const Case cases[] = {{4, 6, true, 1, 12}, {4, 6, false, 3, 4}, {40000, 6, true, 3, 6}};
    for (const Case& c : cases)
    {
        BillboardAsset& asset = MakeAsset(2, material, c.cardVertices, c.cardIndices);
        std::vector<RenderMultipleMeshItem> items = MakeRowOfRenderers(asset, 3);
        ASSERT_NE(nullptr, static_cast<BillboardRenderer*>(items[0].renderer)->GetBatchMaterial());
        RenderMultipleMeshData data;
        data.items = items.data();
        data.count = 3;
        data.allowDynamicBatching = c.allowBatching;
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, 0);
        // The device keeps recording across the cases, so earlier draws are dropped before the
        // call under test.
        device.draws.clear();
        items[0].renderer->RenderMultiple(data, channels);
        ASSERT_EQ(c.draws, device.draws.size()) << c.cardVertices << " " << c.allowBatching;
        EXPECT_EQ(c.firstDrawVertices, device.draws[0].range.vertexCount) << c.cardVertices;
        if (c.draws == 1)
        {
            // A vertex has 12 bytes of position, 4 of colour, 8 of texture coordinates and 16 of
            // instance data, 40 in all.
            EXPECT_EQ(40u, device.draws[0].stride);
            float x = 0.0f;
            // The offset skips two cards of four vertices, 320 bytes, and the position's x comes
            // first in the vertex.
            std::memcpy(&x, device.draws[0].vertices.data() + 2 * 4 * 40, 4);
            EXPECT_EQ(2.0f, x) << "the third billboard's cards stand at its position";
        }
    }
    // The device lives on this function's stack, so it is uninstalled before it goes out of scope.
    SetGfxDevice(nullptr);
}

// A recording device whose dynamic batches wait, on the client's render thread, until the test
// lets them go: the batch is read only after the drawing call has returned.
class HeldBatchDevice : public RecordingGfxDevice
{
public:
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* decl, int maxVertices, int maxIndices,
                              GfxPrimitiveType topology) override
    {
        // A safety net only: the test lets the batch go right after the drawing call.
        release.wait_for(std::chrono::minutes(2));
        RecordingGfxDevice::BeginDynamicBatching(channels, channelMask, stride, decl, maxVertices, maxIndices,
                                                 topology);
    }
    // Has to be set before the first batch, as waiting on a future without shared state is
    // undefined. Once the promise is fulfilled, later waits return at once.
    std::shared_future<void> release;
};

TEST_F(BillboardTest, TheRenderThreadReadsABatchAfterTheDrawingCallHasReturned)
{
    // The batch format's declarations were made for other tests' devices.
    GetBillboardBatchVertexFormat()->ClearDeclarations();
    std::promise<void> released;
    HeldBatchDevice real;
    real.release = released.get_future().share();
    GfxDeviceClient client(true, false, 256 * 1024);
    // The client records the calls on this thread and replays them on the real device, whose batch
    // start then blocks.
    client.AdoptRealDevice(real, true);
    SetGfxDevice(&client);
    BillboardAsset& asset = MakeAsset(2, m_Materials.Make("tree", kBillboardShaderText));
    std::vector<RenderMultipleMeshItem> items = MakeRowOfRenderers(asset, 3);
    ASSERT_NE(nullptr, static_cast<BillboardRenderer*>(items[0].renderer)->GetBatchMaterial());
    RenderMultipleMeshData data;
    data.items = items.data();
    data.count = 3;
    data.allowDynamicBatching = true;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    items[0].renderer->RenderMultiple(data, channels);
    // The drawing call has returned by now and its locals are gone. A batch that still pointed to
    // them would read stale data from here on.
    released.set_value();
    // Waits for the render thread to finish, so the recorded draws can be read from this thread.
    client.FinishRendering();

    ASSERT_EQ(1u, real.draws.size());
    ASSERT_EQ(12u, real.draws[0].range.vertexCount);
    // Each billboard is checked, because instance data shared between items would show up as the
    // same x in several of them.
    for (int billboard = 0; billboard < 3; ++billboard)
    {
        float x = -1.0f;
        std::memcpy(&x, real.draws[0].vertices.data() + size_t(billboard) * 4 * 40, 4);
        EXPECT_EQ(float(billboard), x) << "billboard " << billboard << "'s cards stand at its position";
    }
    // The declarations were made through this client, so they are cleared while it is still the
    // current device and before it is destroyed.
    GetBillboardBatchVertexFormat()->ClearDeclarations();
    SetGfxDevice(nullptr);
}
} // namespace

namespace
{
TEST_F(BillboardTest, ObjectsTheManagerMadeAndOthersDestroyedAreNotDestroyedAgain)
{
    Kavri::Material* material = m_Materials.Make("tree", kBillboardShaderText);
    BillboardAsset& asset = MakeAsset(2, material);
    AddUser(asset);
    // Both pointers are fetched while the manager still holds the asset, as the test destroys the
    // objects behind its back.
    Mesh* mesh = GetBillboardBatchManager().GetRenderMesh(asset.GetInstanceID());
    Kavri::Material* batch = GetBillboardBatchManager().GetRendererMaterial(asset.GetInstanceID());
    ASSERT_NE(nullptr, mesh);
    ASSERT_NE(nullptr, batch);
    // As the engine's shutdown does before the manager's clean-up.
    DestroySingleObject(mesh);
    DestroySingleObject(batch);
    // The entry still names the two destroyed objects, so the removal has to notice that they are
    // gone instead of destroying them again.
    GetBillboardBatchManager().RemoveBillboard(asset.GetInstanceID());
    // The asset's only user has just been removed, so TearDown must not do it once more.
    m_Added.clear();
    EXPECT_EQ(nullptr, GetBillboardBatchManager().FindEntry(asset.GetInstanceID()));
}
} // namespace
