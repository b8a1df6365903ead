// The Terrain component and the terrain manager: the stored form (field order, version rules),
// lightmap indices, listing while enabled and the asset's users, renderer records per camera
// (layers, moves, flushes, cameras that go away), and height sampling through the manager.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace TerrainTests;
using KavriTestSupport::LogCapture;

namespace
{
// Walks only the direct children of the type tree's root, so a field nested inside another is not
// listed. The names come out in tree order, which is what lets a caller check the stored order and
// not just the set of fields.
std::vector<std::string> FieldNames(Object& object)
{
    TypeTree tree;
    BuildTypeTree(object, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        names.push_back(field.Name());
    return names;
}

// A terrain as version 2 stored it: no material type yet.
struct StoredVersion2Terrain
{
    // Stays null unless a test fills it in, and a null template is one of the two cases read back.
    PPtr<Kavri::Material> materialTemplate;
    // The record carries the component's type name, so its tree describes a Terrain although this
    // struct holds one field.
    static const char* GetTypeString() { return "Terrain"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Declares the old version ahead of the field. Without it the record would not count as
        // version 2, and the rule that derives the missing material type would have no reason to
        // run.
        transfer.SetVersion(2);
        transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    }
};
} // namespace

// Compares the whole list at once, so a field that is added, dropped, renamed or moved fails here.
// A change to the component's transfer function has to be matched in this list on purpose, because
// stored data depends on it.
TEST_F(TerrainSceneTest, StoredFieldsKeepTheirOrder)
{
    Terrain& terrain = MakeTerrain();
    const std::vector<std::string> expected = {"m_GameObject",
                                               "m_Enabled",
                                               "m_TerrainData",
                                               "m_TreeDistance",
                                               "m_TreeBillboardDistance",
                                               "m_TreeCrossFadeLength",
                                               "m_TreeMaximumFullLODCount",
                                               "m_DetailObjectDistance",
                                               "m_DetailObjectDensity",
                                               "m_HeightmapPixelError",
                                               "m_SplatMapDistance",
                                               "m_HeightmapMaximumLOD",
                                               "m_CastShadows",
                                               "m_DrawHeightmap",
                                               "m_DrawTreesAndFoliage",
                                               "m_ReflectionProbeUsage",
                                               "m_MaterialType",
                                               "m_LegacySpecular",
                                               "m_LegacyShininess",
                                               "m_UseDefaultSmoothness",
                                               "m_DefaultSmoothness",
                                               "m_MaterialTemplate",
                                               "m_LightmapIndex",
                                               "m_LightmapIndexDynamic",
                                               "m_LightmapTilingOffset",
                                               "m_LightmapTilingOffsetDynamic",
                                               "m_BakeLightProbesForTrees",
                                               "m_DynamicUVST",
                                               "m_ChunkDynamicUVST"};
    EXPECT_EQ(FieldNames(terrain), expected);
}

// Reads an old record into a live terrain and looks at the material type that the record itself
// does not hold. A stored template gives type 3, and a record without one gives type 1.
TEST_F(TerrainSceneTest, AVersion2TerrainTakesItsMaterialTypeFromTheTemplate)
{
    Scoped<Kavri::Material> material;
    const struct
    {
        bool withTemplate;
        int materialType;
    } cases[] = {{true, 3}, {false, 1}};
    for (const auto& c : cases)
    {
        // Each case gets a new terrain, so a type set by the first case cannot pass for the result
        // of the second.
        Terrain& terrain = MakeTerrain();
        StoredVersion2Terrain stored;
        if (c.withTemplate)
            stored.materialTemplate = PPtr<Kavri::Material>(&*material);
        // Stores the record together with its own type tree and reads it back by that tree, the
        // route that lets a record with fewer fields than the component be loaded.
        TransferTest::ReadStoredThroughTypeTree(stored, terrain);
        EXPECT_EQ(terrain.GetMaterialType(), c.materialType) << c.withTemplate;
        // The stored record had no asset field: the asset stays.
        EXPECT_EQ(terrain.GetTerrainDataID(), m_Data->GetInstanceID());
    }
}

// Checks the edges of the index range: 65534 is the largest index kept, 65535 turns into -1
// silently, and 70000 or -5 turn into -1 with an error.
TEST_F(TerrainSceneTest, LightmapIndicesThatDoNotFitAreRefusedAsNone)
{
    Terrain& terrain = MakeTerrain();
    // The columns are the index handed in, the index read back, and whether the error message is
    // expected.
    const struct
    {
        int index;
        int stored;
        bool error;
    } cases[] = {{-1, -1, false},    {0, 0, false},     {5, 5, false}, {65534, 65534, false},
                 {65535, -1, false}, {70000, -1, true}, {-5, -1, true}};
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the message of one bad index from being counted for
        // the next.
        LogCapture log;
        terrain.SetLightmapIndex(c.index, 0);
        EXPECT_EQ(terrain.GetLightmapIndex(), c.stored) << c.index;
        EXPECT_EQ(log.Contains("Lightmap index must be less than 65535"), c.error) << c.index;
    }
    // Shifting adds to a real index: 2 moved by 3 gives 5.
    terrain.SetLightmapIndex(2, 0);
    terrain.ShiftLightmapIndex(3);
    EXPECT_EQ(terrain.GetLightmapIndex(), 5);
    // -1 stands for no lightmap, so a shift has to leave it alone. Plain addition would give 2 and
    // attach the terrain to a lightmap it does not have.
    terrain.SetLightmapIndex(-1, 0);
    terrain.ShiftLightmapIndex(3);
    EXPECT_EQ(terrain.GetLightmapIndex(), -1);
    // The calls above all passed 0 as their second argument, and the realtime index has stayed at
    // none throughout.
    EXPECT_EQ(terrain.GetRealtimeLightmapIndex(), -1);
}

// Follows two lists that have to change together: the manager's list of active terrains and the
// asset's list of users. Enabling enters a terrain in both, and disabling takes it out of both.
TEST_F(TerrainSceneTest, EnabledTerrainsAreListedOnceAndUseTheirAsset)
{
    Terrain& first = MakeTerrain();
    Terrain& second = MakeTerrain();
    EXPECT_EQ(manager().GetActiveTerrains(), (std::vector<Terrain*>{&first, &second}));
    // With two terrains listed, the active one is the one at the front of the list.
    EXPECT_EQ(manager().GetActiveTerrain(), &first);
    // The terrain is already listed from being enabled, so adding it by hand must not make a
    // second entry.
    manager().AddTerrain(first);
    EXPECT_EQ(manager().GetActiveTerrains().size(), 2u);
    // The asset knows its users by the instance ID of the game object, not by that of the Terrain
    // component.
    EXPECT_TRUE(m_Data->HasUser(first.GetGameObjectInstanceID()));
    first.SetEnabled(false);
    EXPECT_EQ(manager().GetActiveTerrains(), std::vector<Terrain*>{&second});
    EXPECT_FALSE(m_Data->HasUser(first.GetGameObjectInstanceID()));
    first.SetEnabled(true);
    EXPECT_TRUE(m_Data->HasUser(first.GetGameObjectInstanceID()));
    // Another asset moves the user entry.
    Scoped<TerrainData> other;
    first.SetTerrainData(PPtr<TerrainData>(&*other));
    EXPECT_FALSE(m_Data->HasUser(first.GetGameObjectInstanceID()));
    EXPECT_TRUE(other->HasUser(first.GetGameObjectInstanceID()));
    // `other` is destroyed when the test body ends, so the terrain lets go of it first.
    first.SetTerrainData(PPtr<TerrainData>());
}

// One pass over two terrains, of which the camera's mask admits one. The other must stay out of
// the culled list and must not be given a renderer either.
TEST_F(TerrainSceneTest, ACullingPassMakesRenderersOnlyForTerrainsOnTheCamerasLayers)
{
    Terrain& ground = MakeTerrain(Vector3f(0, 0, 0), 0);
    Terrain& hidden = MakeTerrain(Vector3f(64, 0, 0), 5);
    // The mask has every bit set but bit 5, the layer of the second terrain, which makes it
    // 0xFFFFFFDF.
    Camera& camera = MakeCamera(Vector3f(32, 20, -50), ~(1u << 5));
    manager().CullAllTerrains(camera, camera.GetCullingMask());
    EXPECT_EQ(manager().GetCulledTerrains(), std::vector<Terrain*>{&ground});
    EXPECT_EQ(ground.GetCameraRendererCount(), 1u);
    EXPECT_EQ(hidden.GetCameraRendererCount(), 0u);
    // Stops the test on null, since the next check dereferences the renderer.
    ASSERT_NE(ground.GetTerrainRendererForCamera(camera), nullptr);
    // A root patch that has left kPatchNone shows that the pass worked through the quad tree and
    // did not merely create the renderer.
    EXPECT_EQ(ground.GetTerrainRendererForCamera(camera)->GetQuadTree().GetRoot().state != TerrainPatches::kPatchNone,
              true);
    // A second pass reuses the record.
    TerrainRenderer* renderer = ground.GetTerrainRendererForCamera(camera);
    // The address is compared, not the contents: building an equal renderer anew in each pass
    // would fail here.
    manager().CullAllTerrains(camera, camera.GetCullingMask());
    EXPECT_EQ(ground.GetTerrainRendererForCamera(camera), renderer);
}

// Takes one camera's record through the events that end it, in sequence: a move, a flush and the
// destruction of the camera. Each part starts from the state the previous one left, so the order
// of the steps matters.
TEST_F(TerrainSceneTest, RecordsGoWhenTheTerrainMovesTheAssetFlushesOrTheCameraGoesAway)
{
    Terrain& terrain = MakeTerrain();
    Camera& camera = MakeCamera(Vector3f(32, 20, -50));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    ASSERT_EQ(terrain.GetCameraRendererCount(), 1u);
    // Kept for comparing addresses only. The pass after the move replaces this renderer, so the
    // pointer must not be dereferenced from then on.
    const TerrainRenderer* before = terrain.GetTerrainRendererForCamera(camera);
    // Moves the terrain through its Transform, as a scene would. The next pass has to notice it,
    // because a renderer carries the position it was built for.
    terrain.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1, 0, 0));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    ASSERT_NE(terrain.GetTerrainRendererForCamera(camera), nullptr);
    EXPECT_EQ(terrain.GetTerrainRendererForCamera(camera)->GetTerrainPosition(), Vector3f(1, 0, 0));
    EXPECT_NE(terrain.GetTerrainRendererForCamera(camera), before);
    // A flush drops the records at once; the other bits wait for the next pass.
    terrain.OnTerrainChanged(static_cast<TerrainChangedFlags>(kTerrainChangedFlushAll | kTerrainChangedHeights));
    EXPECT_EQ(terrain.GetCameraRendererCount(), 0u);
    // The heights bit came together with the flush and is not left pending: with no records
    // remaining, there is nothing to update later.
    EXPECT_EQ(terrain.GetDirtyFlags(), kTerrainChangedNone);
    // Without the flush bit the change is only noted, and the following pass takes it up and
    // clears it.
    terrain.OnTerrainChanged(kTerrainChangedHeights);
    EXPECT_EQ(terrain.GetDirtyFlags(), kTerrainChangedHeights);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_EQ(terrain.GetDirtyFlags(), kTerrainChangedNone);
    // The same asset again keeps the record; the camera's destruction drops it at the next pass.
    terrain.SetTerrainData(PPtr<TerrainData>(&*m_Data));
    EXPECT_EQ(terrain.GetCameraRendererCount(), 1u);
    DestroyObjectHighLevel(&camera.GetGameObject());
    // The camera was the last object made, so its entry is at the back of the fixture's list. It
    // is removed because the object it names has just been destroyed.
    m_Objects.pop_back();
    // Called directly, since the only camera is gone and there is none left to run a pass with.
    terrain.CollectUnusedRenderers();
    EXPECT_EQ(terrain.GetCameraRendererCount(), 0u);
}

// Samples through the manager with an asset and a position given separately, then through the
// component, which supplies both itself.
TEST_F(TerrainSceneTest, HeightsAreSampledOnTheTerrainOnly)
{
    const float value = 1;
    // Raises the last column, x = 64, over all 65 rows and leaves the rest flat. A height of 1
    // there stands for 10 units, so the far edge reads 5 + 10 = 15 and the near corner reads the
    // base height, 5.
    m_Data->GetHeightmap().SetHeights(64, 0, 1, 65, std::vector<float>(65, value).data(), false);
    Scoped<TerrainData> notTerrain;
    const Vector3f at(100, 5, 200);
    // A comparison with NaN is false, so a range test that only looks for values outside the
    // terrain would let this one through. It has to count as a miss.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The terrain spans x from 100 to 164, both ends included: (164 - 100) / 64 = 1 is still a
    // hit, while 0.01 beyond either end is not.
    const struct
    {
        Vector3f world;
        bool hit;
        float height;
    } cases[] = {{Vector3f(164, 0, 232), true, 15}, // the far edge, u = 1, at the raised column
                 {Vector3f(100, 0, 200), true, 5},
                 {Vector3f(164.01f, 0, 232), false, 0},
                 {Vector3f(99.99f, 0, 232), false, 0},
                 {Vector3f(nan, 0, 232), false, 0}};
    for (const auto& c : cases)
    {
        // The -1 is a marker. A miss must leave the caller's variable untouched, so -1 is also the
        // value expected after one.
        float height = -1;
        EXPECT_EQ(manager().SampleTerrainHeight(&*m_Data, at, c.world, height), c.hit) << c.world.x;
        EXPECT_FLOAT_EQ(height, c.hit ? c.height : -1) << c.world.x;
    }
    float height = -1;
    Terrain& terrain = MakeTerrain();
    // The object handed over is the component and not its asset. The point lies on the terrain, so
    // the refusal can only come from the kind of object.
    EXPECT_FALSE(manager().SampleTerrainHeight(&terrain, at, at, height));
    // The component samples above its own position.
    EXPECT_FLOAT_EQ(terrain.SampleHeight(Vector3f(64, 0, 10)), 10);
    // With the asset taken away, sampling still returns, giving 0 and a message, and the bounds
    // shrink to zero extent.
    terrain.SetTerrainData(PPtr<TerrainData>());
    LogCapture log;
    EXPECT_EQ(terrain.SampleHeight(Vector3f(1, 0, 1)), 0);
    EXPECT_TRUE(log.Contains("Terrain has no valid TerrainData!"));
    EXPECT_EQ(manager().GetTerrainBounds(terrain).GetExtent(), Vector3f(0, 0, 0));
}

// Edits go to the asset alone. The terrain hears of them as dirty flags, the next culling pass
// applies them to the renderer, and a reload of the asset skips the waiting and drops the
// renderer.
TEST_F(TerrainSceneTest, TheAssetsEditsReachItsTerrainsRenderers)
{
    Terrain& terrain = MakeTerrain();
    Camera& camera = MakeCamera(Vector3f(32, 20, -50));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    const float value = 0.5f;
    // The last argument asks for the level-of-detail work to be delayed, which reaches the terrain
    // as a flag of its own in place of the plain heights flag.
    m_Data->GetHeightmap().SetHeights(3, 3, 1, 1, &value, true);
    EXPECT_EQ(terrain.GetDirtyFlags(), kTerrainChangedHeightsDelayLOD);
    // A smaller grid: the renderer must not keep patches the asset no longer has.
    m_Data->GetHeightmap().SetResolution(33);
    // No pass has run since the edit before, so its flag is still pending and the new one is added
    // to it.
    EXPECT_EQ(terrain.GetDirtyFlags(), kTerrainChangedHeightsDelayLOD | kTerrainChangedHeights);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    ASSERT_NE(terrain.GetTerrainRendererForCamera(camera), nullptr);
    // 33 x 33 samples give 2 x 2 patches and the root above them, 4 + 1 = 5.
    EXPECT_EQ(terrain.GetTerrainRendererForCamera(camera)->GetQuadTree().GetNodes().size(), 5u);
    // Loading the asset again flushes the renderers at once.
    m_Data->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(terrain.GetCameraRendererCount(), 0u);
}

// The renderer is made directly, with no terrain to pass on the asset's changes. It has to find
// out by itself, on reloading, that its tree no longer fits the grid.
TEST_F(TerrainSceneTest, ARendererReloadingAfterTheGridChangedBuildsAFreshTree)
{
    TerrainRenderer renderer(m_Data->GetInstanceID(), Vector3f(0, 0, 0));
    ASSERT_EQ(renderer.GetQuadTree().GetNodes().size(), 21u); // 65 x 65: 16 + 4 + 1 patches
    m_Data->GetHeightmap().SetResolution(33);
    // The two reload calls are tried in turn, one after the grid shrinks and the other after it
    // grows, since either may be the first to meet a new size.
    renderer.ReloadPrecomputedError();
    EXPECT_EQ(renderer.GetQuadTree().GetNodes().size(), 5u);
    m_Data->GetHeightmap().SetResolution(129);
    renderer.ReloadBounds();
    // 129 x 129 samples give 8 x 8 patches at the finest level: 64 + 16 + 4 + 1 = 85.
    EXPECT_EQ(renderer.GetQuadTree().GetNodes().size(), 85u);
}
