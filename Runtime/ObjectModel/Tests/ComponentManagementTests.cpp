/*
 * Exercises adding, removing and searching for components on game objects, first with engine
 * classes and then with script classes. A typical test builds an object with Make, calls one of
 * the management functions, and compares the object's ordered class IDs and the error text. The
 * script tests install a fake host for the length of each test; its class handles are really
 * pointers to constant FakeClass records. SetScript notes which class a component got in a shared
 * list, GetComponentManagedClass reads it back, and TearDown empties it.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/ObjectModel/Tests/GameObjectTestSupport.h"

using namespace GameObjectTests;
using Kavri::Component;
using Kavri::GameObject;
using ObjectModelTests::LogCapture;

namespace
{
// Adds an ordered snapshot of an object's class IDs, so that one comparison checks which
// components are present, how many there are and where each one stands.
class ComponentManagement : public SceneFixture
{
protected:
    // The class IDs of the game object's components in order.
    static std::vector<int> Classes(const GameObject& gameObject)
    {
        std::vector<int> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return classes;
    }
};

TEST_F(ComponentManagement, TheTablesHoldEveryDerivedClassSortedAndUnique)
{
    EXPECT_EQ((std::vector<int>{ClassID(Transform)}), RequiredComponentsFor(ClassID(MeshRenderer)));
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(MeshRenderer)}), RequiredComponentsFor(ClassID(TextMesh)));
    EXPECT_EQ((std::vector<int>{ClassID(Rigidbody)}), RequiredComponentsFor(ClassID(HingeJoint)));
    EXPECT_TRUE(RequiredComponentsFor(ClassID(GameObject)).empty());
    // Effector2D is AreaEffector2D's own base. Listing it as a conflict is what keeps a second
    // effector of another kind, such as PointEffector2D, off the same object.
    EXPECT_EQ((std::vector<int>{ClassID(Rigidbody), ClassID(Collider), ClassID(Effector2D)}),
              ConflictingComponentsFor(ClassID(AreaEffector2D)));
    // BoxCollider and its base Collider give different answers, so the setting of one can't be
    // taken from the other.
    EXPECT_TRUE(AllowsMultipleComponents(ClassID(BoxCollider)));
    EXPECT_FALSE(AllowsMultipleComponents(ClassID(Collider)));
}

TEST_F(ComponentManagement, RequirementsAreAddedFirstAndTheRequestedComponentIsReturned)
{
    struct Case
    {
        int requested;
        std::vector<int> expected; // the game object's classes afterwards
    };
    // Make already gives the object a Transform at index 0. HingeJoint therefore starts from
    // {Transform}, gets Rigidbody and then itself, and the joint is returned, not the body. For
    // Canvas the list starts with RectTransform, which has taken the Transform's place instead of
    // being added beside it.
    const Case cases[] = {
        {ClassID(TextMesh), {ClassID(Transform), ClassID(MeshRenderer), ClassID(TextMesh)}},
        {ClassID(HingeJoint), {ClassID(Transform), ClassID(Rigidbody), ClassID(HingeJoint)}},
        {ClassID(Canvas), {ClassID(RectTransform), ClassID(Canvas)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        GameObject& gameObject = Make("target");
        KavriStr error;
        Component* added = AddComponentsForType(gameObject, c.requested, nullptr, &error);
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(c.requested, added->GetClassID());
        EXPECT_EQ(c.expected, Classes(gameObject));
        EXPECT_EQ("", error);
    }
}

TEST_F(ComponentManagement, RefusalsNameTheReasonAndLeaveTheGameObjectUnchanged)
{
    struct Case
    {
        std::vector<int> existing;
        int requested;
        const char* message;
    };
    // Conflict messages name the component actually found, such as BoxCollider2D, and not the base
    // class that may be listed as the conflict. In the last case the message names the requested
    // HingeJoint, although that class needs a Rigidbody first.
    const Case cases[] = {
        {{ClassID(BoxCollider2D)},
         ClassID(Rigidbody),
         "Can't add component 'Rigidbody' to target because it conflicts with the existing 'BoxCollider2D' derived "
         "component!"},
        {{ClassID(Camera)},
         ClassID(Camera),
         "Can't add component 'Camera' to target because such a component is already added to the game object!"},
        {{ClassID(PointEffector2D)},
         ClassID(AreaEffector2D),
         "Can't add component 'AreaEffector2D' to target because it conflicts with the existing 'PointEffector2D' "
         "derived component!"},
        {{},
         ClassID(Renderer),
         "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from "
         "'Renderer' instead."},
        {{}, ClassID(Mesh), "Can't add component because 'Mesh' is not derived from Component."},
        {{ClassID(Rigidbody2D)},
         ClassID(HingeJoint),
         "Can't add component 'HingeJoint' to target because it conflicts with the existing 'Rigidbody2D' derived "
         "component!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        GameObject& gameObject = Make("target", nullptr, c.existing);
        // Taken after Make, which puts a Transform ahead of the listed classes. Comparing with it
        // afterwards catches a refusal that comes too late, with a required component already
        // added.
        const std::vector<int> before = Classes(gameObject);
        KavriStr error;
        EXPECT_EQ(nullptr, AddComponentsForType(gameObject, c.requested, nullptr, &error));
        EXPECT_EQ(c.message, error);
        EXPECT_EQ(before, Classes(gameObject));
    }
}

TEST_F(ComponentManagement, ClassesThatMayAppearSeveralTimesAreAcceptedAgain)
{
    GameObject& gameObject = Make("target", nullptr, {ClassID(BoxCollider)});
    EXPECT_NE(nullptr, AddComponentsForType(gameObject, ClassID(BoxCollider), nullptr, nullptr));
    EXPECT_EQ(2, gameObject.CountDerivedComponents(ClassID(BoxCollider)));
}

TEST_F(ComponentManagement, AGeneratedPrefabCannotBeChanged)
{
    GameObject& gameObject = Make("prefab");
    gameObject.SetIsPersistent(true);
    gameObject.SetHideFlagsObjectOnly(kNotEditable);
    KavriStr error;
    EXPECT_EQ(nullptr, AddComponentsForType(gameObject, ClassID(BoxCollider), nullptr, &error));
    EXPECT_EQ("Can't add component 'BoxCollider' to prefab because the game object is a generated prefab and can only "
              "be modified through an AssetPostprocessor.",
              error);
    // Undone before the fixture's teardown, which then meets a non-persistent object as in the
    // other tests.
    gameObject.SetIsPersistent(false);
}

TEST_F(ComponentManagement, AddingByClassName)
{
    GameObject& gameObject = Make("named");
    KavriStr error;
    Component* light = AddComponentByClassName(gameObject, "KavriEngine.Light", &error);
    ASSERT_NE(nullptr, light);
    EXPECT_EQ(ClassID(Light), light->GetClassID());

    EXPECT_EQ(nullptr, AddComponentByClassName(gameObject, "NoSuchThing", &error));
    EXPECT_EQ("Can't add component because class 'NoSuchThing' doesn't exist!", error);
    // Texture2D is a known class, but its bases lead through Texture to NamedObject and not to
    // Component, so the message differs from the one for an unknown name.
    EXPECT_EQ(nullptr, AddComponentByClassName(gameObject, "Texture2D", &error));
    EXPECT_EQ("Can't add component because 'Texture2D' is not derived from Component.", error);

    LogCapture log;
    // This call takes no error string, so its failures are read from the log. The null pointer
    // ends the list of names. The unknown name stands in the middle, so finding the SphereCollider
    // shows that one failure doesn't stop the names after it.
    AddComponentsByNames(gameObject, "BoxCollider", "NoSuchThing", "SphereCollider", nullptr);
    EXPECT_TRUE(log.Contains("Can't add component because class 'NoSuchThing' doesn't exist!"));
    EXPECT_NE(nullptr, gameObject.QueryComponentExactTypeImplementation(ClassID(SphereCollider)));
}

TEST_F(ComponentManagement, CreateGameObjectMakesAnActiveObjectWithItsComponents)
{
    GameObject& gameObject = CreateGameObject("made", "MeshRenderer", "BoxCollider", nullptr);
    // The object wasn't built by Make, so it is handed to the fixture explicitly.
    Adopt(gameObject);
    EXPECT_STREQ("made", gameObject.GetName());
    EXPECT_TRUE(gameObject.IsActive());
    // The Transform comes first although no name in the call asks for it.
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(MeshRenderer), ClassID(BoxCollider)}), Classes(gameObject));

    GameObject& hidden = CreateGameObjectWithHideFlags("hidden", false, kHideInHierarchy, "BoxCollider", nullptr);
    Adopt(hidden);
    EXPECT_FALSE(hidden.IsSelfActive());
    EXPECT_EQ(kHideInHierarchy, hidden.GetHideFlags());
    EXPECT_EQ(kHideInHierarchy, hidden.GetComponentAtIndex(0).GetHideFlags());
}

TEST_F(ComponentManagement, ATransformIsAddedOnceAndARectTransformReplacesIt)
{
    GameObject& parent = Make("parent");
    // The target sits between a parent and a child, so replacing its transform has to mend links
    // in both directions.
    GameObject& gameObject = Make("target", &parent, {ClassID(BoxCollider)});
    GameObject& child = Make("child", &gameObject);
    TransformOf(gameObject).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));

    KavriStr error;
    EXPECT_EQ(nullptr, ProduceAndAddComponent(ClassID(Transform), gameObject, nullptr, nullptr, &error));
    EXPECT_EQ("Can't add a Transform component because one is already added.", error);

    Component* rect = ProduceAndAddComponent(ClassID(RectTransform), gameObject, nullptr, nullptr, &error);
    ASSERT_NE(nullptr, rect);
    // RectTransform takes over index 0, the Transform's old place, and isn't appended after
    // BoxCollider.
    EXPECT_EQ((std::vector<int>{ClassID(RectTransform), ClassID(BoxCollider)}), Classes(gameObject));
    // Fetched again because the earlier transform has been replaced; a reference kept from before
    // the call would still mean the old one.
    Transform& merged = TransformOf(gameObject);
    EXPECT_EQ(rect, &merged);
    EXPECT_EQ(&TransformOf(parent), merged.GetParent());
    EXPECT_EQ(&merged, TransformOf(parent).GetChildrenInternal()[0].GetTarget());
    EXPECT_EQ(&merged, TransformOf(child).GetParent());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), merged.GetLocalPosition());
}

TEST_F(ComponentManagement, RemovalIsRefusedWhileAnotherComponentDependsOnIt)
{
    GameObject& gameObject = Make("target");
    Component* hinge = AddComponentsForType(gameObject, ClassID(HingeJoint), nullptr, nullptr);
    ASSERT_NE(nullptr, hinge);
    Component* body = gameObject.QueryComponentImplementation(ClassID(Rigidbody));

    KavriStr error;
    EXPECT_FALSE(CanRemoveComponent(*body, error));
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint depends on it", error);
    // Nothing depends on the joint, so it may go while the body may not. CanRemoveComponent just
    // answers the question, so both are still attached here.
    EXPECT_TRUE(CanRemoveComponent(*hinge, error));
    EXPECT_EQ("", error);
    EXPECT_FALSE(CanRemoveComponent(TransformOf(gameObject), error));
    EXPECT_EQ("Can't destroy Transform component of 'target'. If you want to destroy the game object, please call "
              "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
              error);

    // With a second collider of the same class the first one may go.
    GameObject& other = Make("other", nullptr, {ClassID(BoxCollider), ClassID(BoxCollider)});
    EXPECT_TRUE(CanRemoveComponent(other.GetComponentAtIndex(1), error));
}

TEST_F(ComponentManagement, HierarchyQueriesWalkDepthFirst)
{
    GameObject& root = Make("root", nullptr, {ClassID(BoxCollider)});
    GameObject& inactive = Make("inactive", &root, {ClassID(SphereCollider)}, false);
    GameObject& grandchild = Make("grandchild", &inactive, {ClassID(BoxCollider)});
    root.ActivateAwakeRecursively();

    dynamic_array<Component*> found(kMemTempAlloc);
    // With false, inactive objects are left out. The grandchild was made active itself, yet its
    // collider is missing as well, because its parent is inactive: one result instead of three.
    CollectComponentsInChildren(root, false, ClassID(Collider), found);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(&root.GetComponentAtIndex(1), found[0]);
    found.clear();
    CollectComponentsInChildren(root, true, ClassID(Collider), found);
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(&inactive.GetComponentAtIndex(1), found[1]);
    EXPECT_EQ(&grandchild.GetComponentAtIndex(1), found[2]);

    found.clear();
    // There is no flag for inactive objects here, and all three colliders are found.
    CollectDerivedComponentsInHierarchy(root, ClassID(Collider), found);
    EXPECT_EQ(3u, found.size());
    found.clear();
    CollectExactComponentsInHierarchy(root, ClassID(BoxCollider), found);
    EXPECT_EQ(2u, found.size());

    // The search starts at the game object itself.
    EXPECT_EQ(&grandchild.GetComponentAtIndex(1), FindAncestorComponentExactType(grandchild, ClassID(BoxCollider)));
    // The climb isn't stopped by an inactive object. In the check before, the grandchild's own
    // BoxCollider is returned ahead of the one on root, so the nearest match wins.
    EXPECT_EQ(&inactive.GetComponentAtIndex(1), FindAncestorComponentExactType(grandchild, ClassID(SphereCollider)));
    EXPECT_EQ(nullptr, FindAncestorComponentExactType(grandchild, ClassID(Rigidbody)));

    EXPECT_EQ("BoxCollider", GetComponentDisplayName(root.GetComponentAtIndex(1)));
    EXPECT_EQ("root (KavriEngine.BoxCollider)", ObjectToString(&root.GetComponentAtIndex(1)));
    EXPECT_EQ("null", ObjectToString(nullptr));
}

// --- Script components, through a fake scripting host ---

struct FakeClass
{
    const char* nameSpace;
    const char* name;
    const FakeClass* base;
    const FakeClass* required[2]; // the required types, null entries skipped
    // Returned by GetScriptValidity. In these tests a script with 0 can be added, while the -4 of
    // kAbstractScript leads to the refusal of an abstract class.
    int validity;
};

// The host tells classes apart by the address of their record, so base and required must point to
// these very objects; a copy with equal contents would count as another class.
const FakeClass kMonoBehaviourClass = {"KavriEngine", "MonoBehaviour", nullptr, {}, 0};
const FakeClass kColliderType = {"KavriEngine", "Collider", nullptr, {}, 0};
const FakeClass kBoxColliderClass = {"KavriEngine", "BoxCollider", &kColliderType, {}, 0};
const FakeClass kRigidbodyType = {"KavriEngine", "Rigidbody", nullptr, {}, 0};
const FakeClass kHingeJointType = {"KavriEngine", "HingeJoint", nullptr, {}, 0};
const FakeClass kAbstractScript = {"", "Broken", &kMonoBehaviourClass, {}, -4};
const FakeClass kNeedsCollider = {"", "Mover", &kMonoBehaviourClass, {&kColliderType}, 0};
// Two scripts requiring a joint and the rigid body the joint itself requires, in both orders.
const FakeClass kSwingJointFirst = {"", "Swing", &kMonoBehaviourClass, {&kHingeJointType, &kRigidbodyType}, 0};
const FakeClass kSwingBodyFirst = {"", "Sway", &kMonoBehaviourClass, {&kRigidbodyType, &kHingeJointType}, 0};

// The handle type isn't const, hence the const_cast. The records are constant objects, so nothing
// may write through the handle. AsFake is the way back and accepts only non-null handles made
// here.
ScriptingClassPtr AsClass(const FakeClass& klass)
{
    return reinterpret_cast<ScriptingClassPtr>(const_cast<FakeClass*>(&klass));
}
const FakeClass& AsFake(ScriptingClassPtr klass) { return *reinterpret_cast<const FakeClass*>(klass); }

// Script components' classes, by instance ID.
std::vector<std::pair<int, ScriptingClassPtr>>& ScriptClasses()
{
    static std::vector<std::pair<int, ScriptingClassPtr>> s_Classes;
    return s_Classes;
}

// The scripting host of these tests: fake classes stand for managed ones and for their script
// assets.
class FakeScriptingHost final : public ScriptingHost
{
public:
    // The class record doubles as its script asset, which is why GetScriptValidity can cast the
    // pointer straight back. It must never be used as a real MonoScript.
    MonoScript* FindScriptForClass(ScriptingClassPtr klass) override { return reinterpret_cast<MonoScript*>(klass); }
    int GetScriptValidity(MonoScript* script) override { return reinterpret_cast<const FakeClass*>(script)->validity; }
    void GetRequiredTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& types) override
    {
        for (const FakeClass* required : AsFake(klass).required)
            types.push_back(required != nullptr ? AsClass(*required) : nullptr);
    }
    bool IsSubclassOrSame(ScriptingClassPtr klass, ScriptingClassPtr base) override
    {
        // Starts at the class itself, so a class counts as its own subclass. For kBoxColliderClass
        // against kColliderType, the first step doesn't match, the second reaches the base and
        // does.
        for (const FakeClass* current = &AsFake(klass); current != nullptr; current = current->base)
        {
            if (current == &AsFake(base))
                return true;
        }
        return false;
    }
    const char* GetClassName(ScriptingClassPtr klass) override { return AsFake(klass).name; }
    const char* GetClassNamespace(ScriptingClassPtr klass) override { return AsFake(klass).nameSpace; }
    ScriptingClassPtr GetComponentManagedClass(Component* component) override
    {
        if (component->GetClassID() == ClassID(BoxCollider))
            return AsClass(kBoxColliderClass);
        // Script components all share the class ID of MonoBehaviour, so the instance ID has to
        // tell them apart. The first entry wins: a second SetScript on the same component would
        // add an entry that is never reached.
        for (const auto& entry : ScriptClasses())
        {
            if (entry.first == component->GetInstanceID())
                return entry.second;
        }
        return nullptr;
    }
    void SetScript(Component* component, MonoScript*, ScriptingClassPtr klass) override
    {
        ScriptClasses().push_back({component->GetInstanceID(), klass});
    }
};

class ScriptComponentManagement : public ComponentManagement
{
protected:
    void SetUp() override
    {
        ComponentManagement::SetUp();
        InstallScriptingHost(&m_Host);
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so it has to be uninstalled before the fixture is
        // destroyed, or the installed pointer would dangle. Clearing the list keeps one test's
        // instance IDs from matching components of the next.
        InstallScriptingHost(nullptr);
        ScriptClasses().clear();
        ComponentManagement::TearDown();
    }

private:
    FakeScriptingHost m_Host;
};

TEST_F(ScriptComponentManagement, ScriptRulesRefuseWithTheirMessages)
{
    GameObject& gameObject = Make("actor");
    KavriStr error;
    EXPECT_EQ(nullptr, AddComponentsForType(gameObject, ClassID(MonoBehaviour), AsClass(kAbstractScript), &error));
    EXPECT_EQ("Can't add script behaviour Broken. The script class can't be abstract!", error);

    // Collider is abstract and can't be added on the script's behalf, so the call fails and names
    // concrete colliders to choose from. The checks cover the start and end of that message, which
    // leaves the rest of the list free to change.
    EXPECT_EQ(nullptr, AddComponentsForType(gameObject, ClassID(MonoBehaviour), AsClass(kNeedsCollider), &error));
    const char* prefix = "Adding component failed. Add required component of type 'MeshCollider' or 'BoxCollider' or ";
    EXPECT_EQ(0u, error.find(prefix)) << error.c_str();
    EXPECT_NE(KavriStr::npos, error.find(" to the game object 'actor' first."));
    EXPECT_EQ(1, gameObject.GetComponentCount());

    // Once a collider is there the script's requirement is met.
    AddComponentsForType(gameObject, ClassID(BoxCollider), nullptr, nullptr);
    // The host reports kBoxColliderClass for the collider just added, and its base is the
    // kColliderType that the script requires.
    Component* mover = AddComponentsForType(gameObject, ClassID(MonoBehaviour), AsClass(kNeedsCollider), &error);
    ASSERT_NE(nullptr, mover);
    EXPECT_EQ("Mover (Script)", GetComponentDisplayName(*mover));
}

TEST_F(ScriptComponentManagement, AnEngineClassAScriptRequiresIsAddedOnceWhenAlreadyPlanned)
{
    // Swing names the joint first, and the joint brings its own Rigidbody, so the script's second
    // requirement is already planned. Sway names the body first, so the joint finds it planned.
    // Both must end with the same four components: a second Rigidbody would lengthen the list, and
    // a joint ahead of its body would change the order.
    const FakeClass* const scripts[] = {&kSwingJointFirst, &kSwingBodyFirst};
    for (const FakeClass* script : scripts)
    {
        SCOPED_TRACE(script->name);
        GameObject& gameObject = Make("pendulum");
        KavriStr error;
        Component* added = AddComponentsForType(gameObject, ClassID(MonoBehaviour), AsClass(*script), &error);
        ASSERT_NE(nullptr, added) << error.c_str();
        EXPECT_EQ(
            (std::vector<int>{ClassID(Transform), ClassID(Rigidbody), ClassID(HingeJoint), ClassID(MonoBehaviour)}),
            Classes(gameObject));
        // The script component is returned, not one of the components added for it, and it stands
        // last.
        EXPECT_EQ(added, &gameObject.GetComponentAtIndex(3));
    }
}
} // namespace
