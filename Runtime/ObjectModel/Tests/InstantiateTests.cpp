// Cloning: complete copies of hierarchies, "(Clone)" names, references remapped inside the copy
// and kept outside it, hide flags, placement.
#include <string>
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Tests/InstantiateTestSupport.h"
#include "Runtime/ObjectModel/Tests/ScopedScriptingHost.h"

using namespace InstantiateTests;
using Kavri::GameObject;

namespace
{
// Each test starts with a small hierarchy under Root and one object beside it. Root carries three
// components: the transform at index 0, m_RootBehaviour at 1 and m_OutsideBehaviour at 2. Tests
// look the copied behaviours up by these indices, so the order of the two AddReferencingBehaviour
// calls matters. Members are initialised in the order of their declaration, which must keep a
// parent before its children and the game objects before the behaviours.
class InstantiateFixture : public testing::Test
{
protected:
    // Root (value 7, references Child B and the outside object)
    //   Child A
    //     Grandchild
    //   Child B
    InstantiateFixture()
        : m_Outside(MakeGameObject("Outside")), m_Root(MakeGameObject("Root")),
          m_ChildA(MakeGameObject("Child A", &m_Root)), m_Grandchild(MakeGameObject("Grandchild", &m_ChildA)),
          m_ChildB(MakeGameObject("Child B", &m_Root)), m_RootBehaviour(AddReferencingBehaviour(m_Root)),
          m_OutsideBehaviour(AddReferencingBehaviour(m_Root))
    {
        // The 7 marks this behaviour and its copies; CloningScriptingHost recognises them by it.
        m_RootBehaviour.m_Value = 7;
        m_RootBehaviour.m_Target = &m_ChildB;
        // This behaviour also sits on Root, but its target lies outside the hierarchy, so cloning
        // Root meets one reference to remap and one to keep.
        m_OutsideBehaviour.m_Target = &m_Outside;
        TransformOf(m_ChildA).SetLocalPosition(Vector3f(1.0F, 2.0F, 3.0F));
    }
    ~InstantiateFixture() override
    {
        // Children are not listed because they hang under Root. The body runs before m_Environment
        // is destroyed, so the swapped factory is still in place here.
        for (GameObject* gameObject : {&m_Root, &m_Outside})
            DestroyObjectHighLevel(gameObject);
        for (Object* clone : m_Clones)
            DestroyObjectHighLevel(clone);
    }

    // Remembers a cloned root for destruction.
    GameObject& Keep(Object* clone)
    {
        // CloneObject returns the same kind of object it was given, so a cloned component arrives
        // here as a component. The cast then gives null and the game object is taken from the
        // component instead. The argument must be a game object or a component attached to one,
        // since the result is dereferenced.
        GameObject* gameObject = dynamic_pptr_cast<GameObject>(clone);
        if (gameObject == nullptr)
            gameObject = static_cast<Kavri::Component*>(clone)->GetGameObjectPtr();
        m_Clones.push_back(gameObject);
        return *gameObject;
    }

    // Must stay the first member: it sets up the object model and swaps the factory before the
    // initialisers below create game objects and behaviours.
    ScopedInstantiateEnvironment m_Environment;
    GameObject& m_Outside;
    GameObject& m_Root;
    GameObject& m_ChildA;
    GameObject& m_Grandchild;
    GameObject& m_ChildB;
    ReferencingBehaviour& m_RootBehaviour;
    ReferencingBehaviour& m_OutsideBehaviour;
    // Game objects only, even when the test cloned a component.
    std::vector<Object*> m_Clones;
};
} // namespace

TEST_F(InstantiateFixture, CloningAGameObjectCopiesItsWholeHierarchy)
{
    GameObject& clone = Keep(CloneObject(m_Root));
    EXPECT_NE(&clone, &m_Root);
    EXPECT_STREQ("Root(Clone)", clone.GetName());
    // Stops the test on a difference, because the loop uses one index for both objects.
    ASSERT_EQ(m_Root.GetComponentCount(), clone.GetComponentCount());
    for (int i = 0; i < clone.GetComponentCount(); ++i)
    {
        EXPECT_EQ(m_Root.GetComponentClassIDAtIndex(i), clone.GetComponentClassIDAtIndex(i));
        // A copied component has to point back to the copy as its owner, and must not be the
        // source's component itself.
        EXPECT_EQ(&clone, clone.GetComponentPtrAtIndex(i)->GetGameObjectPtr());
        EXPECT_NE(m_Root.GetComponentPtrAtIndex(i), clone.GetComponentPtrAtIndex(i));
    }

    Transform& root = TransformOf(clone);
    EXPECT_EQ(nullptr, root.GetParent());
    // The child count is asserted before GetChild is called, so a missing child ends the test
    // instead of indexing past the end.
    ASSERT_EQ(2, root.GetChildrenCount());
    EXPECT_STREQ("Child A", root.GetChild(0).GetName());
    EXPECT_STREQ("Child B", root.GetChild(1).GetName());
    EXPECT_EQ(&root, root.GetChild(0).GetParent());
    ASSERT_EQ(1, root.GetChild(0).GetChildrenCount());
    EXPECT_STREQ("Grandchild", root.GetChild(0).GetChild(0).GetName());
    // The position that the fixture gave Child A, which shows that values are copied along with
    // the structure.
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), root.GetChild(0).GetLocalPosition());
    EXPECT_NE(&TransformOf(m_ChildA), &root.GetChild(0));
    EXPECT_TRUE(clone.IsActive());

    // The source is unchanged.
    EXPECT_STREQ("Root", m_Root.GetName());
    EXPECT_EQ(2, TransformOf(m_Root).GetChildrenCount());
}

TEST_F(InstantiateFixture, ReferencesInsideTheCopyPointToTheCopyAndOutsideReferencesAreKept)
{
    GameObject& clone = Keep(CloneObject(m_Root));
    // Index 0 is the transform; 1 and 2 are the behaviours in the order the fixture added them.
    ReferencingBehaviour* inside = static_cast<ReferencingBehaviour*>(clone.GetComponentPtrAtIndex(1));
    ReferencingBehaviour* outside = static_cast<ReferencingBehaviour*>(clone.GetComponentPtrAtIndex(2));
    EXPECT_EQ(7, inside->m_Value);
    // Child B was parented second, so its copy is child 1.
    GameObject* clonedChildB = TransformOf(clone).GetChild(1).GetGameObjectPtr();
    // Instance IDs tell the copy of Child B from the original, which has the same content.
    EXPECT_EQ(clonedChildB->GetInstanceID(), inside->m_Target.GetInstanceID());
    EXPECT_EQ(m_Outside.GetInstanceID(), outside->m_Target.GetInstanceID());
    // The source still references its own child.
    EXPECT_EQ(m_ChildB.GetInstanceID(), m_RootBehaviour.m_Target.GetInstanceID());
    // Copies are awoken: the enabled behaviours joined the managers.
    EXPECT_TRUE(inside->IsAddedToManager());
}

TEST_F(InstantiateFixture, CloningAComponentReturnsItsCopyInACompleteCopyOfItsGameObjectsHierarchy)
{
    // Child A sits under Root here, while its copy is expected to have no parent: cloning starts
    // at the component's own game object and does not go upwards.
    Object* result = CloneObject(TransformOf(m_ChildA));
    // Checks that the result is the matching component and not the game object that owns it.
    Transform* transform = dynamic_pptr_cast<Transform>(result);
    ASSERT_NE(nullptr, transform);
    GameObject& clone = Keep(result);
    EXPECT_STREQ("Child A(Clone)", clone.GetName());
    EXPECT_EQ(nullptr, transform->GetParent());
    ASSERT_EQ(1, transform->GetChildrenCount());
    EXPECT_STREQ("Grandchild", transform->GetChild(0).GetName());
}

TEST_F(InstantiateFixture, CloningACloneAppendsTheSuffixAgain)
{
    // Both clones are kept, as each is a separate root that needs its own destruction.
    GameObject& first = Keep(CloneObject(m_Root));
    GameObject& second = Keep(CloneObject(first));
    EXPECT_STREQ("Root(Clone)(Clone)", second.GetName());
}

TEST_F(InstantiateFixture, CopiesHaveNoHideFlags)
{
    // Flags go on the root and on a child, so clearing them on the top object alone would not
    // pass.
    m_Root.SetHideFlags(kHideInHierarchy | kDontSaveInBuild);
    m_ChildB.SetHideFlags(kNotEditable);
    GameObject& clone = Keep(CloneObject(m_Root));
    EXPECT_EQ(0, clone.GetHideFlags());
    EXPECT_EQ(0, clone.GetComponentPtrAtIndex(1)->GetHideFlags());
    EXPECT_EQ(0, TransformOf(clone).GetChild(1).GetGameObjectPtr()->GetHideFlags());
}

TEST_F(InstantiateFixture, InstantiatePlacesTheCopyAtTheWorldPose)
{
    // The source is moved away from the requested place: a copy that kept its pose would have x =
    // 5 instead of 0.
    TransformOf(m_Root).SetLocalPosition(Vector3f(5.0F, 0.0F, 0.0F));
    // A quarter turn about the y axis: y and w are the sine and cosine of half the angle, 45
    // degrees, both about 0.7071.
    const Quaternionf rotation(0.0F, 0.70710677F, 0.0F, 0.70710677F);
    GameObject& clone = Keep(InstantiateObject(m_Root, Vector3f(0.0F, 10.0F, 0.0F), rotation));
    EXPECT_STREQ("Root(Clone)", clone.GetName());
    const Vector3f position = TransformOf(clone).GetPosition();
    EXPECT_NEAR(10.0F, position.y, 1e-5F);
    EXPECT_NEAR(0.0F, position.x, 1e-5F);
    const Quaternionf actual = TransformOf(clone).GetRotation();
    EXPECT_NEAR(rotation.y, actual.y, 1e-5F);
    EXPECT_NEAR(rotation.w, actual.w, 1e-5F);
    // Children keep their local pose under the moved root.
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), TransformOf(clone).GetChild(0).GetLocalPosition());
}

TEST_F(InstantiateFixture, DetachedComponentIsCopiedAlone)
{
    // Produced directly and never added to a game object, unlike the behaviours from
    // AddReferencingBehaviour.
    ReferencingBehaviour* detached = static_cast<ReferencingBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    detached->m_Value = 3;
    detached->m_Target = &m_Root;
    ReferencingBehaviour* clone = static_cast<ReferencingBehaviour*>(CloneObject(*detached));
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(detached, clone);
    EXPECT_EQ(nullptr, clone->GetGameObjectPtr());
    EXPECT_EQ(3, clone->m_Value);
    // Root is not part of this copy, so the reference stays on the original.
    EXPECT_EQ(m_Root.GetInstanceID(), clone->m_Target.GetInstanceID());
    // Keep cannot take this clone, because it has no game object to return; the test destroys both
    // objects itself.
    DestroyObjectHighLevel(clone);
    DestroyObjectHighLevel(detached);
}

TEST_F(InstantiateFixture, RectTransformIsCopiedAndPlaced)
{
    // MakeGameObject would add a plain Transform, so the panel is created directly.
    GameObject& panel = CreateGameObject("Panel", "RectTransform", nullptr);
    TransformOf(panel).SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    GameObject& clone = Keep(InstantiateObject(panel, Vector3f(4.0F, 5.0F, 6.0F), Quaternionf::identity()));
    Transform& transform = TransformOf(clone);
    // TransformOf casts statically and would accept a plain Transform as well, so the class ID is
    // what proves the kind of the copy.
    EXPECT_EQ(ClassID(RectTransform), transform.GetClassID());
    EXPECT_STREQ("Panel(Clone)", clone.GetName());
    EXPECT_EQ(Vector3f(2.0F, 2.0F, 2.0F), transform.GetLocalScale());
    // (x and y follow the rectangle layout, which learns of the move through the transform-change
    // messages; z is the rect transform's own.)
    EXPECT_NEAR(6.0F, transform.GetPosition().z, 1e-5F);
    DestroyObjectHighLevel(&panel);
}

namespace
{
// Records the clones' sources; a script whose value is 7 has begun its own destruction.
class CloningScriptingHost final : public ScriptingHost
{
public:
    void InitializeCloneFrom(Object& clone, Object& source) override { initialized.push_back({&clone, &source}); }
    bool IsDestructionStarted(Object& script) override
    {
        // The cast relies on every script component in these tests being a ReferencingBehaviour.
        return static_cast<ReferencingBehaviour&>(script).m_Value == 7;
    }

    std::vector<std::pair<Object*, Object*>> initialized;
};
} // namespace

TEST_F(InstantiateFixture, ScriptComponentsAreHandedTheirSourceThroughTheScriptingHost)
{
    // Declared before the scope object, so it is destroyed after it.
    CloningScriptingHost host;
    const ScopedScriptingHost installed(host);

    GameObject& clone = Keep(CloneObject(m_Root));
    // One call for each of the two behaviours on Root; transforms and children cause none. The
    // pairs arrive in component order.
    ASSERT_EQ(2u, host.initialized.size());
    EXPECT_EQ(clone.GetComponentPtrAtIndex(1), host.initialized[0].first);
    EXPECT_EQ(&m_RootBehaviour, host.initialized[0].second);
    EXPECT_EQ(&m_OutsideBehaviour, host.initialized[1].second);

    // A script whose own destruction has begun is not destroyed again.
    {
        // Opened only now, so the text comes from the destruction below and not from the cloning.
        ObjectModelTests::LogCapture log;
        DestroyObjectHighLevel(&m_RootBehaviour);
        EXPECT_TRUE(log.Contains("Destroying object multiple times."));
        // The transform and both behaviours are still attached: the refused call removed nothing.
        EXPECT_EQ(3, m_Root.GetComponentCount());
    }
}
