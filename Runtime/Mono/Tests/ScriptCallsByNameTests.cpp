// Script methods called by name with real scripts: SendMessage, BroadcastMessage and
// SendMessageUpwards with their argument fitted to the method, and Invoke/InvokeRepeating.
#include "Runtime/Mono/SendMessage.h"
#include "Runtime/Mono/Tests/ScriptMotionTestSupport.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

using ScriptTests::Boxed;
using ScriptTests::TakeJournal;

namespace
{
// Calls script methods by name on real components and reads the outcome from the script journal
// and the captured log. Messages run inside the send call, so their lines are in the journal when
// it returns; invokes are only scheduled and show up in later FrameSteps calls. The native hook
// shares this id with the destruction test, which stores the victim here before it sends.
int s_MessageVictimID = 0;

void DestroyMessageVictim() { DestroyObjectHighLevel(Object::IDToPointer(s_MessageVictimID)); }

class ScriptCallsByName : public ScriptTests::ScriptMotionFixture
{
protected:
    // Hides the base's static function of the same name, so the base setup has to be called
    // explicitly. The hook is registered once for the suite, before a script can call
    // DestroyReceiver, which has no body without it.
    static void SetUpTestSuite()
    {
        ScriptMotionFixture::SetUpTestSuite();
        MonoApi::mono_add_internal_call("KavriTests.MotionHooks::DestroyReceiver",
                                        reinterpret_cast<const void*>(&DestroyMessageVictim));
    }
};
} // namespace

TEST_F(ScriptCallsByName, TheArgumentIsFittedToTheParameter)
{
    struct Case
    {
        const char* method;
        // The text Boxed turns into a managed object; nullptr sends no argument at all, which the
        // error wording tells apart from one argument.
        const char* argument;
        const char* journal;
        const char* error;
    };
    // Numbers are converted to the parameter's type: 3.7 is cut to 3 for an int, and 1 becomes 1.0
    // for a float, journalled as 10 tenths. A method without parameters still runs, and the
    // argument is dropped.
    const Case cases[] = {
        {"TakeInt", "3.7f", "Mover.TakeInt 3", nullptr},
        {"TakeInt", "3.7", "Mover.TakeInt 3", nullptr},
        {"TakeFloat", "1", "Mover.TakeFloat tenths 10", nullptr},
        {"TakeString", "text", "Mover.TakeString text", nullptr},
        {"TakeObject", "true", "Mover.TakeObject True", nullptr},
        {"NoParameters", "1", "Mover.NoParameters", nullptr},
        {"TwoInts", "1", "", "Calling function TwoInts with 1 parameter but the function requires 2."},
        {"TwoInts", nullptr, "", "Calling function TwoInts with no parameters but the function requires 2."},
        // A string to an int parameter goes through the reflection call, which finds no such method.
        {"TakeInt", "text", "", "MissingMethodException: Method 'KavriTests.Mover.TakeInt' not found."},
    };
    MonoBehaviour& mover = MakeMover();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + (c.argument != nullptr ? c.argument : "none"));
        LogCapture log;
        // True in the error rows too: the result says that a receiver has a method of this name,
        // not that the call went through.
        EXPECT_TRUE(SendMessageToGameObject(mover.GetGameObject(), c.method,
                                            c.argument != nullptr ? Boxed(c.argument) : nullptr));
        EXPECT_EQ(c.journal, ScriptLines());
        if (c.error != nullptr)
            EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        else
            EXPECT_EQ("", log.Text());
    }
}

TEST_F(ScriptCallsByName, MessagesWalkTheHierarchyAsAsked)
{
    Kavri::GameObject& root = MakeGameObject("Root");
    Kavri::GameObject& child = MakeGameObject("Child", &root);
    Kavri::GameObject& grandchild = MakeGameObject("Grandchild", &child);
    Kavri::GameObject& sibling = MakeGameObject("Sibling", &root);
    for (Kavri::GameObject* gameObject : {&root, &child, &grandchild, &sibling})
    {
        AddScript(*gameObject, "Mover");
        AddScript(*gameObject, "Listener");
    }
    TakeJournal();
    struct Case
    {
        bool (*send)(Kavri::GameObject&, const char*, MonoObject*);
        Kavri::GameObject* target;
        // Two scripts sit on each object, so child alone gives 2, the whole tree 4 * 2 = 8, and
        // grandchild with its two ancestors 3 * 2 = 6; sibling is not on that path.
        int receivers;
    };
    const Case cases[] = {{&SendMessageToGameObject, &child, 2},
                          {&BroadcastMessageToHierarchy, &root, 8},
                          {&SendMessageUpwards, &grandchild, 6}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.send(*c.target, "NoParameters", nullptr));
        const std::string lines = ScriptLines();
        // The lines are joined by semicolons, so 8 receivers leave 7 of them.
        EXPECT_EQ(c.receivers, static_cast<int>(std::count(lines.begin(), lines.end(), ';')) + 1) << lines;
        EXPECT_FALSE(c.send(*c.target, "NobodyHasThis", nullptr));
    }
    // Depth first, each object's scripts in order: root, child, grandchild, sibling.
    child.SetSelfActive(false);
    TakeJournal();
    EXPECT_TRUE(BroadcastMessageToHierarchy(root, "NoParameters", nullptr));
    // Switching child off makes grandchild inactive in the hierarchy as well, so just root and
    // sibling answer, with two scripts each.
    EXPECT_EQ("Mover.NoParameters; Listener.NoParameters; Mover.NoParameters; Listener.NoParameters", ScriptLines());
    // An inactive game object receives nothing and reports no receiver.
    EXPECT_FALSE(SendMessageToGameObject(child, "NoParameters", nullptr));
    EXPECT_EQ("", ScriptLines());
}

TEST_F(ScriptCallsByName, AReceiverThatDestroysItsGameObjectEndsTheSending)
{
    Kavri::GameObject& parent = MakeGameObject("Parent");
    Kavri::GameObject& doomed = MakeGameObject("Doomed", &parent);
    AddScript(parent, "Listener");
    AddScript(doomed, "Mover");
    AddScript(doomed, "Listener");
    s_MessageVictimID = doomed.GetInstanceID();
    TakeJournal();
    EXPECT_TRUE(SendMessageUpwards(doomed, "DestroySelf", nullptr));
    // Mover was added before Listener and is reached first. The expected text is 17 characters
    // long, so the comparison covers the first line and nothing after it.
    EXPECT_EQ("Mover.DestroySelf", ScriptLines().substr(0, 17));
    EXPECT_EQ(nullptr, Object::IDToPointer(s_MessageVictimID));
}

TEST_F(ScriptCallsByName, InvokeCallsTheMethodWhenDueAndRepeats)
{
    MonoBehaviour& mover = MakeMover();
    InvokeDelayed(mover, "Tick", 0.05F, 0.0F);
    InvokeDelayed(mover, "TickWith", 0.0F, 0.0F); // has a parameter: nothing happens when due
    InvokeDelayed(mover, "StaticTick", 0.0F, 0.0F);
    EXPECT_TRUE(IsInvoking(mover, "Tick"));
    EXPECT_FALSE(IsInvoking(mover, "tick"));
    std::string frames;
    for (int i = 0; i < 4; ++i)
        frames += FrameSteps() + "|";
    // Each frame adds its steps and a bar, and lasts 0.02 seconds. StaticTick is due in the first
    // frame; Tick, due at 0.05, waits for the third, at 0.06.
    EXPECT_EQ("fixed: Mover.StaticTick||fixed: Mover.Tick||", frames);
    EXPECT_FALSE(IsInvoking(mover, "Tick"));
    // A null name asks for any pending call, so this also shows that TickWith left the queue.
    EXPECT_FALSE(IsInvoking(mover, nullptr));

    // Every 0.04 seconds from 0.04 on, for 0.2 seconds.
    InvokeDelayed(mover, "Tick", 0.04F, 0.04F);
    int ticks = 0;
    for (int i = 0; i < 10; ++i)
    {
        const std::string steps = FrameSteps();
        for (size_t at = steps.find("Tick"); at != std::string::npos; at = steps.find("Tick", at + 1))
            ++ticks;
    }
    // Ten frames reach 0.2 seconds, with calls due at 0.04, 0.08, 0.12, 0.16 and 0.2.
    EXPECT_EQ(5, ticks);
    CancelInvoke(mover, "tick"); // names compare exactly
    EXPECT_TRUE(IsInvoking(mover, "Tick"));
    CancelInvoke(mover, "Tick");
    EXPECT_FALSE(IsInvoking(mover, nullptr));

    // A repeating invoke that cancels itself runs once.
    InvokeDelayed(mover, "CancelsItself", 0.0F, 0.04F);
    std::string cancelled;
    for (int i = 0; i < 5; ++i)
        cancelled += FrameSteps();
    // Five frames cover 0.1 seconds, long enough for further calls at this rate, so a single line
    // shows the cancel took effect.
    EXPECT_EQ("fixed: Mover.CancelsItself", cancelled);
}

TEST_F(ScriptCallsByName, RepeatRatesAreCheckedBeforeScheduling)
{
    struct Case
    {
        float rate;
        bool valid;
    };
    // Zero is valid and means no repeat. Otherwise the rate must be above 0.00001: that value
    // itself is refused, 0.00002 is accepted.
    const Case cases[] = {{0.0F, true}, {0.00002F, true}, {0.00001F, false}, {0.000001F, false}, {-1.0F, false}};
    MonoBehaviour& mover = MakeMover();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(c.valid, IsValidInvokeRepeatRate(c.rate));
        EXPECT_EQ(c.valid, InvokeDelayed(mover, "Tick", 1.0F, c.rate));
        EXPECT_EQ(c.valid, IsInvoking(mover, "Tick"));
        // A null name cancels everything on the behaviour, so the next row's IsInvoking cannot see
        // this row's call.
        CancelInvoke(mover, nullptr);
    }
}
