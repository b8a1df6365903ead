// Engine messages reach script methods of the same name through the script component's
// all-messages handler, with their argument; disabled scripts get only some of them.
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"

using ScriptTests::Lines;
using ScriptTests::TakeJournal;

namespace
{
// Sends engine messages to game objects that hold a real script and reads from the journal which
// script methods ran and with what argument. Send goes to one game object, while the
// application-wide test uses the call that reaches every active one. Each test empties the journal
// after its set-up, so the lines compared come from the messages alone.
class ScriptMessages : public ScriptTests::ScriptSceneFixture
{
protected:
    // Taking the data by value gives SendMessageAny an object to work on even when the caller has
    // no argument to pass.
    void Send(Kavri::GameObject& gameObject, const MessageIdentifier& message, MessageData data = MessageData())
    {
        gameObject.SendMessageAny(message, data);
    }
};
} // namespace

TEST_F(ScriptMessages, MessagesReachTheMethodsWithTheirArguments)
{
    Kavri::GameObject& gameObject = MakeGameObject("Receiver");
    AddScript(gameObject, "MessageReceiver");
    TakeJournal();

    MessageData level;
    level.SetInt(3);
    Send(gameObject, kLevelWasLoaded, level);
    MessageData paused;
    paused.SetBool(true);
    Send(gameObject, kPlayerPause, paused);
    Send(gameObject, kPlayerQuit);
    MessageData trigger;
    // A null object that still carries its class ID, so the message has a typed argument without a
    // real collider.
    trigger.SetObject(nullptr, ClassID(Collider));
    Send(gameObject, kEnterTrigger, trigger);
    // The int arrives as 3 and the bool as True, which is how C# prints it.
    EXPECT_EQ(Lines({"MessageReceiver.OnLevelWasLoaded 3", "MessageReceiver.OnApplicationPause True",
                     "MessageReceiver.OnApplicationQuit", "MessageReceiver.OnTriggerEnter"}),
              TakeJournal());
}

TEST_F(ScriptMessages, ADisabledScriptGetsOnlyTheMessagesForDisabledComponents)
{
    Kavri::GameObject& gameObject = MakeGameObject("Receiver");
    MonoBehaviour* script = AddScript(gameObject, "MessageReceiver");
    script->SetEnabled(false);
    TakeJournal();

    MessageData trigger;
    trigger.SetObject(nullptr, ClassID(Collider));
    Send(gameObject, kEnterTrigger, trigger);
    Send(gameObject, kOnWillRenderObject);
    // Both messages were sent, but only the trigger reaches a disabled script.
    EXPECT_EQ("MessageReceiver.OnTriggerEnter", TakeJournal());

    script->SetEnabled(true);
    TakeJournal();
    Send(gameObject, kOnWillRenderObject);
    // The same message now arrives, so being disabled, not a missing method, was what held it
    // back.
    EXPECT_EQ("MessageReceiver.OnWillRenderObject", TakeJournal());
}

TEST_F(ScriptMessages, ApplicationWideMessagesReachEveryActiveScript)
{
    Kavri::GameObject& first = MakeGameObject("First");
    AddScript(first, "MessageReceiver");
    Kavri::GameObject& second = MakeGameObject("Second");
    AddScript(second, "MessageReceiver");
    // Both objects have a receiver, so the single line expected below can come only from the
    // active one.
    second.SetSelfActive(false);
    TakeJournal();

    MessageData none;
    SendMessageToEveryActiveGameObject(kPlayerQuit, none);
    EXPECT_EQ("MessageReceiver.OnApplicationQuit", TakeJournal());
}

TEST_F(ScriptMessages, ScriptsWithoutTheMethodDoNotHandleTheMessage)
{
    Kavri::GameObject& gameObject = MakeGameObject("Plain");
    AddScript(gameObject, "Middle");
    EXPECT_FALSE(gameObject.WillHandleMessage(kPlayerQuit));
    Kavri::GameObject& receiver = MakeGameObject("Receiver");
    AddScript(receiver, "MessageReceiver");
    EXPECT_TRUE(receiver.WillHandleMessage(kPlayerQuit));
    // The script is at index 1 because the transform made with the game object takes index 0.
    EXPECT_EQ(0x10u, static_cast<MonoBehaviour*>(&receiver.GetComponentAtIndex(1))->CalculateSupportedMessages());
}
