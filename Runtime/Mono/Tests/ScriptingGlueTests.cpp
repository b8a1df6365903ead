// The services the bindings use to join native objects and managed objects.
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"

using ScriptTests::Lines;
using ScriptTests::TakeJournal;

namespace
{
// Checks the glue between native objects and their managed counterparts on a live script scene.
// Each test builds game objects and script components through the fixture, calls a glue function,
// and compares the managed pointers it returns with the instances the components hold. The
// comparison is by pointer identity, so a second wrapper for the same object would fail it. Script
// callbacks leave lines in a shared journal, which a test empties before the step it measures.
// Objects produced directly, not through the fixture, are destroyed by the test itself.
class ScriptingGlue : public ScriptTests::ScriptSceneFixture
{
};

MonoObject* TypeOf(MonoClass* klass) { return scripting_class_get_object(klass); }
} // namespace

TEST_F(ScriptingGlue, WrappersAreMadeOnceAndCarryTheNativeObject)
{
    Kavri::GameObject& gameObject = MakeGameObject("Wrapped");
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&gameObject);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, Scripting::ScriptingWrapperFor(&gameObject));
    // Lookup by instance ID and lookup by pointer have to lead to the same wrapper.
    EXPECT_EQ(wrapper, ScriptingWrapperForInstanceID(gameObject.GetInstanceID(), false));
    EXPECT_EQ(&gameObject, GetCachedPtrFromScriptingWrapper(wrapper));
    EXPECT_EQ(gameObject.GetInstanceID(), GetInstanceIDFromScriptingWrapper(wrapper));
    // A null object and instance ID 0 both mean "no object" and give no wrapper.
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(nullptr));
    EXPECT_EQ(nullptr, ScriptingWrapperForInstanceID(0, false));

    // A script component's wrapper is its instance; none is made for one without.
    MonoBehaviour* script = AddScript(gameObject, "Early");
    EXPECT_EQ(script->GetInstance(), Scripting::ScriptingWrapperFor(script));
    MonoBehaviour* bare = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(bare));
    DestroySingleObject(bare);
}

TEST_F(ScriptingGlue, ComponentsAreFoundByEngineAndScriptClassNames)
{
    Kavri::GameObject& gameObject = MakeGameObject("Named");
    MonoBehaviour* early = AddScript(gameObject, "Early");
    MonoBehaviour* middle = AddScript(gameObject, "Middle");
    EXPECT_EQ(Scripting::ScriptingWrapperFor(gameObject.QueryComponentTransform()),
              GetComponentByName(gameObject, "Transform"));
    EXPECT_EQ(early->GetInstance(), GetComponentByName(gameObject, "Early"));
    // A script class is found by its bare name, as above, and also by its name with the namespace.
    EXPECT_EQ(middle->GetInstance(), GetComponentByName(gameObject, "KavriTests.Middle"));
    // Camera is an engine class this object has no component of, and NoSuchScript names no
    // component here; both give null, as does the empty name.
    EXPECT_EQ(nullptr, GetComponentByName(gameObject, "Camera"));
    EXPECT_EQ(nullptr, GetComponentByName(gameObject, "NoSuchScript"));
    EXPECT_EQ(nullptr, GetComponentByName(gameObject, ""));
}

TEST_F(ScriptingGlue, FindObjectsOfTypeFindsScriptableObjectsWithoutGameObjects)
{
    MonoBehaviour* settings[2];
    for (MonoBehaviour*& object : settings)
    {
        object = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        object->SetScript(PPtr<MonoScript>(&ScriptTests::ScriptFor("Settings")));
    }
    MonoArray* found = FindAllObjectsOfType(TypeOf(GetTestClass("Settings")), 1);
    // The count is asserted, not just expected, because the loop below indexes two elements.
    ASSERT_EQ(2u, mono_array_length_safe_wrapper(found));
    // In ascending instance-ID order: run-time IDs count downwards, so the later one comes first.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(settings[1 - i]->GetInstance(),
                  *static_cast<MonoObject**>(scripting_array_element_ptr(found, i, sizeof(void*))));

    KavriTestSupport::LogCapture log;
    EXPECT_EQ(nullptr, FindAllObjectsOfType(TypeOf(GetTestClass("NotAScript")), 1));
    EXPECT_TRUE(
        log.Contains("FindAllObjectsOfType: The type has to be derived from KavriEngine.Object. Type is NotAScript."));
    EXPECT_EQ(nullptr, FindAllObjectsOfType(nullptr, 1));
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: Invalid Type"));
    for (MonoBehaviour* object : settings)
        DestroySingleObject(object);
    // Drops whatever the settings objects journaled, so no lines are left over from this test.
    TakeJournal();
}

TEST_F(ScriptingGlue, DestroyWithoutDelayDisablesTheScriptsOfTheObjectAndItsChildrenAtOnce)
{
    Kavri::GameObject& parent = MakeGameObject("Parent");
    Kavri::GameObject& child = MakeGameObject("Child", &parent);
    Kavri::GameObject& grandchild = MakeGameObject("Grandchild", &child);
    AddScript(parent, "Early");
    AddScript(child, "Middle");
    AddScript(grandchild, "Late");
    // Runs the start-up callbacks first and discards their lines, so the comparison below sees
    // only what the destroy call causes.
    Frame();
    TakeJournal();

    // The ID is read while the parent still exists; after the next frame the reference must not be
    // used.
    const int parentID = parent.GetInstanceID();
    DestroyObjectFromScripting(&parent, 0.0F);
    // Nothing is journaled for the grandchild's Late script at this point. The object itself goes
    // only by the end of the following frame.
    EXPECT_EQ(Lines({"Early.OnDisable", "Middle.OnDisable"}), TakeJournal());
    Frame();
    EXPECT_EQ(nullptr, Object::IDToPointer(parentID));
    // The parent no longer exists, so the fixture's list is emptied instead of keeping entries for
    // destroyed objects.
    m_Objects.clear();
}
