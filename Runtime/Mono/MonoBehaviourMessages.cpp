// Engine messages reach scripts through one all-messages handler of class 114: the script's
// method for message i sits in its cache's slot kFixedMethodSlotCount + i.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/IPhysics2D.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptAnimationBinding.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"

namespace
{
void HandleMessage(Object* receiver, int messageID, MessageData& data)
{
    // The cast is unchecked: it holds because InitializeClass registers these two functions for
    // the MonoBehaviour class ID alone.
    static_cast<MonoBehaviour*>(receiver)->HandleNotifyMessage(messageID, data);
}

bool CanHandleMessage(Object* receiver, int messageID, MessageData&)
{
    return static_cast<MonoBehaviour*>(receiver)->CanHandleNotifyMessage(messageID);
}

// The mask bit a script earns by answering one of the named messages.
struct SupportedMessageBit
{
    const char* name;
    uint32_t bit;
};
// Names may share a bit: OnCollisionEnter and OnCollisionExit both give 2, and the three 2D
// messages all give 0x100. A script with OnCollisionStay and OnAnimatorMove gets 1 | 0x40 = 0x41.
const SupportedMessageBit kSupportedMessageBits[] = {
    {"OnCollisionEnter", 2},       {"OnCollisionExit", 2},       {"OnCollisionStay", 1},
    {"OnWillRenderObject", 0x10},  {"OnAnimatorMove", 0x40},     {"OnAnimatorIK", 0x80},
    {"OnCollisionEnter2D", 0x100}, {"OnCollisionExit2D", 0x100}, {"OnCollisionStay2D", 0x100}};

// Adds the message's argument to the invocation; false when an object argument does not fit
// the method's parameter (logged).
bool AddMessageArgument(ScriptingInvocation& invocation, const MessageData& data, int instanceID)
{
    switch (data.type)
    {
        case kNoMessageParameter: return true;
        case kIntMessageParameter: invocation.arguments.AddInt(data.GetInt()); return true;
        case kBoolMessageParameter: invocation.arguments.AddBoolean(data.GetBool()); return true;
        case kFloatMessageParameter: invocation.arguments.AddFloat(data.GetFloat()); return true;
        case kCollisionMessageParameter:
        {
            // The physics module builds the "Collision"; without it nothing is passed.
            IPhysics* physics = GetIPhysics();
            // A null is still added when the module is absent, so the argument count stays the
            // same with and without it.
            invocation.arguments.AddObject(static_cast<MonoObject*>(
                physics != nullptr ? physics->ConvertCollisionToScripting(data.GetRecord<const void>()) : nullptr));
            return true;
        }
        case kCollision2DMessageParameter:
        {
            // The 2D physics module builds the "Collision2D"; without it nothing is passed.
            IPhysics2D* physics2D = GetIPhysics2D();
            invocation.arguments.AddObject(static_cast<MonoObject*>(
                physics2D != nullptr ? physics2D->CreateCollision2D(data.GetRecord<const void>()) : nullptr));
            return true;
        }
        case kScriptObjectMessageParameter:
        {
            MonoObject* object = reinterpret_cast<MonoObject*>(data.GetScriptParameter());
            // A null object has no class to compare and a parameterless method has no type to
            // compare with, so both skip the check.
            if (object != nullptr && scripting_method_get_argument_count(invocation.method.method) > 0)
            {
                MonoType* type = scripting_method_get_argument_type(invocation.method.method, 0);
                MonoClass* expected = type != nullptr ? scripting_class_from_type(type) : nullptr;
                MonoClass* actual = scripting_object_get_class(object);
                // The argument's class must be the expected one or derive from it. An expected
                // class that can't be determined lets the object through unchecked.
                if (expected != nullptr && !scripting_class_is_subclass_of(actual, expected))
                {
                    ErrorStringObject(
                        Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                               scripting_method_get_name(invocation.method.method), scripting_class_get_name(expected),
                               scripting_class_get_name(actual)),
                        instanceID);
                    // Makes HandleNotifyMessage drop the message before the method is invoked.
                    return false;
                }
            }
            invocation.arguments.AddObject(object);
            return true;
        }
        // Every other type is taken as an engine object and passed as its managed wrapper.
        default: invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(data.GetObject())); return true;
    }
}
} // namespace

bool MonoBehaviour::CanHandleNotifyMessage(int messageID) const
{
    // Negative IDs must be refused here: -1 would land on slot kFixedMethodSlotCount - 1, which
    // lies among the fixed methods and not the messages. The upper bound comes from the cache's
    // method list, because m_Methods is indexed without any check of its own.
    return GetInstance() != nullptr && m_Methods != nullptr && m_ScriptCache != nullptr && messageID >= 0 &&
           static_cast<size_t>(kFixedMethodSlotCount + messageID) < m_ScriptCache->methods.size() &&
           m_Methods[kFixedMethodSlotCount + messageID].IsValid();
}

void MonoBehaviour::HandleNotifyMessage(int messageID, MessageData& data)
{
    if (IsTemplateStateMachineBehaviour() || !CanHandleNotifyMessage(messageID))
        return;
    const MessageHandler* handler = GetMessageHandlerPtr();
    // Being disabled blocks just the messages whose options carry the skip flag; others still
    // reach a disabled component. Without a message handler the options can't be read and the
    // message is delivered.
    if (!GetEnabled() && handler != nullptr &&
        (handler->MessageIDToMessageIdentifier(messageID).options & MessageIdentifier::kMessageSkipDisabled) != 0)
        return;
    ScriptingInvocation invocation(m_Methods[kFixedMethodSlotCount + messageID]);
    invocation.object = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    if (!AddMessageArgument(invocation, data, GetInstanceID()))
        return;
    // The receiver may destroy this component: nothing of it is used after the call.
    MonoObject* result = invocation.Invoke();
    // A script method may be written as a coroutine, returning an enumerator that has to be
    // started. Object and method are read from the invocation because the component may be gone;
    // after an exception there is no usable result.
    if (invocation.exception == nullptr)
        StartCoroutineIfEnumerator(invocation.object, invocation.method, result);
}

uint32_t MonoBehaviour::CalculateSupportedMessages()
{
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (GetInstance() == nullptr || handler == nullptr)
        return 0;
    uint32_t mask = 0;
    for (const SupportedMessageBit& entry : kSupportedMessageBits)
    {
        // Uses the same test as delivery, so a bit is set only when the script has a method for
        // the message. A name that yields a negative ID adds no bit.
        if (CanHandleNotifyMessage(handler->MessageNameToID(entry.name)))
            mask |= entry.bit;
    }
    return mask;
}

void MonoBehaviour::InitializeClass()
{
    Kavri::GameObject::RegisterAllMessagesHandler(ClassID(MonoBehaviour), &HandleMessage, &CanHandleMessage);
    // Fields of script data renamed since older files were written: the skin's list of custom
    // styles and the behaviour's class identifier.
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterAllowNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    RegisterScriptEnabledAnimationBinding();
}

// Undoes the animation binding alone; the message handler and the name conversions registered in
// InitializeClass aren't touched here.
void MonoBehaviour::CleanupClass() { CleanupScriptEnabledAnimationBinding(); }
