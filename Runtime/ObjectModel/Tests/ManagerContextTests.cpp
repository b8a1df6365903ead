// The manager context: its slots and class IDs, slots emptied when their manager is destroyed,
// the slots refilled after a scene load (default managers for missing ones, the first of
// duplicates), level managers collected and destroyed, and the validation of global managers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"

using namespace ObjectModelTests;

namespace
{
// The manager context is shared by the whole process, so each test gets empty slots and puts the
// old contents back afterwards. Managers that a test creates are found by comparing the live ones
// with those recorded in SetUp, so tests need not destroy them themselves.
class ManagerContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The object model comes first, since the context looks up class IDs by class name.
        EnsureObjectModelInitialized();
        InitializeManagerContext();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            // Saved before the slot is emptied; a slot that was already empty is saved as null and
            // restored as null.
            m_SavedSlots[slot] = GetManagerPtrFromContext(slot);
            SetManagerPtrInContext(slot, nullptr);
        }
        dynamic_array<int> existing(kMemTempAlloc);
        // Finds objects of the class and of those derived from it, so global and level managers
        // are both recorded.
        Object::FindAllDerivedObjects(ClassID(GameManager), &existing);
        m_ExistingManagers.insert(existing.begin(), existing.end());
    }
    void TearDown() override
    {
        dynamic_array<int> managers(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(GameManager), &managers);
        for (int id : managers)
        {
            // Managers that were alive before the test belong to someone else and are left alone.
            // Those that the test already destroyed no longer appear in the list.
            if (m_ExistingManagers.count(id) == 0)
                DestroySingleObject(Object::IDToPointer(id));
        }
        // Comes after the destruction, which empties slots too. Writing each slot last makes the
        // saved contents final, whatever the test or the cleanup left there.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, m_SavedSlots[slot]);
    }

    // The object enters no slot by itself. TearDown destroys it only if its class derives from
    // GameManager; a test that produces something else must destroy it.
    Object* Produce(int classID) { return Object::Produce(classID); }

    Object* m_SavedSlots[ManagerContext::kManagerCount] = {};
    // Instance IDs rather than pointers, because an address can be used again after an object
    // dies.
    std::set<int> m_ExistingManagers;
};
} // namespace

TEST_F(ManagerContextTest, SlotsTakeTheClassIDsOfTheirClassNames)
{
    // A sample of slots with names and IDs written out, so a shift in the slot order is noticed.
    // The loop after it checks all slots, but only for agreement between name and ID.
    const struct
    {
        int slot;
        const char* name;
        int classID;
    } cases[] = {
        {ManagerContext::kTagManager, "TagManager", ClassID(TagManager)},
        {ManagerContext::kInputManager, "InputManager", ClassID(InputManager)},
        {ManagerContext::kQualitySettings, "QualitySettings", ClassID(QualitySettings)},
        {ManagerContext::kRuntimeInitializeOnLoadManager, "RuntimeInitializeOnLoadManager",
         ClassID(RuntimeInitializeOnLoadManager)},
        {ManagerContext::kSceneSettings, "SceneSettings", ClassID(SceneSettings)},
        {ManagerContext::kRenderSettings, "RenderSettings", ClassID(RenderSettings)},
        {ManagerContext::kNavMeshSettings, "NavMeshSettings", ClassID(NavMeshSettings)},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.name, GetManagerContextSlotName(c.slot));
        EXPECT_EQ(c.classID, GetManagerContext().m_ManagerClassIDs[c.slot]) << c.name;
    }
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        const int classID = GetManagerContext().m_ManagerClassIDs[slot];
        // A name whose class is not registered gives -1 on both sides and passes as well.
        EXPECT_EQ(Object::StringToClassID(GetManagerContextSlotName(slot)), classID);
        // Global managers fill the slots below kGlobalManagerCount and level managers the rest, so
        // the slot number alone decides the base class.
        const int base =
            slot < ManagerContext::kGlobalManagerCount ? ClassID(GlobalGameManager) : ClassID(LevelGameManager);
        // -1 is no class and has no base to test.
        if (classID != -1)
        {
            EXPECT_TRUE(Object::IsDerivedFromClassID(classID, base)) << GetManagerContextSlotName(slot);
        }
    }
    // The first number past the last slot gives an empty name, not null.
    EXPECT_STREQ("", GetManagerContextSlotName(ManagerContext::kManagerCount));
    // The time manager is the player's class, which these tests do not register.
    EXPECT_STREQ("TimeManager", GetManagerContextSlotName(ManagerContext::kTimeManager));
    EXPECT_EQ(-1, GetManagerContext().m_ManagerClassIDs[ManagerContext::kTimeManager]);
}

TEST_F(ManagerContextTest, SlotsHoldManagersUntilTheyAreDestroyed)
{
    Object* input = Produce(ClassID(InputManager));
    Object* render = Produce(ClassID(RenderSettings));
    // A material is no manager; it stands for an ordinary object whose destruction must leave the
    // slots alone. The test destroys it because TearDown would not.
    Object* asset = Produce(ClassID(Material));
    // SetUp emptied the slot, and producing a manager does not fill it.
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kInputManager));
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, render);
    EXPECT_TRUE(IsManagerContextAvailable(ManagerContext::kInputManager));
    EXPECT_EQ(input, &GetManagerFromContext(ManagerContext::kInputManager));
    // Slots outside the table are empty and cannot be set.
    SetManagerPtrInContext(-1, input);
    // -1 and kManagerCount are the nearest numbers outside the valid range, one on each side.
    SetManagerPtrInContext(ManagerContext::kManagerCount, input);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(-1));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kManagerCount));

    // Destroying an object that is in no slot changes nothing.
    DestroySingleObject(asset);
    EXPECT_EQ(input, GetManagerPtrFromContext(ManagerContext::kInputManager));
    EXPECT_EQ(render, GetManagerPtrFromContext(ManagerContext::kRenderSettings));

    // Nobody clears the slot by hand here: the destruction does it, and only for the slot that
    // held this object.
    DestroySingleObject(input);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kInputManager));
    EXPECT_EQ(render, GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

TEST_F(ManagerContextTest, ManagersAreNamedAfterTheirClass)
{
    // One level manager and one global manager, since the two kinds have different base classes.
    // Neither was given a name.
    ScopedObject<Object> level(ClassID(RenderSettings));
    ScopedObject<Object> global(ClassID(QualitySettings));
    EXPECT_STREQ("RenderSettings", level->GetName());
    EXPECT_STREQ("QualitySettings", global->GetName());
}

TEST_F(ManagerContextTest, RegisterLoadedManagersFillsEverySlot)
{
    // Three situations for one call: two lightmap settings compete for a slot, one navigation
    // manager fits its slot, and no render settings exist.
    Object* firstLightmaps = Produce(ClassID(LightmapSettings));
    Object* secondLightmaps = Produce(ClassID(LightmapSettings));
    Object* navigation = Produce(ClassID(NavMeshSettings));
    AwakeFromLoadQueue queue(kMemTempAlloc);

    // Must be open before the call that reports the duplicates.
    LogCapture log;
    RegisterLoadedManagers(queue);

    EXPECT_TRUE(log.Contains("Multiple managers are loaded of type: LightmapSettings")) << log.GetText();
    const Object* lightmaps = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    // Of duplicates, the one with the lowest instance ID wins, whichever was produced first. With
    // IDs -10 and -12, for example, the slot would hold -12.
    EXPECT_EQ(std::min(firstLightmaps->GetInstanceID(), secondLightmaps->GetInstanceID()), lightmaps->GetInstanceID());
    EXPECT_EQ(navigation, GetManagerPtrFromContext(ManagerContext::kNavMeshSettings));
    // A scene without render settings gets default ones.
    Object* render = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    ASSERT_NE(nullptr, render);
    EXPECT_EQ(ClassID(RenderSettings), render->GetClassID());
    EXPECT_STREQ("RenderSettings", render->GetName());
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        // Slots without a registered class, such as the time manager's, cannot get a default
        // manager and are skipped.
        if (GetManagerContext().m_ManagerClassIDs[slot] != -1)
        {
            EXPECT_TRUE(IsManagerContextAvailable(slot)) << GetManagerContextSlotName(slot);
        }
    }

    dynamic_array<int> levelIDs(kMemTempAlloc);
    CollectLevelGameManagerIDs(levelIDs);
    // Exactly five level managers, reported in slot order from kSceneSettings on. The size is
    // asserted because the loop reads five entries.
    ASSERT_EQ(5u, levelIDs.size());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kSceneSettings + i)->GetInstanceID(), levelIDs[i]);

    // Fetched before the level managers are destroyed, to show afterwards that a global manager
    // keeps both its slot and its identity.
    Object* input = GetManagerPtrFromContext(ManagerContext::kInputManager);
    ASSERT_NE(nullptr, input);
    DestroyLevelGameManagers();
    for (int slot = ManagerContext::kGlobalManagerCount; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot)) << GetManagerContextSlotName(slot);
    // An empty slot alone would not prove destruction; the IDs must no longer lead to an object
    // either.
    for (int id : levelIDs)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(input, GetManagerPtrFromContext(ManagerContext::kInputManager));
    // Cleared first, so an empty result means that the second collection added nothing.
    levelIDs.clear();
    CollectLevelGameManagerIDs(levelIDs);
    EXPECT_TRUE(levelIDs.empty());
}
