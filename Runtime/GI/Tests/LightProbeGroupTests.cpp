// Light probe groups: the real class in the class table, the global list that follows each
// group's enabled and active state (newest first), and the stored form that is Behaviour's.
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GI/GIClasses.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/GI/LightProbeGroup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
using GITests::EnsureGIClassesRegistered;

// A game object holding a light probe group, destroyed with the holder.
class ScopedGroup
{
public:
    // Registration comes first because CreateGameObject finds the component by its class name, so
    // the class must be in the table by then.
    explicit ScopedGroup(const char* name)
    {
        EnsureGIClassesRegistered();
        m_GameObject = &CreateGameObject(name, "LightProbeGroup", nullptr);
        m_Group = m_GameObject->QueryComponent<LightProbeGroup>();
    }
    ~ScopedGroup() { DestroyObjectHighLevel(m_GameObject); }
    // A copied holder would destroy the same game object a second time.
    ScopedGroup(const ScopedGroup&) = delete;
    ScopedGroup& operator=(const ScopedGroup&) = delete;

    Kavri::GameObject& GetGameObject() { return *m_GameObject; }
    LightProbeGroup& Group() { return *m_Group; }

private:
    Kavri::GameObject* m_GameObject;
    LightProbeGroup* m_Group;
};

// Copies the global list from front to back, so a test can compare membership and order in one
// step. The whole list is compared, so a group left over from another test would show up as an
// extra entry.
std::vector<const LightProbeGroup*> ListedGroups()
{
    std::vector<const LightProbeGroup*> listed;
    for (const ListNode<LightProbeGroup>& node : GetLightProbeGroups())
        listed.push_back(node.GetData());
    return listed;
}
} // namespace

TEST(LightProbeGroup, TheLibraryClassFillsTheRowOfClass220)
{
    EnsureGIClassesRegistered();
    // The number is written out, so the test fails if no class is registered under 220.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(220);
    ASSERT_NE(nullptr, rtti);
    EXPECT_EQ("LightProbeGroup", std::string(rtti->className.c_str()));
    EXPECT_TRUE(Object::IsDerivedFromClassID(220, ClassID(Behaviour)));
    ScopedGroup group("Probes");
    ASSERT_NE(nullptr, group.GetGameObject().QueryComponent<LightProbeGroup>())
        << "the factory makes the library's component";
    EXPECT_TRUE(group.Group().GetEnabled());
}

TEST(LightProbeGroup, TheGlobalListHoldsEnabledGroupsOfActiveObjectsNewestFirst)
{
    // Built in this order, so second holds the newer group and starts at the front.
    ScopedGroup first("First"), second("Second");
    LightProbeGroup* a = &first.Group();
    LightProbeGroup* b = &second.Group();
    EXPECT_EQ((std::vector<const LightProbeGroup*>{b, a}), ListedGroups()) << "new members go to the front";

    a->SetEnabled(false);
    EXPECT_FALSE(a->IsInGroupList());
    EXPECT_EQ((std::vector<const LightProbeGroup*>{b}), ListedGroups());
    a->RemoveFromManager();
    EXPECT_EQ((std::vector<const LightProbeGroup*>{b}), ListedGroups()) << "removing an unlisted group does nothing";

    // The place follows the time of listing, not of creation: a is the older group, yet it comes
    // back ahead of b.
    a->SetEnabled(true);
    EXPECT_EQ((std::vector<const LightProbeGroup*>{a, b}), ListedGroups());
    // b is already listed here, and the expected list has it once, so adding must move the member
    // and not duplicate it.
    b->AddToManager();
    EXPECT_EQ((std::vector<const LightProbeGroup*>{b, a}), ListedGroups()) << "adding again moves it to the front";

    second.GetGameObject().Deactivate(kDeactivateNormal);
    EXPECT_EQ((std::vector<const LightProbeGroup*>{a}), ListedGroups()) << "an inactive object's group leaves";
    // Only the object's state changed and b stayed enabled, so activating the object is enough to
    // list it again.
    second.GetGameObject().Activate();
    EXPECT_EQ((std::vector<const LightProbeGroup*>{b, a}), ListedGroups());
}

TEST(LightProbeGroup, ADestroyedGroupLeavesTheList)
{
    {
        // The inner block ends the holder's life, and with it the group's, before the list is read
        // again.
        ScopedGroup gone("Gone");
        EXPECT_EQ(1u, ListedGroups().size());
    }
    EXPECT_TRUE(ListedGroups().empty());
}

TEST(LightProbeGroup, TheStoredFormIsBehavioursUnderItsOwnTypeName)
{
    ScopedGroup group("Probes");
    TypeTree tree;
    BuildTypeTree(group.Group(), tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("LightProbeGroup", root.Type());
    std::vector<std::string> fields;
    // A default-made iterator marks the end of the children. Comparing the full vector fixes the
    // order of the fields and rules out extra ones.
    for (TypeTreeIterator child = root.Children(); child != TypeTreeIterator(); child = child.Next())
        fields.emplace_back(child.Name());
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled"}), fields);
}
