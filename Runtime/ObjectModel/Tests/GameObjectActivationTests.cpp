/*
 * Drives game objects through activation, deactivation, reparenting, tagging and layer changes,
 * and compares the text events their recording components leave behind. An object's own flag is
 * separate from its effective state, which also depends on its parents, so many checks read both.
 * A change of state runs a pass over the subtree, and the events show which components it reached,
 * in which order and with which operation number. The second fixture covers the lists behind the
 * tag and main camera searches, which hold active objects.
 */
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Tests/GameObjectTestSupport.h"

using namespace GameObjectTests;
using Kavri::Component;
using Kavri::GameObject;
using ObjectModelTests::LogCapture;

namespace
{
typedef std::vector<std::string> Strings;

const char* const kAlreadyActivating = "GameObject is already being activated or deactivated.";

// root -> child -> grandchild, plus an inactive second child of root; each with a recording
// component.
class GameObjectActivation : public SceneFixture
{
protected:
    // Parents are made before their children, since Make takes the parent's pointer. The component
    // listed for each object lands at index 1, behind its transform.
    void SetUp() override
    {
        SceneFixture::SetUp();
        root = &Make("root", nullptr, {ClassID(MeshFilter)});
        child = &Make("child", root, {ClassID(MeshFilter)});
        grandchild = &Make("grandchild", child, {ClassID(MeshFilter)});
        sleeper = &Make("sleeper", root, {ClassID(MeshFilter)}, false);
    }

    // As a member it is in place before SetUp produces the MeshFilters, which a test below casts
    // to RecordingComponent.
    RecordingComponentFactory factory;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    GameObject* grandchild = nullptr;
    GameObject* sleeper = nullptr;
};

TEST_F(GameObjectActivation, ActivationAwakensTheNewlyActiveComponentsAfterTheWalkDeepestFirst)
{
    // Clears root's own flag without a pass, so Activate has a change to make and the events below
    // come from that call.
    root->SetActiveBitInternal(false);
    root->Activate();

    // A first pass counts every state as changed, so the inactive child's components hear of
    // their (unchanged) inactive state once.
    EXPECT_EQ((Strings{"deactivate sleeper 0", "awake grandchild 8", "awake child 8", "awake root 8"}), Events());
    EXPECT_TRUE(root->IsActive());
    EXPECT_TRUE(grandchild->IsActive());
    EXPECT_TRUE(grandchild->GetComponentAtIndex(1).IsActive());
    // The inactive child stays inactive and unawoken, but its state is now known.
    EXPECT_FALSE(sleeper->IsActive());
    // A component has no active state apart from its game object's: it follows the sleeper here as
    // it followed the grandchild above.
    EXPECT_FALSE(sleeper->GetComponentAtIndex(1).IsActive());

    // Activating what is already active does nothing.
    Events().clear();
    root->Activate();
    child->SetSelfActive(true);
    EXPECT_TRUE(Events().empty());
}

TEST_F(GameObjectActivation, DeactivationReachesTheDeepestDescendantsFirstWithTheOperation)
{
    root->ActivateAwakeRecursively();
    Events().clear();

    // The operation is handed on to the components, where kDeactivateDestroyGameObject shows up as
    // the 2 in each event. The sleeper was already inactive, so it hears nothing.
    root->Deactivate(kDeactivateDestroyGameObject);
    EXPECT_EQ((Strings{"deactivate grandchild 2", "deactivate child 2", "deactivate root 2"}), Events());
    // Root's own flag is the one that is cleared. The child keeps its flag and is inactive through
    // its parent.
    EXPECT_FALSE(root->IsSelfActive());
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActive());

    // Deactivating an inactive object only clears its own flag.
    Events().clear();
    child->Deactivate(kDeactivateNormal);
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_TRUE(Events().empty());

    // Reactivating the root leaves the now self-inactive child and its subtree alone.
    root->SetSelfActive(true);
    EXPECT_EQ((Strings{"awake root 8"}), Events());
    // The grandchild's own flag is still set, but its parent stayed off, so it stays inactive too.
    EXPECT_FALSE(grandchild->IsActive());
}

TEST_F(GameObjectActivation, AChangeOfStateDuringAPassIsRefusedButTheOwnFlagChanges)
{
    root->ActivateAwakeRecursively();
    RecordingComponent& recorder = static_cast<RecordingComponent&>(root->GetComponentAtIndex(1));
    // The hook runs inside root's own deactivation pass and asks for the opposite state, the
    // nested change that has to be refused.
    recorder.onDeactivate = [this](RecordingComponent&) { root->SetSelfActive(true); };

    LogCapture log;
    // Root's flag is cleared and the pass starts; the hook then sets the flag again, but its own
    // pass is refused with the message. Root ends with its flag set and yet inactive.
    root->SetSelfActive(false);
    EXPECT_TRUE(log.Contains(kAlreadyActivating));
    EXPECT_TRUE(root->IsSelfActive());
    EXPECT_FALSE(root->IsActive());
    // The mark that refuses nested passes must be gone after the outer one, or later changes of
    // state would be refused as well.
    EXPECT_FALSE(root->IsActivating());
}

TEST_F(GameObjectActivation, ReparentingUnderAnInactiveParentDeactivatesTheSubtree)
{
    root->ActivateAwakeRecursively();
    sleeper->SetSelfActive(false);
    Events().clear();

    // The transform hierarchy re-runs the pass when a parent changes.
    TransformOf(*child).SetParent(&TransformOf(*sleeper));
    // Both objects still have their own flags set; the inactive new parent is what turns them off,
    // the deeper one first.
    EXPECT_EQ((Strings{"deactivate grandchild 0", "deactivate child 0"}), Events());
    EXPECT_FALSE(grandchild->IsActive());

    Events().clear();
    TransformOf(*child).SetParent(&TransformOf(*root));
    // Back under the active root the same flags count again, so both awaken without any call to
    // SetSelfActive.
    EXPECT_EQ((Strings{"awake grandchild 8", "awake child 8"}), Events());
}

TEST_F(GameObjectActivation, SetActiveRecursivelyMarksEveryDescendant)
{
    root->SetActiveRecursivelyDeprecated(true);
    EXPECT_TRUE(sleeper->IsActive());
    // Four events for four recording components, so setting the flags one after another adds no
    // extra calls.
    EXPECT_EQ(4u, Events().size());

    root->SetActiveRecursivelyDeprecated(false);
    for (GameObject* gameObject : {root, child, grandchild, sleeper})
    {
        // Unlike Deactivate, which leaves the flags of descendants set, this clears the own flag
        // of every object in the tree.
        EXPECT_FALSE(gameObject->IsSelfActive());
        EXPECT_FALSE(gameObject->IsActive());
    }
    EXPECT_FALSE(root->IsActiveIgnoreImplicitPrefab());
}

TEST_F(GameObjectActivation, APersistentGameObjectIsNeverActiveNorListed)
{
    root->SetIsPersistent(true);
    root->SetTag(7);
    root->ActivateAwakeRecursively();

    // Root alone is marked persistent here, yet the child reports inactive too. The variant that
    // ignores persistence still sees the child as active.
    EXPECT_FALSE(root->IsActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(child->IsActiveIgnoreImplicitPrefab());
    // Root has the tag and went through activation, but a persistent object does not enter the
    // list that the search reads.
    EXPECT_EQ(nullptr, GameObject::FindGameObjectWithTag(7));
    root->SetIsPersistent(false);
}

TEST_F(GameObjectActivation, AddingAComponentAwakensItByTheGameObjectsState)
{
    GameObject& gameObject = Make("adder", nullptr, {}, false);
    Component* first = static_cast<Component*>(Object::Produce(ClassID(MeshFilter)));
    gameObject.AddComponentInternal(first);
    gameObject.Activate();
    Component* second = static_cast<Component*>(Object::Produce(ClassID(MeshFilter)));
    // Set before the second component is added, because a component takes over the hide flags its
    // game object has at that moment.
    gameObject.SetHideFlags(kHideInHierarchy);
    gameObject.AddComponentInternal(second);

    // The first component awakens with 0 when added to the inactive object and with 8 when that
    // object is activated. The second is added to an active object and gets 8 at once.
    EXPECT_EQ((Strings{"awake adder 0", "awake adder 8", "awake adder 8"}), Events());
    EXPECT_EQ(&gameObject, second->GetGameObjectPtr());
    EXPECT_EQ(kHideInHierarchy, second->GetHideFlags());

    // Removal detaches the component without destroying it, so the test destroys it below. The
    // second component moves from index 2 to index 1.
    gameObject.RemoveComponentAtIndex(1);
    EXPECT_EQ(nullptr, first->GetGameObjectPtr());
    EXPECT_EQ(1, gameObject.GetComponentIndex(second));
    DestroySingleObject(first);
}

// --- Layers, tags and the active lists ---

class GameObjectTagsAndLayers : public SceneFixture
{
};

TEST_F(GameObjectTagsAndLayers, LayersOutsideZeroToThirtyOneAreRefused)
{
    GameObject& gameObject = MakeEmpty("layered");
    gameObject.SetLayer(31);
    EXPECT_EQ(31u, gameObject.GetLayer());
    // The mask has the layer's own bit set: 1 shifted left by 31 is 0x80000000, which needs an
    // unsigned type.
    EXPECT_EQ(0x80000000u, gameObject.GetLayerMask());

    // The nearest values outside either end of the range. Each gets its own capture, so the
    // message for 32 cannot pass for the one for -1.
    for (int layer : {32, -1})
    {
        LogCapture log;
        gameObject.SetLayer(layer);
        EXPECT_TRUE(
            log.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        EXPECT_EQ(31u, gameObject.GetLayer());
    }
}

TEST_F(GameObjectTagsAndLayers, FindByTagSeesActiveObjectsInTheOrderTheyBecameActive)
{
    GameObject& first = Make("first");
    GameObject& second = Make("second");
    GameObject& untagged = Make("untagged");
    GameObject& inactive = Make("inactive", nullptr, {}, false);
    // Second goes before first here and in the tagging below, the reverse of their creation, so
    // the search result cannot come from creation order.
    for (GameObject* gameObject : {&second, &first, &untagged, &inactive})
        gameObject->ActivateAwakeRecursively();
    second.SetTag(12);
    first.SetTag(12);
    inactive.SetTag(12);

    EXPECT_EQ(&second, GameObject::FindGameObjectWithTag(12));
    // Tag 0 means untagged, and searching for it finds nothing although an active untagged object
    // exists.
    EXPECT_EQ(nullptr, GameObject::FindGameObjectWithTag(0));
    dynamic_array<GameObject*> found(kMemTempAlloc);
    GameObject::FindGameObjectsWithTag(12, found);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(&second, found[0]);
    EXPECT_EQ(&first, found[1]);

    // Deactivated objects leave the list; untagging moves an object to the other list.
    second.SetSelfActive(false);
    EXPECT_EQ(&first, GameObject::FindGameObjectWithTag(12));
    first.SetTag(0);
    // Second is inactive, first has lost the tag and the third holder was never active, so nobody
    // is left to find.
    EXPECT_EQ(nullptr, GameObject::FindGameObjectWithTag(12));
    inactive.SetSelfActive(true);
    // The tag it was given while inactive counts as soon as it becomes active.
    EXPECT_EQ(&inactive, GameObject::FindGameObjectWithTag(12));
}

TEST_F(GameObjectTagsAndLayers, TheMainCameraIsTheFirstEnabledCameraOfAnActiveMainCameraObject)
{
    GameObject& disabled = Make("disabled", nullptr, {ClassID(Camera)});
    GameObject& enabled = Make("enabled", nullptr, {ClassID(BoxCollider), ClassID(Camera)});
    GameObject& untagged = Make("untagged", nullptr, {ClassID(Camera)});
    for (GameObject* gameObject : {&disabled, &enabled, &untagged})
        gameObject->ActivateAwakeRecursively();
    // Three active cameras exist, but none of their objects has the main camera tag yet.
    EXPECT_EQ(nullptr, GameObject::FindMainCamera());

    disabled.SetTag(5);
    enabled.SetTag(5);
    // The camera is at index 1 here, behind the transform, and at index 2 on the other object,
    // where a box collider precedes it. This object was tagged first, so the search has to pass
    // over its disabled camera.
    static_cast<Behaviour&>(disabled.GetComponentAtIndex(1)).SetEnabled(false);
    EXPECT_EQ(&enabled.GetComponentAtIndex(2), GameObject::FindMainCamera());
}

TEST_F(GameObjectTagsAndLayers, CopyPropertiesCopiesLayerTagFlagAndName)
{
    GameObject& source = MakeEmpty("source");
    GameObject& destination = MakeEmpty("destination");
    source.SetLayer(9);
    source.SetTag(6);
    source.SetActiveBitInternal(true);
    source.CopyProperties(destination);
    EXPECT_EQ(9u, destination.GetLayer());
    EXPECT_EQ(6u, destination.GetTag());
    EXPECT_TRUE(destination.IsSelfActive());
    // The copied flag takes effect on the destination without a separate call to Activate.
    EXPECT_TRUE(destination.IsActive());
    EXPECT_STREQ("source", destination.GetName());
}
} // namespace
