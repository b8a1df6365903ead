// The order and counts of a script component's lifecycle callbacks, with real scripts.
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Tests/Support/LogCapture.h"

using ScriptTests::Lines;
using ScriptTests::TakeJournal;

namespace
{
// Runs real scripts that write each callback to a journal, then compares the journal with the
// exact order expected. TakeJournal also empties it, so each comparison covers only what ran since
// the last one, and some tests call it just to drop the lines of their set-up. Frame runs the
// delayed starts, then the fixed update, update and late update passes. This ID tells
// DestroyVictim, which a script calls in the middle of a frame, which component to destroy; a test
// must set it before running that frame.
int s_VictimInstanceID = 0;

// KavriTests.TestHooks.DestroyVictim: destroys the component the test chose, at once.
void DestroyVictim() { DestroyObjectHighLevel(Object::IDToPointer(s_VictimInstanceID)); }

class ScriptLifecycle : public ScriptTests::ScriptSceneFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The runtime finds the native function by this "Namespace.Class::Method" name, so it must
        // match the script's declaration. It is bound once for the suite, before any script calls
        // it.
        MonoApi::mono_add_internal_call("KavriTests.TestHooks::DestroyVictim",
                                        reinterpret_cast<const void*>(&DestroyVictim));
    }
};
} // namespace

TEST_F(ScriptLifecycle, CallbacksRunOncePerFrameInExecutionOrder)
{
    Kavri::GameObject& gameObject = MakeGameObject("Scripts");
    // The scripts are added in an order that differs from their execution order (100, -100, 0), so
    // the journal shows which of the two each callback follows.
    AddScript(gameObject, "Late", 100);
    AddScript(gameObject, "Early", -100);
    AddScript(gameObject, "Middle", 0);
    // Awake and OnEnable run as a pair inside each AddScript, so they follow the order of adding.
    EXPECT_EQ(
        Lines({"Late.Awake", "Late.OnEnable", "Early.Awake", "Early.OnEnable", "Middle.Awake", "Middle.OnEnable"}),
        TakeJournal());

    Frame();
    // Start follows the order of adding too; the three update passes go by execution order, -100
    // before 0 before 100.
    EXPECT_EQ(Lines({"Late.Start", "Early.Start", "Middle.Start", "Early.FixedUpdate", "Middle.FixedUpdate",
                     "Late.FixedUpdate", "Early.Update", "Middle.Update", "Late.Update", "Early.LateUpdate",
                     "Middle.LateUpdate", "Late.LateUpdate"}),
              TakeJournal());
    Frame();
    // Nine lines instead of twelve, as Start does not run again.
    EXPECT_EQ(Lines({"Early.FixedUpdate", "Middle.FixedUpdate", "Late.FixedUpdate", "Early.Update", "Middle.Update",
                     "Late.Update", "Early.LateUpdate", "Middle.LateUpdate", "Late.LateUpdate"}),
              TakeJournal());

    DestroyObjectHighLevel(&gameObject);
    // Destruction walks the components in their order on the game object.
    EXPECT_EQ(Lines({"Late.OnDisable", "Early.OnDisable", "Middle.OnDisable", "Late.OnDestroy", "Early.OnDestroy",
                     "Middle.OnDestroy"}),
              TakeJournal());
}

TEST_F(ScriptLifecycle, EnablingAndDisablingBeforeTheFirstFrameStartsOnce)
{
    Kavri::GameObject& gameObject = MakeGameObject("Toggled");
    MonoBehaviour* script = AddScript(gameObject, "Middle");
    script->SetEnabled(false);
    script->SetEnabled(true);
    // Awake came once, when the script was added; toggling repeats only OnEnable and OnDisable,
    // while Start waits for the frame.
    EXPECT_EQ(Lines({"Middle.Awake", "Middle.OnEnable", "Middle.OnDisable", "Middle.OnEnable"}), TakeJournal());

    Frame();
    EXPECT_EQ(Lines({"Middle.Start", "Middle.FixedUpdate", "Middle.Update", "Middle.LateUpdate"}), TakeJournal());

    // Disabled: no frame callbacks; enabled again: OnEnable and no second Awake or Start.
    script->SetEnabled(false);
    // This frame must add nothing; both frames are checked together in the journal below.
    Frame();
    script->SetEnabled(true);
    Frame();
    EXPECT_EQ(
        Lines({"Middle.OnDisable", "Middle.OnEnable", "Middle.FixedUpdate", "Middle.Update", "Middle.LateUpdate"}),
        TakeJournal());
}

TEST_F(ScriptLifecycle, DeactivatingTheParentDisablesTheChildsScripts)
{
    Kavri::GameObject& parent = MakeGameObject("Parent");
    Kavri::GameObject& child = MakeGameObject("Child", &parent);
    AddScript(child, "Middle");
    Frame();
    TakeJournal();

    // Only the parent's own flag changes, so the child's script has to learn of it through the
    // hierarchy.
    parent.SetSelfActive(false);
    Frame();
    EXPECT_EQ("Middle.OnDisable", TakeJournal());
    parent.SetSelfActive(true);
    Frame();
    // Neither Awake nor Start comes back, because both ran before the parent was deactivated.
    EXPECT_EQ(Lines({"Middle.OnEnable", "Middle.FixedUpdate", "Middle.Update", "Middle.LateUpdate"}), TakeJournal());
}

TEST_F(ScriptLifecycle, AScriptInAnInactiveGameObjectWakesOnlyWhenActivated)
{
    Kavri::GameObject& gameObject = MakeGameObject("Sleeping");
    gameObject.SetSelfActive(false);
    MonoBehaviour* script = AddScript(gameObject, "Middle");
    Frame();
    EXPECT_EQ("", TakeJournal());
    // An empty journal alone could mean a silent Awake; this shows that the component has not been
    // woken at all.
    EXPECT_FALSE(script->DidAwake());

    gameObject.SetSelfActive(true);
    Frame();
    EXPECT_EQ(Lines({"Middle.Awake", "Middle.OnEnable", "Middle.Start", "Middle.FixedUpdate", "Middle.Update",
                     "Middle.LateUpdate"}),
              TakeJournal());
}

TEST_F(ScriptLifecycle, DestroyingANeverAwokenScriptCallsNothing)
{
    Kavri::GameObject& gameObject = MakeGameObject("Sleeping");
    gameObject.SetSelfActive(false);
    MonoBehaviour* script = AddScript(gameObject, "Middle");
    DestroyObjectHighLevel(script);
    // OnDisable and OnDestroy are told only to a script that was awake, so one that never woke
    // hears neither.
    EXPECT_EQ("", TakeJournal());
}

TEST_F(ScriptLifecycle, AComponentDestroyedMidFrameMissesTheRestOfTheFrame)
{
    Kavri::GameObject& gameObject = MakeGameObject("Scripts");
    // With -100 against 100, Destroyer comes before its victim in every pass, so the victim is
    // still waiting for its Update when it is destroyed.
    AddScript(gameObject, "Destroyer", -100);
    s_VictimInstanceID = AddScript(gameObject, "Late", 100)->GetInstanceID();
    TakeJournal();

    Frame();
    // Late gets Start and FixedUpdate, then its OnDisable and OnDestroy come from within
    // Destroyer.Update. The update pass has to cope with losing an entry it has not reached yet,
    // and Late.Update and Late.LateUpdate never appear.
    EXPECT_EQ(Lines({"Destroyer.Start", "Late.Start", "Destroyer.FixedUpdate", "Late.FixedUpdate", "Destroyer.Update",
                     "Late.OnDisable", "Late.OnDestroy", "Destroyer.LateUpdate"}),
              TakeJournal());
    EXPECT_EQ(nullptr, Object::IDToPointer(s_VictimInstanceID));
}

TEST_F(ScriptLifecycle, AnExceptionInAwakeDisablesTheComponent)
{
    KavriTestSupport::LogCapture log;
    Kavri::GameObject& gameObject = MakeGameObject("Thrower");
    MonoBehaviour* script = AddScript(gameObject, "AwakeThrows");
    // The exception is caught and logged while the script is being added, so AddScript still
    // returns the component.
    EXPECT_TRUE(log.Contains("Awake failed"));
    EXPECT_FALSE(script->GetEnabled());
    Frame();
    // It counts as awoken, so it is told it was disabled; it is never enabled or started.
    EXPECT_EQ(Lines({"AwakeThrows.Awake", "AwakeThrows.OnDisable"}), TakeJournal());
}

TEST_F(ScriptLifecycle, AnExceptionInUpdateIsLoggedAndTheFrameGoesOn)
{
    KavriTestSupport::LogCapture log;
    Kavri::GameObject& gameObject = MakeGameObject("Thrower");
    // The thrower runs first (-1 before 1), so Late.Update shows that the pass went on after the
    // exception.
    AddScript(gameObject, "UpdateThrows", -1);
    AddScript(gameObject, "Late", 1);
    TakeJournal();
    Frame();
    Frame();
    // One log entry for each of the two frames: unlike a throw in Awake, a throw in Update leaves
    // the component enabled.
    EXPECT_EQ(2, log.Count("Update failed"));
    const std::string journal = TakeJournal();
    // Searched for as a part of the journal, because the first frame also holds Start lines that
    // the second does not.
    EXPECT_NE(std::string::npos,
              journal.find("UpdateThrows.Update\nLate.Update\nUpdateThrows.LateUpdate\nLate.LateUpdate"));
}

TEST_F(ScriptLifecycle, StartAsACoroutineRunsBeforeTheFirstUpdate)
{
    Kavri::GameObject& gameObject = MakeGameObject("Coroutine");
    AddScript(gameObject, "StartCoroutine");
    TakeJournal();
    Frame();
    // The coroutine's first step runs where a plain Start would, and the update callbacks follow
    // in the same frame.
    EXPECT_EQ(Lines({"StartCoroutine.Start begins", "StartCoroutine.FixedUpdate", "StartCoroutine.Update",
                     "StartCoroutine.LateUpdate"}),
              TakeJournal());
}

TEST_F(ScriptLifecycle, AnUpdateBeforeTheDelayedStartCallsStartFirst)
{
    Kavri::GameObject& gameObject = MakeGameObject("Eager");
    AddScript(gameObject, "Middle");
    TakeJournal();
    // Runs the update pass alone, without the pass that makes the delayed starts, so Update has to
    // notice that Start is still due.
    GetBehaviourManager().Update();
    EXPECT_EQ(Lines({"Middle.Start", "Middle.Update"}), TakeJournal());
    Frame();
    // The start that was waiting for this frame must not run a second time.
    EXPECT_EQ(Lines({"Middle.FixedUpdate", "Middle.Update", "Middle.LateUpdate"}), TakeJournal());
}

TEST_F(ScriptLifecycle, AScriptableObjectWakesAndEnablesOnLoadAndIsToldBeforeItGoes)
{
    // Produced bare, with no game object: the script has to be set before AwakeFromLoad, which is
    // what calls Awake and OnEnable.
    MonoBehaviour* settings = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    EXPECT_TRUE(settings->SetScript(PPtr<MonoScript>(&ScriptTests::ScriptFor("Settings"))));
    EXPECT_EQ(kScriptKindScriptableObject, settings->GetScriptType());
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Lines({"Settings.Awake", "Settings.OnEnable"}), TakeJournal());

    EXPECT_TRUE(settings->WillUnloadScriptableObject());
    settings->WillDestroyComponent();
    // The journal is taken once for both calls, so these lines cover the pair: OnDisable twice,
    // then OnDestroy last.
    EXPECT_EQ(Lines({"Settings.OnDisable", "Settings.OnDisable", "Settings.OnDestroy"}), TakeJournal());
    // No game object owns this one, so the test destroys it itself.
    DestroySingleObject(settings);
}

TEST_F(ScriptLifecycle, AwakeningAfterAnimationTellsActiveScriptsTheirValuesWereApplied)
{
    struct Case
    {
        const char* name;
        // An int because combining two flags with | gives an int; it is cast back to the enum at
        // the call.
        int mode;
        bool active;
        bool enabled;
        const char* journal;
    };
    // Being disabled does not stop the callback but being inactive does, and the animation flag
    // counts even when other bits are set with it.
    const Case cases[] = {
        {"animated, active", kAnimationAwakeFromLoad, true, true, "Animated.OnDidApplyAnimationProperties"},
        {"animated, disabled", kAnimationAwakeFromLoad, true, false, "Animated.OnDidApplyAnimationProperties"},
        {"animated with other bits", kAnimationAwakeFromLoad | kDidLoadFromDisk, true, true,
         "Animated.OnDidApplyAnimationProperties"},
        {"animated, inactive", kAnimationAwakeFromLoad, false, true, ""},
        {"not animated", kCreatedFromCodeAwakeFromLoad, true, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kavri::GameObject& gameObject = MakeGameObject("Animated");
        MonoBehaviour* script = AddScript(gameObject, "Animated");
        script->SetEnabled(c.enabled);
        gameObject.SetSelfActive(c.active);
        // Drops the Awake, OnEnable and OnDisable lines that the set-up above may have caused,
        // leaving only what AwakeFromLoad does.
        TakeJournal();
        script->AwakeFromLoad(static_cast<AwakeFromLoadMode>(c.mode));
        EXPECT_EQ(c.journal, TakeJournal());
    }
}
