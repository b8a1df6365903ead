/*
 * Checks how a game object keeps its component list, answers class queries, shares its name and
 * hide flags with its components, and works out its active state. The fixture builds one game
 * object with four components in a fixed order, and the tests address them by index: transform 0,
 * mesh renderer 1, box collider 2, sphere collider 3. A test may remove or swap components, since
 * the teardown empties whatever list is left before it deletes the game object. The last test
 * makes its own scoped game object and needs no components.
 */
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Tests/StandInClasses/StandInClasses.h"

using namespace ObjectModelTests;
using Kavri::Component;
using Kavri::GameObject;

namespace
{
// A game object with a transform, a mesh renderer, a box and a sphere collider.
class GameObjectComponents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        m_GameObject = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
        // The order here is what the tests rely on: each added component goes to the end of the
        // list, so changing it shifts every expected index below.
        for (int classID : {ClassID(Transform), ClassID(MeshRenderer), ClassID(BoxCollider), ClassID(SphereCollider)})
        {
            Component* component = static_cast<Component*>(Object::Produce(classID));
            GameObject::AddComponentInternal(*m_GameObject, *component);
        }
    }
    void TearDown() override
    {
        // Index 0 is taken each time because a removal moves the rest down. Each component is
        // detached before it is deleted, so the list does not hold a freed pointer.
        while (m_GameObject->GetComponentCount() > 0)
        {
            Component* component = m_GameObject->GetComponentPtrAtIndex(0);
            GameObject::RemoveComponentFromGameObjectInternal(*component);
            DestroySingleObject(component);
        }
        DestroySingleObject(m_GameObject);
    }

    GameObject* m_GameObject = nullptr;
};

TEST_F(GameObjectComponents, TheListKeepsEachComponentsClassIDAndOwner)
{
    ASSERT_EQ(4, m_GameObject->GetComponentCount());
    const int expected[] = {ClassID(Transform), ClassID(MeshRenderer), ClassID(BoxCollider), ClassID(SphereCollider)};
    for (int i = 0; i < 4; ++i)
    {
        Component& component = m_GameObject->GetComponentAtIndex(i);
        EXPECT_EQ(expected[i], m_GameObject->GetComponentClassIDAtIndex(i));
        EXPECT_EQ(expected[i], component.GetClassID());
        EXPECT_EQ(m_GameObject, component.GetGameObjectPtr());
        EXPECT_EQ(m_GameObject->GetInstanceID(), component.GetGameObjectInstanceID());
        EXPECT_EQ(i, m_GameObject->GetComponentIndex(&component));
    }
    // Null is in no list and gives -1, the same answer as "not found".
    EXPECT_EQ(-1, m_GameObject->GetComponentIndex(nullptr));
}

TEST_F(GameObjectComponents, QueriesMatchDerivedOrExactClasses)
{
    // One query and its answers. For Collider the box at 2 and the sphere at 3 both derive from
    // it, so the count is 2 and the first is 2, but neither is exactly a Collider, so the exact
    // index is -1.
    struct Case
    {
        int classID;
        int derivedCount;
        int firstDerivedIndex; // -1: none
        int exactIndex;        // -1: none
    };
    const Case cases[] = {
        {ClassID(Component), 4, 0, -1},   {ClassID(Collider), 2, 2, -1},    {ClassID(SphereCollider), 1, 3, 3},
        {ClassID(Renderer), 1, 1, -1},    {ClassID(MeshRenderer), 1, 1, 1}, {ClassID(Rigidbody), 0, -1, -1},
        {ClassID(GameObject), 0, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_EQ(c.derivedCount, m_GameObject->CountDerivedComponents(c.classID));
        // The queries return pointers, so an index is turned into the component at that place and
        // -1 into null.
        Component* first =
            c.firstDerivedIndex < 0 ? nullptr : m_GameObject->GetComponentPtrAtIndex(c.firstDerivedIndex);
        Component* exact = c.exactIndex < 0 ? nullptr : m_GameObject->GetComponentPtrAtIndex(c.exactIndex);
        EXPECT_EQ(first, m_GameObject->QueryComponentImplementation(c.classID));
        EXPECT_EQ(exact, m_GameObject->QueryComponentExactTypeImplementation(c.classID));
    }
    EXPECT_EQ(m_GameObject->GetComponentPtrAtIndex(0), m_GameObject->QueryComponentTransform());
    EXPECT_EQ(m_GameObject->GetComponentPtrAtIndex(2), m_GameObject->QueryComponent<TestStandIns::Collider>());
    Component& sphere = m_GameObject->GetComponentAtIndex(3);
    // A query on a component searches its game object's whole list, so the sphere finds the
    // renderer beside it.
    EXPECT_EQ(m_GameObject->GetComponentPtrAtIndex(1), sphere.QueryComponent<TestStandIns::MeshRenderer>());
    EXPECT_EQ(nullptr, sphere.QueryComponent<TestStandIns::Rigidbody>());
}

TEST_F(GameObjectComponents, RemovingAComponentDetachesItAndKeepsTheOrder)
{
    Component* box = m_GameObject->GetComponentPtrAtIndex(2);
    GameObject::RemoveComponentFromGameObjectInternal(*box);
    EXPECT_EQ(nullptr, box->GetGameObjectPtr());
    EXPECT_EQ(0, box->GetGameObjectInstanceID());
    EXPECT_FALSE(box->IsActive());
    ASSERT_EQ(3, m_GameObject->GetComponentCount());
    // The sphere moved from index 3 to 2 to close the gap left by the box.
    EXPECT_EQ(ClassID(SphereCollider), m_GameObject->GetComponentClassIDAtIndex(2));

    // A detached component is named after its class and ignores renaming.
    box->SetName("ignored");
    EXPECT_STREQ("BoxCollider", box->GetName());
    GameObject::RemoveComponentFromGameObjectInternal(*box); // already detached: nothing happens
    // The teardown reaches only components still in the list, so a detached one has to be deleted
    // by the test.
    DestroySingleObject(box);

    // Three are left: transform, renderer, sphere. Swapping 0 and 2 puts the transform last, and
    // the transform query must still find it, so it cannot depend on index 0.
    m_GameObject->SwapComponentsInternal(0, 2);
    EXPECT_EQ(ClassID(SphereCollider), m_GameObject->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(ClassID(Transform), m_GameObject->GetComponentClassIDAtIndex(2));
    EXPECT_EQ(m_GameObject->GetComponentPtrAtIndex(2), m_GameObject->QueryComponentTransform());
}

TEST_F(GameObjectComponents, NamesAndHideFlagsReachTheComponents)
{
    EXPECT_STREQ("", m_GameObject->GetName());
    Component& renderer = m_GameObject->GetComponentAtIndex(1);
    // An attached component has no name of its own: the name goes to the game object, and the
    // other components read it from there.
    renderer.SetName("Player");
    EXPECT_STREQ("Player", m_GameObject->GetName());
    EXPECT_STREQ("Player", m_GameObject->GetComponentAtIndex(3).GetName());

    // 0x41 has bits 0 and 6 set. Bit 6 is dropped and 1 is stored, on the game object and on each
    // component.
    m_GameObject->SetHideFlags(0x41);
    EXPECT_EQ(1, m_GameObject->GetHideFlags());
    for (int i = 0; i < m_GameObject->GetComponentCount(); ++i)
        EXPECT_EQ(1, m_GameObject->GetComponentAtIndex(i).GetHideFlags());
}

TEST_F(GameObjectComponents, APersistentGameObjectIsNeverActive)
{
    EXPECT_FALSE(m_GameObject->IsActive());
    m_GameObject->Activate();
    EXPECT_TRUE(m_GameObject->IsActive());
    EXPECT_TRUE(m_GameObject->GetComponentAtIndex(0).IsActive());
    // The active state is cached; an activation pass recomputes it.
    m_GameObject->SetIsPersistent(true);
    m_GameObject->ActivateAwakeRecursively();
    // The object's own flag stays set; persistence alone makes the combined state false.
    EXPECT_TRUE(m_GameObject->IsSelfActive());
    EXPECT_FALSE(m_GameObject->IsActive());
    m_GameObject->SetIsPersistent(false);
}

TEST(GameObjectState, ANewGameObjectStartsEmptyAndResetClearsLayerAndTag)
{
    EnsureObjectModelInitialized();
    ScopedObject<GameObject> gameObject;
    EXPECT_EQ(0, gameObject->GetComponentCount());
    EXPECT_EQ(0u, gameObject->GetLayer());
    EXPECT_EQ(0u, gameObject->GetTag());
    EXPECT_FALSE(gameObject->IsSelfActive());
    EXPECT_FALSE(gameObject->IsDestroying());
    EXPECT_EQ(0u, gameObject->GetSupportedMessages());
    // The mask is one bit shifted by the layer, so layer 0 gives 1.
    EXPECT_EQ(1u, gameObject->GetLayerMask());
    // This only marks the object. It stays readable afterwards, and the scoped object still owns
    // it.
    gameObject->WillDestroyGameObject();
    EXPECT_TRUE(gameObject->IsDestroying());
}
} // namespace
