/*
 * Adds calls of serialization callbacks to a command list and makes those calls when the list
 * runs. The method is resolved once, while the list is built, and stored in the command together
 * with two flags. At run time the flags and the transfer kind decide whether the call is made on
 * the current instance.
 */
#include "Runtime/Mono/Serialization/SerializationCallbackCommands.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/Serialization/ScriptTransferKinds.h"

using namespace MonoApi;

namespace
{
// With skipOnRead set, a write makes the call and a read does not; with readBackOnly set it is the
// reverse. Remapping ignores skipOnRead and makes a readBackOnly call only while IsReadingPPtr
// holds. Type-tree generation has no call to make.
template<class Kind> bool IsCallLeftOut(const SerializationCommand& command, Kind& transfer)
{
    if constexpr (kIsRead<Kind>)
        return command.skipOnRead;
    else if constexpr (kIsWrite<Kind>)
        return command.readBackOnly;
    else if constexpr (kIsRemap<Kind>)
        return command.readBackOnly && !transfer.IsReadingPPtr();
    else
        return true;
}

template<class Kind>
void SerializationCallbackCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    if (IsCallLeftOut(command, context.GetTransfer<Kind>()) || context.base == nullptr)
        return;
    // The target is the object, or the raw data of a struct (the runtime's form of a value
    // type's this).
    ScriptingInvocationNoArgs invocation(command.method);
    invocation.object = static_cast<MonoObject*>(context.base);
    invocation.Invoke();
}
} // namespace

template<class Kind>
void EmitSerializationCallbackCommand(MonoClass* interfaceClass, MonoClass* klass, MonoMethod* interfaceMethod,
                                      SerializationCommandList& list, bool readBackOnly, bool skipOnRead)
{
    // The last argument makes the test include interfaces, which are not among a class's parents.
    if (interfaceClass == nullptr || interfaceMethod == nullptr || !mono_class_is_subclass_of(klass, interfaceClass, 1))
        return;
    // The implementation is the virtual method an instance reaches; the instance is not kept.
    MonoObject* probe = mono_object_new(mono_domain_get(), klass);
    // No constructor has run on the probe, so resolving a method has no side effects from script
    // code.
    if (probe == nullptr)
        return;
    const ScriptingMethodMono method = scripting_method_get_virtual(probe, interfaceMethod);
    if (!method.IsValid())
        return;
    SerializationCommand command{};
    command.function = &SerializationCallbackCommand<Kind>;
    command.method = method;
    command.skipOnRead = skipOnRead;
    command.readBackOnly = readBackOnly;
    // The position in the list is the time of the call, so a callback due before the fields must
    // be emitted before their commands.
    list.commands.push_back(command);
}

#define KAVRI_INSTANTIATE_CALLBACK_EMIT(Kind) \
    template void EmitSerializationCallbackCommand<Kind>(MonoClass*, MonoClass*, MonoMethod*, \
                                                         SerializationCommandList&, bool, bool);
KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(KAVRI_INSTANTIATE_CALLBACK_EMIT)
