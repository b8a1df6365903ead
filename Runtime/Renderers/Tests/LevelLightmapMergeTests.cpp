// A scene loaded on top of the current one: its lightmaps are appended to the current lightmap
// settings, its renderers' lightmap indices move past the lightmaps already there, and its own
// settings object goes (or becomes the scene's when there is none).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Renderers/LevelLightmapMerge.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderersTests::RenderersFixture;

// The two values that mean "no lightmap".
const int kNone = 0xFFFF;
// Both values have to come through the merge unchanged. Adding an offset of 3 to 0xFFFE would give
// 0x10001, which no longer means "no lightmap".
const int kNoneToo = 0xFFFE;

// One run of the merge: the settings in place before it, the settings the loaded scene brings, and
// the state expected afterwards.
struct MergeCase
{
    const char* name;
    // When false, a null settings pointer is installed, and currentCount and currentMode are not
    // read.
    bool hasCurrent;
    int currentCount;
    int currentMode;
    int loadedCount;
    int loadedMode;
    // The static and dynamic indices of the loaded renderer, before and after.
    int before[2];
    int after[2];
    int mergedCount; // the current (or installed) settings' lightmaps afterwards
    bool loadedDestroyed;
    bool warnsOfMode;
};

// In the first row the current scene holds 3 lightmaps, so the loaded indices 1 and 0 become 1 + 3
// = 4 and 0 + 3 = 3, and the total is 3 + 2 = 5. In the last row nothing is appended: the loaded
// object itself is installed, so it must outlive the merge and the indices keep their values.
const MergeCase kCases[] = {
    {"both indices move past the current three", true, 3, 1, 2, 1, {1, 0}, {4, 3}, 5, true, false},
    {"both no-lightmap values stay", true, 3, 1, 2, 1, {kNoneToo, kNone}, {kNoneToo, kNone}, 5, true, false},
    {"a current scene without lightmaps moves nothing", true, 0, 1, 2, 1, {1, 0}, {1, 0}, 2, true, false},
    {"a loaded scene without lightmaps changes nothing", true, 3, 1, 0, 1, {1, 0}, {1, 0}, 3, true, false},
    {"a different mode warns and keeps the current one", true, 1, 2, 1, 0, {0, kNone}, {1, kNone}, 2, true, true},
    {"without current settings the loaded ones become the scene's", false, 0, 1, 2, 1, {1, 0}, {1, 0}, 2, false, false},
};

class LevelLightmapMergeTest : public RenderersFixture, public ::testing::WithParamInterface<MergeCase>
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        m_Saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    }
    void TearDown() override
    {
        // Whichever settings object the merge left installed belongs to the test and is destroyed
        // here. It has to be looked up before the saved pointer goes back, and the saved object is
        // skipped because it was there before the test.
        if (LightmapSettings* scene = GetLightmapSettingsPtr(); scene != nullptr && scene != m_Saved)
            DestroySingleObject(scene);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Saved);
        RenderersFixture::TearDown();
    }

    // Makes settings with count default lightmaps. Depending on the row, the object is destroyed
    // by the merge or by TearDown.
    static LightmapSettings* MakeSettings(int count, int mode)
    {
        LightmapSettings* settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
        settings->Reset();
        settings->SetLightmapsMode(mode);
        settings->SetLightmaps(std::vector<LightmapData>(size_t(count)));
        return settings;
    }

private:
    Object* m_Saved = nullptr;
};

TEST_P(LevelLightmapMergeTest, TheLoadedSceneJoinsTheCurrentOne)
{
    const MergeCase& c = GetParam();
    LightmapSettings* current = c.hasCurrent ? MakeSettings(c.currentCount, c.currentMode) : nullptr;
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, current);
    LightmapSettings* loaded = MakeSettings(c.loadedCount, c.loadedMode);
    // Taken now because the merge may destroy the object; afterwards only the ID can be used to
    // ask whether it still exists.
    const int loadedID = loaded->GetInstanceID();

    MeshRenderer& renderer = *MakeObject("loaded", {ClassID(MeshRenderer)}).QueryComponent<MeshRenderer>();
    renderer.SetLightmapIndexInt(c.before[kStaticLightmap], kStaticLightmap);
    renderer.SetLightmapIndexInt(c.before[kDynamicLightmap], kDynamicLightmap);
    // A renderer of the current scene, not in the queue: never touched.
    MeshRenderer& resident = *MakeObject("resident", {ClassID(MeshRenderer)}).QueryComponent<MeshRenderer>();
    // Index 0 is a real lightmap, so a merge that also moved this renderer would show up as 3 in
    // the first row.
    resident.SetLightmapIndexInt(0, kStaticLightmap);

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    queue.Add(renderer);
    KavriTestSupport::LogCapture log;
    MergeLevelLightmaps(queue);

    EXPECT_EQ(c.after[kStaticLightmap], renderer.GetLightmapIndices().indices[kStaticLightmap]);
    EXPECT_EQ(c.after[kDynamicLightmap], renderer.GetLightmapIndices().indices[kDynamicLightmap]);
    EXPECT_EQ(0, resident.GetLightmapIndices().indices[kStaticLightmap]);
    EXPECT_EQ(c.loadedDestroyed, Object::IDToPointer(loadedID) == nullptr);
    LightmapSettings* scene = GetLightmapSettingsPtr();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(c.hasCurrent ? current : loaded, scene);
    EXPECT_EQ(size_t(c.mergedCount), scene->GetLightmaps().size());
    EXPECT_EQ(c.mergedCount, scene->GetLightmapTextureCount()) << "the device textures follow the lightmaps";
    EXPECT_EQ(c.hasCurrent ? c.currentMode : c.loadedMode, scene->GetLightmapsMode());
    // The full text holds the modes of the one warning row, current 2 and loaded 0. The other rows
    // look for the shorter phrase, which is part of that message, and expect it to be absent.
    const std::string warning = c.warnsOfMode ? "The loaded level has a different lightmaps mode than the current one. "
                                                "Current: 2. Loaded: 0. Will use: 2."
                                              : "different lightmaps mode";
    EXPECT_EQ(c.warnsOfMode, log.Contains(warning)) << log.GetText();
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelLightmapMergeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MergeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // spaces, hyphens and the apostrophe become underscores. The row
                             // names must still differ afterwards, because test names have to be
                             // unique.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(RenderersFixture, AQueueWithoutLightmapSettingsLeavesTheRenderersAlone)
{
    MeshRenderer& renderer = *MakeObject("loaded", {ClassID(MeshRenderer)}).QueryComponent<MeshRenderer>();
    renderer.SetLightmapIndexInt(2, kStaticLightmap);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(renderer);
    // Without settings in the queue there is no offset to apply, so index 2 stays 2.
    MergeLevelLightmaps(queue);
    EXPECT_EQ(2, renderer.GetLightmapIndices().indices[kStaticLightmap]);
}
} // namespace
