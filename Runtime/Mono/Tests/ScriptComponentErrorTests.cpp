// Scripts that cannot run: methods with the wrong shape, classes that cannot be scripts, missing
// scripts. Each gives its exact message, makes no managed instance, and the object still loads.
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Tests/Support/LogCapture.h"

using ScriptTests::TakeJournal;

namespace
{
// Feeds unusable classes and script references to the cache and to components, then checks the
// logged message, the reported script kind and whether a managed instance exists. Some tests build
// only the cache, since that is where method shapes are checked; others attach a component, give
// it a class or a script asset, and awake it. The log capture has to exist before the step that is
// expected to complain.
class ScriptComponentErrors : public ScriptTests::ScriptSceneFixture
{
protected:
    // A script component given the class directly (as a loaded component whose asset names it).
    MonoBehaviour* AddComponentWithClass(Kavri::GameObject& gameObject, MonoClass* klass)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        behaviour->Reset();
        // Attached before the class is set and before awaking, so the component already has its
        // game object when its class is examined.
        Kavri::GameObject::AddComponentInternal(gameObject, *behaviour);
        behaviour->SetClass(klass);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        return behaviour;
    }
};

struct MethodShapeCase
{
    const char* className;
    // Index into the cache's methods that must stay invalid, or -1 when no slot is checked.
    int slot;
    const char* message; // "" when none is expected
};

const MethodShapeCase kMethodShapeCases[] = {
    {"UpdateWithParameter", kSlotUpdate, "Script error (UpdateWithParameter): Update() can not take parameters."},
    {"UpdateCoroutine", kSlotUpdate, "Script error (UpdateCoroutine): Update() can not be a coroutine."},
    {"WrongMessageParameter", -1,
     "Script error: OnLevelWasLoaded\nThis message parameter has to be of type: \nThe message will be ignored."},
};
} // namespace

TEST_F(ScriptComponentErrors, MethodsOfTheWrongShapeAreRejectedWithTheirMessage)
{
    for (const MethodShapeCase& test : kMethodShapeCases)
    {
        SCOPED_TRACE(test.className);
        KavriTestSupport::LogCapture log;
        // Building the cache looks the methods up and logs the rejections, so no game object is
        // needed here.
        MonoScriptCache* cache = GetOrCreateScriptCache(GetTestClass(test.className), nullptr);
        EXPECT_TRUE(log.Contains(test.message)) << log.GetText();
        if (test.slot >= 0)
        {
            EXPECT_FALSE(cache->methods[test.slot].IsValid());
        }
        // Gives back the reference taken by GetOrCreateScriptCache; without this the cache would
        // outlive the test.
        cache->Release();
    }
}

TEST_F(ScriptComponentErrors, StartAsACoroutineFillsOnlyTheCoroutineSlot)
{
    KavriTestSupport::LogCapture log;
    MonoScriptCache* cache = GetOrCreateScriptCache(GetTestClass("StartCoroutine"), nullptr);
    // A coroutine is accepted for Start, unlike for Update, but goes into a slot of its own. Code
    // that wants to know whether a script has a Start must look at both slots.
    EXPECT_FALSE(cache->methods[kSlotStart].IsValid());
    EXPECT_TRUE(cache->methods[kSlotCoroutineStart].IsValid());
    EXPECT_TRUE(cache->methods[kSlotUpdate].IsValid()); // the recorder's, inherited
    EXPECT_FALSE(log.Contains("Script error"));
    cache->Release();
}

TEST_F(ScriptComponentErrors, ClassesThatCannotBeScriptsGetTheirWarningAndNoInstance)
{
    // The suffix `1 belongs to the metadata name of a class with one type parameter, and the
    // lookup needs it. Recorder only supplies the image, as both classes live in the same
    // assembly.
    MonoClass* generic =
        scripting_class_from_name(scripting_class_get_image(GetTestClass("Recorder")), "KavriTests", "GenericScript`1");
    const struct
    {
        MonoClass* klass;
        int kind;
        const char* warning;
    } cases[] = {
        {GetTestClass("AbstractScript"), kScriptKindAbstract,
         "The class named 'KavriTests.AbstractScript' is abstract. The script class can't be abstract!"},
        {generic, kScriptKindGeneric, "is generic. Generic MonoBehaviours are not supported!"},
        {GetTestClass("NotAScript"), kScriptKindWrongBaseClass,
         "The class named 'KavriTests.NotAScript' is not derived from MonoBehaviour or ScriptableObject!"},
    };
    for (const auto& test : cases)
    {
        ASSERT_NE(nullptr, test.klass);
        SCOPED_TRACE(scripting_class_get_name(test.klass));
        KavriTestSupport::LogCapture log;
        Kavri::GameObject& gameObject = MakeGameObject("Holder");
        MonoBehaviour* behaviour = AddComponentWithClass(gameObject, test.klass);
        EXPECT_EQ(test.kind, behaviour->GetScriptType());
        EXPECT_EQ(nullptr, behaviour->GetInstance());
        EXPECT_TRUE(log.Contains(test.warning)) << log.GetText();
        // Runs the managers once with a component that has no instance behind it.
        Frame();
        // The Transform and the rejected script: a bad class does not remove the component.
        EXPECT_EQ(2, gameObject.GetComponentCount());
    }
}

TEST_F(ScriptComponentErrors, AMissingScriptWarnsOnlyWhileTheWorldPlays)
{
    for (bool playing : {true, false})
    {
        SCOPED_TRACE(playing);
        // This flag is global, so it is set back to true after the loop for the tests that follow.
        Kavri::IsWorldPlaying = playing;
        KavriTestSupport::LogCapture log;
        Kavri::GameObject& gameObject = MakeGameObject("Holder");
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        Kavri::GameObject::AddComponentInternal(gameObject, *behaviour);
        // A script reference that leads nowhere, as a loaded component whose script asset is gone.
        EXPECT_FALSE(behaviour->SetScript(PPtr<MonoScript>(-424242)));
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(nullptr, behaviour->GetInstance());
        EXPECT_EQ(kScriptKindMissing, behaviour->GetScriptType());
        // Counted rather than searched for, because SetScript and AwakeFromLoad both meet the
        // missing script and the warning may appear only once.
        EXPECT_EQ(playing ? 1 : 0, log.Count("The referenced script on this Behaviour is missing!"));
        // Without a script asset the warning names the game object only.
        EXPECT_EQ(playing ? 1 : 0, log.Count("The referenced script on this Behaviour is missing! (game object "
                                             "'Holder')"));
        Frame();
    }
    Kavri::IsWorldPlaying = true;
}

TEST_F(ScriptComponentErrors, AScriptWhoseAssemblyDidNotLoadCountsAsMissing)
{
    KavriTestSupport::LogCapture log;
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    // The class Early does exist in the test assembly; only the assembly name is wrong, so the
    // lookup fails on that alone.
    script->Init("Early", "KavriTests", "NotLoaded.dll", false);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(nullptr, script->GetClass());
    EXPECT_EQ(kScriptKindMissing, script->GetScriptType());

    Kavri::GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    Kavri::GameObject::AddComponentInternal(gameObject, *behaviour);
    // False means no usable class, yet the reference is kept: the warning below takes the class
    // name from the script asset.
    EXPECT_FALSE(behaviour->SetScript(PPtr<MonoScript>(script)));
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(nullptr, behaviour->GetInstance());
    EXPECT_EQ(1, log.Count("The referenced script on this Behaviour is missing! (game object 'Holder', script class "
                           "'KavriTests.Early')"));
    Frame();
    // No instance, so not even Awake was called during the load or the frame.
    EXPECT_EQ("", TakeJournal());
    // The component goes before the script asset it refers to. Its id is then taken off the list,
    // where it is the last and only entry, so that TearDown does not handle it again.
    DestroyObjectHighLevel(&gameObject);
    m_Objects.pop_back();
    DestroySingleObject(script);
}

TEST_F(ScriptComponentErrors, AThrowingConstructorIsLoggedAndTheInstanceStays)
{
    KavriTestSupport::LogCapture log;
    Kavri::GameObject& gameObject = MakeGameObject("Holder");
    // AddScript itself expects an empty error text, so a throwing constructor is reported in the
    // log and not as a failure to add the component.
    MonoBehaviour* behaviour = AddScript(gameObject, "ConstructorThrows");
    EXPECT_TRUE(log.Contains("constructor failed"));
    ASSERT_NE(nullptr, behaviour);
    EXPECT_NE(nullptr, behaviour->GetInstance());
    EXPECT_TRUE(behaviour->IsInstanceAlive());
}

TEST_F(ScriptComponentErrors, ComponentsOfOneClassShareOneCacheUntilTheLastGoes)
{
    ScriptingManager& manager = GetTestMonoManager();
    Kavri::GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* first = AddScript(gameObject, "Early");
    MonoBehaviour* second = AddScript(gameObject, "Early");
    ASSERT_EQ(first->GetScriptCache(), second->GetScriptCache());
    // Copied out now, because first and its reference to the cache are gone by the second lookup.
    const uint32_t key = first->GetScriptCache()->keyHash;
    EXPECT_EQ(first->GetScriptCache(), manager.GetMonoScriptCache(key));
    DestroyObjectHighLevel(first);
    // The second component still holds the cache, so the manager must find the same one under the
    // same key.
    EXPECT_EQ(second->GetScriptCache(), manager.GetMonoScriptCache(key));
}
