// Game objects, components and scriptable objects made for scripts, with real script classes.
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingAddComponent.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/Tests/ScriptMotionTestSupport.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

using ScriptTests::EngineType;
using ScriptTests::TakeJournal;

namespace
{

// Exercises the native entry points that scripts use to make game objects, components and
// scriptable objects, each with real script classes. Every success is checked on the object handed
// back, and most failures must give null and a logged message that LogCapture can find. Game
// objects are recorded in the fixture's m_Objects and scriptable objects in m_ScriptObjects, both
// as instance IDs, so that teardown can destroy them. The count that the script class keeps of its
// own Awake calls is read before and after creation, which shows that each object was woken once.
int PreferenceAwakes()
{
    ScriptingInvocation awakes =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Preferences", "Awakes");
    // Unboxing gives a pointer to the value inside the boxed result, so this cast holds only while
    // the script method returns a 32-bit int.
    return *static_cast<int*>(MonoApi::mono_object_unbox(awakes.Invoke()));
}

class ScriptCreation : public ScriptTests::ScriptSceneFixture
{
protected:
    // Scriptable objects sit on no game object, so destroying game objects would not reach them;
    // they go first, before the base fixture takes down the scene.
    void TearDown() override
    {
        for (int id : m_ScriptObjects)
            DestroyObjectHighLevel(Object::IDToPointer(id));
        ScriptSceneFixture::TearDown();
    }
    std::vector<int> m_ScriptObjects;
};
} // namespace

TEST_F(ScriptCreation, GameObjectsAreMadeActiveWithATransform)
{
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the list's element type undeducible.
    for (const char* name : {"Named", static_cast<const char*>(nullptr)})
    {
        Kavri::GameObject& gameObject = ScriptingCreateGameObject(name);
        // The object did not come from MakeGameObject, so its ID is added to the fixture's list by
        // hand.
        m_Objects.push_back(gameObject.GetInstanceID());
        EXPECT_STREQ(name != nullptr ? name : "New Game Object", gameObject.GetName());
        EXPECT_TRUE(gameObject.IsActive());
        ASSERT_EQ(1, gameObject.GetComponentCount());
        EXPECT_EQ(ClassID(Transform), gameObject.GetComponentClassIDAtIndex(0));
    }
}

TEST_F(ScriptCreation, ComponentsAreAddedByNameAndByType)
{
    Kavri::GameObject& gameObject = MakeGameObject("Target");
    // Capture starts before the successful adds, so the empty-text check below proves that none of
    // them logged anything.
    LogCapture log;
    // A script class never loaded from data: its runtime script asset is made first.
    MonoObject* script =
        ScriptingAddComponentWithType(gameObject, scripting_class_get_object(GetTestClass("Listener")));
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(GetTestClass("Listener"), scripting_object_get_class(script));
    EXPECT_EQ("Listener.Awake\nListener.OnEnable", TakeJournal());
    // By name, a script is found through its runtime script asset, as loaded game data gives it.
    ASSERT_NE(nullptr, CreateMonoScriptForClass(GetTestClass("Unmarked")));
    EXPECT_NE(nullptr, ScriptingAddComponentByName(gameObject, "Unmarked"));
    EXPECT_NE(nullptr, ScriptingAddComponentWithType(gameObject, EngineType("Camera")));
    // Transform, Listener, Unmarked and Camera make four.
    EXPECT_EQ(4, gameObject.GetComponentCount());
    EXPECT_EQ("", log.Text());

    struct Failure
    {
        // A plain function pointer is enough because the lambdas below capture nothing; the game
        // object is passed in instead.
        MonoObject* (*add)(Kavri::GameObject&);
        const char* message;
    };
    const Failure failures[] = {
        {[](Kavri::GameObject& g) { return ScriptingAddComponentByName(g, "NoSuchClass"); }, "NoSuchClass"},
        {[](Kavri::GameObject& g) { return ScriptingAddComponentWithType(g, nullptr); },
         "AddComponent asking for invalid type"},
        {[](Kavri::GameObject& g) {
             return ScriptingAddComponentWithType(g, scripting_class_get_object(GetTestClass("NotAScript")));
         },
         "AddComponent asking for \"NotAScript\" which is not a Kavri engine type."},
        // A second transform conflicts with the first.
        {[](Kavri::GameObject& g) { return ScriptingAddComponentWithType(g, EngineType("Transform")); }, "Transform"},
    };
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.message);
        // A new capture for each case keeps a message logged by an earlier failure from satisfying
        // this one.
        LogCapture failed;
        EXPECT_EQ(nullptr, failure.add(gameObject));
        EXPECT_TRUE(failed.Contains(failure.message)) << failed.Text();
    }
    // Still four: a refused add must not leave a half-made component behind.
    EXPECT_EQ(4, gameObject.GetComponentCount());
}

TEST_F(ScriptCreation, ScriptableObjectsAreMadeByNameAndByType)
{
    ScriptTests::ScriptFor("Preferences");
    // The counter is compared as a difference, since objects made earlier in the same process may
    // already have raised it.
    const int awakesBefore = PreferenceAwakes();
    MonoObject* byName = CreateScriptableObjectByName("Preferences");
    MonoObject* byType = CreateScriptableObjectFromType(scripting_class_get_object(GetTestClass("Preferences")));
    for (MonoObject* created : {byName, byType})
    {
        ASSERT_NE(nullptr, created);
        MonoBehaviour* native = static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(created));
        ASSERT_NE(nullptr, native);
        // Recorded before the remaining checks, so that teardown destroys this object even if the
        // next one fails its assertion.
        m_ScriptObjects.push_back(native->GetInstanceID());
        EXPECT_EQ(nullptr, native->GetGameObjectPtr());
        native->SetName("Own name");
        EXPECT_STREQ("Own name", native->GetName());
    }
    EXPECT_EQ(awakesBefore + 2, PreferenceAwakes());
    EXPECT_EQ(nullptr, CreateScriptableObjectFromType(nullptr));

    struct Failure
    {
        const char* name;
        const char* message;
    };
    // Unmarked gets a script asset, so the lookup by name succeeds and the failure comes from its
    // base class, not from a missing script.
    ScriptTests::ScriptFor("Unmarked");
    const Failure failures[] = {
        {"NoSuchScript", "Instance of NoSuchScript couldn't be created because there is no script with that name."},
        {"Unmarked",
         "Instance of Unmarked couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    for (const Failure& failure : failures)
    {
        LogCapture log;
        EXPECT_EQ(nullptr, CreateScriptableObjectByName(failure.name));
        EXPECT_TRUE(log.Contains(failure.message)) << log.Text();
    }
}
