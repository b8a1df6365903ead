// An additively loaded scene's terrains move their baked lightmap index past the current scene's
// lightmaps when the terrain module's scene hook runs; a single load, a scene without lightmaps
// and a current scene without lightmaps move nothing, and a terrain without lightmap keeps none.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainLightmapShift.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

using namespace TerrainTests;

namespace
{
// Builds settings holding `count` default lightmap entries; the tests depend on how many there
// are, not on their contents. The caller must destroy the object.
LightmapSettings* MakeSettings(int count)
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
    settings->Reset();
    settings->SetLightmaps(std::vector<LightmapData>(size_t(count)));
    return settings;
}

class TerrainLightmapShiftTest : public TerrainSceneTest
{
protected:
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        m_Saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    }
    void TearDown() override
    {
        // Goes first: a test leaves one of m_Settings installed in the context, which would
        // otherwise keep pointing at a destroyed object after the loop below.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Saved);
        for (LightmapSettings* settings : m_Settings)
            DestroySingleObject(settings);
        TerrainSceneTest::TearDown();
    }
    // Records what it makes, so both the current and the loaded settings of a case live until
    // TearDown.
    LightmapSettings* Settings(int count) { return m_Settings.emplace_back(MakeSettings(count)); }

    std::vector<LightmapSettings*> m_Settings;

private:
    Object* m_Saved = nullptr;
};
} // namespace

TEST_F(TerrainLightmapShiftTest, AnAdditiveLoadMovesItsTerrainsPastTheCurrentLightmaps)
{
    const struct
    {
        const char* what;
        LoadLevelLoadingMode mode;
        int current, loaded;
        // The terrain's baked index around the call. A move adds the current scene's count, not
        // the loaded one's: 1 with 3 current lightmaps and 2 loaded gives 4, and index 0 gives 3.
        // The value -1 means no lightmap and must not become 2.
        int before, after;
    } cases[] = {
        {"additive: past the current three", kLoadAdditiveLevel, 3, 2, 1, 4},
        {"additive in the background too", kLoadAdditiveLevelAsync, 3, 2, 0, 3},
        {"a terrain without lightmap keeps none", kLoadAdditiveLevel, 3, 2, -1, -1},
        {"a single load moves nothing", kLoadLevel, 3, 2, 1, 1},
        {"a loaded scene without lightmaps moves nothing", kLoadAdditiveLevel, 3, 0, 1, 1},
        {"a current scene without lightmaps moves nothing", kLoadAdditiveLevel, 0, 2, 1, 1},
    };
    for (const auto& c : cases)
    {
        // Installed before the shift, as this count is the offset expected for the loaded terrain.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, Settings(c.current));
        Terrain& loaded = MakeTerrain();
        loaded.SetLightmapIndex(c.before, 0);
        // Left out of the queue below, though it has a valid index of 1, so a shift applied to
        // every existing terrain would fail the last check.
        Terrain& resident = MakeTerrain();
        resident.SetLightmapIndex(1, 0);
        AwakeFromLoadQueue queue(kMemTempAlloc);
        // The queue stands for the loaded scene: its own settings, whose count of 0 in one case
        // must prevent the move, and its terrain.
        queue.Add(*Settings(c.loaded));
        queue.Add(loaded);
        ShiftLoadedTerrainLightmaps(KavriStr("level1"), queue, c.mode);
        EXPECT_EQ(c.after, loaded.GetLightmapIndex()) << c.what;
        EXPECT_EQ(1, resident.GetLightmapIndex()) << c.what << ": a terrain of the current scene stays";
    }
}
