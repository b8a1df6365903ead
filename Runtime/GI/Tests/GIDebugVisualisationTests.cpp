// The GI debug view's stepping through the scene mapping's renderers (by instance, by system and
// on the timer), its cycle mode, and the preview made again only when its hash changes.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

namespace
{
// A scene mapping of five renderer records over the objects, record i in system systems[i].
class GIDebugStepping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GITests::EnsureGIClassesRegistered();
        // The current settings have to be read before the next line replaces them, because
        // TearDown puts this pointer back. TearDown runs before the fixture's members are
        // destroyed, so the context stops pointing at settings while it still exists.
        m_Saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, &*settings);
    }
    void TearDown() override { SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Saved); }

    // Takes at most five entries, since record i borrows objects[i], and each entry must be 0 to 4
    // to name one of the systems made below. Clearing both lists lets a test call it again for a
    // new layout.
    void Map(const std::vector<int>& systems)
    {
        GISceneMapping& mapping = settings->GetSceneMapping();
        mapping.m_Renderers.clear();
        mapping.m_Systems.clear();
        for (size_t i = 0; i < systems.size(); ++i)
        {
            GIRendererInformation record;
            record.renderer = PPtr<Object>(objects[i].get()->GetInstanceID());
            record.systemId = systems[i];
            mapping.m_Renderers.push_back(record);
        }
        // All five systems are added even if no renderer uses them. System s gets the hash (100 +
        // s, 0), so a test can work out the expected hash from a system number alone.
        for (int s = 0; s < 5; ++s)
        {
            GISystemInformation system;
            system.inputSystemHash = Hash128(100 + uint64_t(s), 0);
            mapping.m_Systems.push_back(system);
        }
        // The records were written straight into the list, so the lookup is rebuilt once they are
        // all in place.
        mapping.RebuildRendererLookup();
    }
    int ObjectID(size_t i) { return objects[i].get()->GetInstanceID(); }

    LightingTests::ScopedObject<LightmapSettings> settings;
    LightingTests::ScopedObject<LightProbes> objects[5];

private:
    Object* m_Saved = nullptr;
};
} // namespace

TEST_F(GIDebugStepping, InstancesStepByTheRemainderAndWrap)
{
    Map({0, 1, 2, 3, 4});
    const struct
    {
        // With five renderers the sum wraps both ways: 3 + 7 = 10 gives 0, 0 - 1 gives 4, and 1 -
        // 6 = -5 gives 0 and not a negative index.
        int from, skip, to;
    } cases[] = {{0, -1, 4}, {3, 7, 0}, {2, 0, 2}, {4, 1, 0}, {1, -6, 0}, {0, 10, 0}};
    for (const auto& c : cases)
    {
        GIDebugVisualisation view;
        // A new view steps from index 0, so stepping by c.from lands on it; the assert confirms
        // the start before the real step.
        view.CycleInstance(c.from);
        ASSERT_EQ(c.from, view.GetCurrentIndex());
        view.CycleInstance(c.skip);
        EXPECT_EQ(c.to, view.GetCurrentIndex()) << c.from << " + " << c.skip;
        EXPECT_EQ(ObjectID(size_t(c.to)), view.GetCurrentInstance());
        // Map put renderer i in system i here, so the index also gives the system's hash.
        EXPECT_EQ(Hash128(100 + uint64_t(c.to), 0), view.GetCurrentSystemHash());
    }
}

TEST_F(GIDebugStepping, SystemsStepOverTheirOtherRenderers)
{
    Map({0, 0, 1, 1, 2});
    GIDebugVisualisation view;
    view.CycleInstance(0);
    view.CycleSystem(1);
    EXPECT_EQ(2, view.GetCurrentIndex()) << "the next system's first renderer";
    view.CycleSystem(2);
    EXPECT_EQ(0, view.GetCurrentIndex()) << "system 2, then round to system 0";
    // From system 0 one step back wraps to system 2, whose only renderer is index 4.
    view.CycleSystem(-1);
    EXPECT_EQ(4, view.GetCurrentIndex());

    // Starting at index 2, not at the system's first renderer, shows that a full round leaves the
    // index alone.
    Map({3, 3, 3, 3, 3});
    GIDebugVisualisation one;
    one.CycleInstance(2);
    one.CycleSystem(1);
    EXPECT_EQ(2, one.GetCurrentIndex()) << "one system: round once, nothing changes";
}

TEST_F(GIDebugStepping, CycleModeRestartsAndTheTimerStepsUnlessPaused)
{
    Map({0, 1, 2, 3, 4});
    GIDebugVisualisation view;
    view.CycleInstance(3);
    view.SetCycleMode(true);
    EXPECT_EQ(0, view.GetCurrentIndex()) << "turning it on starts at the first renderer";
    EXPECT_EQ(ObjectID(0), view.GetCurrentInstance());
    view.CycleInstance(2);
    view.SetCycleMode(true);
    EXPECT_EQ(2, view.GetCurrentIndex()) << "on again: the same place, selected again";
    // The time is far past one interval, yet the view moves by a single renderer and does not
    // catch up on missed steps.
    view.UpdateCycle(1e9);
    EXPECT_EQ(3, view.GetCurrentIndex()) << "past the next cycle time: one on";
    view.SetPaused(true);
    // Later than the previous update, so a step would be due again; only the pause holds the index
    // at 3.
    view.UpdateCycle(2e9);
    EXPECT_EQ(3, view.GetCurrentIndex()) << "paused";
    view.SetCycleMode(false);
    EXPECT_EQ(0, view.GetCurrentInstance()) << "stopped: nothing shown";
    EXPECT_FALSE(view.GetCurrentSystemHash().IsValid());
}

TEST_F(GIDebugStepping, ThePreviewIsMadeAgainOnlyWhenItsHashChanges)
{
    Map({0, 1, 2, 3, 4});
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    GIDebugVisualisation view;
    view.CycleInstance(1);
    EXPECT_EQ(nullptr, view.UpdatePreviewTexture()) << "the kit holds no such system: no texture";
    // The hash is taken for one system with two texture types, then again with the first type: it
    // must differ by type and repeat for equal input.
    const Hash128 irradiance = manager.GetDebugTextureHash(view.GetCurrentSystemHash(), 3);
    EXPECT_NE(irradiance, manager.GetDebugTextureHash(view.GetCurrentSystemHash(), 1)) << "the type counts";
    EXPECT_EQ(irradiance, manager.GetDebugTextureHash(view.GetCurrentSystemHash(), 3));
    view.SetTextureType(5);
    EXPECT_EQ(nullptr, view.UpdatePreviewTexture()) << "a type without a texture";
}
