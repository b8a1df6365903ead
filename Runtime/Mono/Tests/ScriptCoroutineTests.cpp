// Coroutines of script components with real scripts: when each yield resumes, nesting, waiting
// on another coroutine, stopping, and the faults a script can cause.
#include "Runtime/Mono/SendMessage.h"
#include "Runtime/Mono/Tests/ScriptMotionTestSupport.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

using ScriptTests::Boxed;
using ScriptTests::TakeJournal;

namespace
{
void DestroyScriptObjectAtOnce(MonoObject* target)
{
    DestroyObjectHighLevel(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(target)));
}

class ScriptCoroutines : public ScriptTests::ScriptMotionFixture
{
protected:
    static void SetUpTestSuite()
    {
        ScriptMotionFixture::SetUpTestSuite();
        MonoApi::mono_add_internal_call("KavriTests.MotionHooks::DestroyAtOnce",
                                        reinterpret_cast<const void*>(&DestroyScriptObjectAtOnce));
    }
};
} // namespace

TEST_F(ScriptCoroutines, EachYieldResumesAtItsPointOfTheFrame)
{
    struct Case
    {
        const char* method;
        const char* argument;
        const char* firstStep;
        std::vector<std::string> frames; // what each following frame runs
    };
    const Case cases[] = {
        {"Steps", nullptr, "Mover.Steps 1", {"update: Mover.Steps 2", "update: Mover.Steps 3", ""}},
        {"Fixed", nullptr, "Mover.Fixed begins", {"fixed: Mover.Fixed resumes", ""}},
        {"EndOfFrame", nullptr, "Mover.EndOfFrame begins", {"end: Mover.EndOfFrame resumes", ""}},
        // 0.05 seconds of game time at 0.02 seconds a frame: not before the third frame.
        {"Seconds", "0.05f", "Mover.Seconds begins", {"", "", "update: Mover.Seconds resumes", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        MonoBehaviour& mover = MakeMover();
        MonoObject* argument = c.argument != nullptr ? Boxed(c.argument) : nullptr;
        EXPECT_NE(nullptr, mover.StartCoroutine(c.method, argument));
        EXPECT_EQ(c.firstStep, ScriptLines());
        for (const std::string& expected : c.frames)
            EXPECT_EQ(expected, FrameSteps());
        EXPECT_EQ(0u, m_Delayed.Delayed().GetPendingCallCount());
    }
}

TEST_F(ScriptCoroutines, HandWrittenEnumeratorsStepAsGeneratedOnesDo)
{
    struct Case
    {
        const char* method;
        const char* firstStep;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        // A value type: every step works on the same boxed value, so the count goes on.
        {"StructSteps", "Mover.StructSteps 1", {"update: Mover.StructSteps 2", "update: Mover.StructSteps 3", ""}},
        // A generic class over a reference type, yielding a value that is not a wait.
        {"GenericSteps", "Mover.GenericSteps seven 1", {"update: Mover.GenericSteps seven 2", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        MonoBehaviour& mover = MakeMover();
        EXPECT_NE(nullptr, mover.StartCoroutine(c.method, nullptr));
        EXPECT_EQ(c.firstStep, ScriptLines());
        for (const std::string& expected : c.frames)
            EXPECT_EQ(expected, FrameSteps());
        EXPECT_EQ(0u, m_Delayed.Delayed().GetPendingCallCount());
    }
}

TEST_F(ScriptCoroutines, ACoroutineWaitsForTheCoroutineItYields)
{
    MonoBehaviour& mover = MakeMover();
    mover.StartCoroutine("Outer", nullptr);
    EXPECT_EQ("Mover.Outer begins; Mover.Inner 1", ScriptLines());
    // The outer coroutine goes on in the same call as the inner one's last step.
    EXPECT_EQ("update: Mover.Inner 2; Mover.Outer resumes", FrameSteps());
    EXPECT_EQ("", FrameSteps());
}

TEST_F(ScriptCoroutines, OnlyOneCoroutineMayWaitForAnother)
{
    LogCapture log;
    MonoBehaviour& mover = MakeMover();
    mover.StartCoroutine("StartShared", nullptr);
    mover.StartCoroutine("WaitShared", Boxed("text"));
    mover.StartCoroutine("WaitShared", Boxed("text"));
    EXPECT_EQ(1, log.Count("Another coroutine is already waiting for this coroutine!"));
    ScriptLines();
    // Only the first waiter resumes when the shared coroutine ends.
    EXPECT_EQ("update: Mover.Inner 2; Mover.text resumes", FrameSteps());
    EXPECT_EQ("", FrameSteps());
}

TEST_F(ScriptCoroutines, YieldingAFinishedCoroutineContinuesAtOnce)
{
    MonoBehaviour& mover = MakeMover();
    mover.StartCoroutine("StartShared", nullptr);
    FrameSteps();
    TakeJournal();
    mover.StartCoroutine("WaitShared", Boxed("text"));
    EXPECT_EQ("Mover.text waits; Mover.text resumes", ScriptLines());
}

TEST_F(ScriptCoroutines, StoppingEndsPendingAndWaitingCoroutines)
{
    MonoBehaviour& mover = MakeMover();
    // Two coroutines of one name, both waiting: stopping by name ends both.
    mover.StartCoroutine("Count", Boxed("1"));
    mover.StartCoroutine("Count", Boxed("1"));
    mover.StopCoroutine("Count");
    EXPECT_EQ("", (FrameSteps(), FrameSteps()));
    EXPECT_EQ(0u, m_Delayed.Delayed().GetPendingCallCount());

    // A coroutine waiting for another is detached from it: the other one ends alone.
    mover.StartCoroutine("StartShared", nullptr);
    mover.StartCoroutine("WaitShared", Boxed("text"));
    ScriptLines();
    mover.StopCoroutine("WaitShared");
    EXPECT_EQ("update: Mover.Inner 2", FrameSteps());

    // Stop all: nothing of this component runs again; other components' coroutines go on.
    MonoBehaviour& other = MakeMover("Other");
    other.StartCoroutine("Steps", nullptr);
    mover.StartCoroutine("Steps", nullptr);
    mover.StartCoroutine("Fixed", nullptr);
    ScriptLines();
    mover.StopAllCoroutines();
    EXPECT_EQ("update: Mover.Steps 2", FrameSteps());
}

TEST_F(ScriptCoroutines, FaultsOfScriptsEndOnlyTheirCoroutine)
{
    LogCapture log;
    MonoBehaviour& mover = MakeMover();
    // A step that throws: logged, nothing left pending, not returned.
    EXPECT_EQ(nullptr, mover.StartCoroutine("Throws", nullptr));
    EXPECT_TRUE(log.Contains("coroutine failed"));
    // A Current that throws: logged, and the coroutine ends there.
    EXPECT_EQ(nullptr, mover.StartCoroutine("CurrentThrows", nullptr));
    EXPECT_TRUE(log.Contains("no current value"));
    // Finished in its first step: not returned, not listed.
    EXPECT_EQ(nullptr, mover.StartCoroutine("Finishes", nullptr));
    EXPECT_EQ(0u, m_Delayed.Delayed().GetPendingCallCount());

    // Stopped by name from inside its own step: it does not run again.
    mover.StartCoroutine("StopsItself", nullptr);
    EXPECT_EQ("", (FrameSteps(), FrameSteps()));

    // Its object destroyed while it waits: the wait is dropped without a step.
    MonoBehaviour& doomed = MakeMover("Doomed");
    doomed.StartCoroutine("Destroys", nullptr);
    DestroyObjectHighLevel(&doomed.GetGameObject());
    m_Objects.pop_back();
    EXPECT_EQ("", (FrameSteps(), FrameSteps()));
    EXPECT_FALSE(log.Contains("Coroutine continue failure"));
}

TEST_F(ScriptCoroutines, ACoroutineYieldingItsOwnHandleGoesOnNextFrame)
{
    MonoBehaviour& mover = MakeMover();
    ScriptingInvocation start(
        scripting_method_find_by_name(mover.GetClass(), "StartWaitingForItself", 0, kScriptingMethodInstanceOnly));
    start.object = mover.GetInstance();
    start.Invoke();
    EXPECT_EQ("", FrameSteps());
    EXPECT_EQ("update: Mover.WaitsForItself resumes", FrameSteps());
    EXPECT_EQ(0u, m_Delayed.Delayed().GetPendingCallCount());
}

TEST_F(ScriptCoroutines, StartingNeedsAnActiveObjectAndAMethod)
{
    LogCapture log;
    MonoBehaviour& mover = MakeMover();
    EXPECT_EQ(nullptr, mover.StartCoroutine("Missing", nullptr));
    EXPECT_TRUE(log.Contains("Coroutine 'Missing' couldn't be started!"));
    mover.GetGameObject().SetSelfActive(false);
    EXPECT_EQ(nullptr, mover.StartCoroutine("Steps", nullptr));
    EXPECT_TRUE(log.Contains("Coroutine 'Steps' couldn't be started because the the game object 'Mover' is inactive!"));
    EXPECT_EQ(nullptr, mover.StartCoroutineManaged(nullptr));
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the the game object 'Mover' is inactive!"));
}

TEST_F(ScriptCoroutines, AMethodThatDestroysItsComponentThenReturnsAnEnumeratorStartsNothing)
{
    // Each path that turns a returned enumerator into a coroutine, reached by a method that is not
    // an iterator: it destroys its own component at once and then returns an enumerator.
    enum Path
    {
        kSendMessage,
        kStartCoroutineByName,
        kEngineMessage,
        kStart
    };
    struct Case
    {
        const char* name;
        Path path;
        const char* script;
    };
    const Case cases[] = {
        {"SendMessage", kSendMessage, "SelfDestroyer"},
        {"StartCoroutine by name", kStartCoroutineByName, "SelfDestroyer"},
        {"engine message", kEngineMessage, "SelfDestroyer"},
        {"Start", kStart, "SelfDestroyingStart"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kavri::GameObject& gameObject = MakeGameObject("Doomed");
        MonoBehaviour* script = AddScript(gameObject, c.script);
        ASSERT_NE(nullptr, script);
        const int scriptID = script->GetInstanceID();
        MessageData none;
        switch (c.path)
        {
            case kSendMessage: EXPECT_TRUE(SendMessageToGameObject(gameObject, "DestroyAndReturn", nullptr)); break;
            case kStartCoroutineByName: EXPECT_EQ(nullptr, script->StartCoroutine("DestroyAndReturn", nullptr)); break;
            case kEngineMessage: gameObject.SendMessageAny(kPlayerQuit, none); break;
            case kStart: Frame(); break;
        }
        EXPECT_EQ(nullptr, Object::IDToPointer(scriptID));
        FrameSteps();
        EXPECT_EQ("", ScriptLines());
        EXPECT_EQ(0u, m_Delayed.Delayed().GetPendingCallCount());
    }
}
