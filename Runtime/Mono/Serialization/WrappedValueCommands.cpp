/*
 * Transfers script fields, and arrays of them, whose objects wrap a native value. Each command
 * works on local values: writing and remapping first copy them out of the wrappers, the transfer
 * then visits them, and reading and remapping copy them back, making wrappers where they are
 * missing. Filled styles then get a managed callback. The two lookup functions at the end choose
 * the command for a value kind and transfer kind, with null for kinds that are not wrapped.
 */
#include "Runtime/Mono/Serialization/WrappedValueCommands.h"
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/Serialization/AnimationCurve.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "Runtime/Mono/Serialization/ScriptArrayView.h"
#include "Runtime/Mono/Serialization/ScriptDataClasses.h"
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include "Runtime/Mono/Serialization/ScriptTransferKinds.h"

using namespace MonoApi;

void* GetWrappedNativeValue(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* native;
    // The address sits directly after the object header. The result is untyped, so the caller must
    // cast it to the type that matches the wrapper's class.
    memcpy(&native, reinterpret_cast<const char*>(wrapper) + kScriptObjectHeaderSize, sizeof(native));
    return native;
}

namespace
{
// Styles refresh the managed state they keep beside the native style once it has been filled.
template<class T> void AfterFilled(MonoObject* wrapper)
{
    // For every other type this compiles to nothing, so callers need not test the type.
    if constexpr (std::is_same_v<T, GUIStyle>)
    {
        MonoClass* styleClass = GetScriptDataClasses().guiStyle;
        if (wrapper == nullptr || styleClass == nullptr)
            return;
        ScriptingInvocationNoArgs call(
            scripting_method_find_by_name(styleClass, "InternalOnAfterDeserialize", 0, kScriptingMethodInstanceOnly));
        // A missing style class or method skips the refresh without failing the transfer.
        if (!call.method.IsValid())
            return;
        call.object = wrapper;
        call.Invoke();
    }
}

// The wrapper in a field or array slot, else a new one of the class stored there. Null when
// the class's constructor gave it no native value (the slot is then left alone).
MonoObject* WrapperInSlot(void* slot, MonoClass* klass)
{
    MonoObject* wrapper = LoadScriptReference(slot);
    // Reusing the object keeps its identity, so other managed references to it see the new value
    // too. A wrapper without a native value counts as missing and is replaced.
    if (wrapper != nullptr && GetWrappedNativeValue(wrapper) != nullptr)
        return wrapper;
    wrapper = NewConstructedScriptObject(klass);
    if (GetWrappedNativeValue(wrapper) == nullptr)
        return nullptr;
    // Stored only once the new wrapper is known to have a native value.
    StoreScriptReference(slot, wrapper);
    return wrapper;
}

// Copies the local into the wrapper of the slot (made when missing).
template<class T> MonoObject* StoreIntoSlot(void* slot, MonoClass* klass, const T& value)
{
    MonoObject* wrapper = WrapperInSlot(slot, klass);
    // The value is assigned into the existing native object; the address in the wrapper stays the
    // same.
    if (wrapper != nullptr)
        *static_cast<T*>(GetWrappedNativeValue(wrapper)) = value;
    return wrapper;
}

// A wrapper that is null or has no native value leaves the local as it was, which is how callers
// end up with the default.
template<class T> void CopyOut(MonoObject* wrapper, T& value)
{
    if (const void* native = GetWrappedNativeValue(wrapper))
        value = *static_cast<const T*>(native);
}

template<class T, class Kind> void TransferLocal(Kind& transfer, T& value, const ScriptFieldDescriptor& descriptor)
{
    // The remapper runs the value's own Transfer directly, with no name or type string, so the
    // meta flags that the other branch passes as an argument are pushed by hand here. Push and pop
    // must stay under the same condition.
    if constexpr (kIsRemap<Kind>)
    {
        // Only the persistent pointers inside the value are visited.
        if (descriptor.metaFlags != 0)
            transfer.PushMetaFlag(TransferMetaFlags(descriptor.metaFlags));
        SerializeTraits<T>::Transfer(value, transfer);
        if (descriptor.metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else
    {
        transfer.TransferWithTypeString(value, descriptor.name, SerializeTraits<T>::GetTypeString(),
                                        TransferMetaFlags(descriptor.metaFlags));
    }
}

template<class T, class Kind>
void WrappedFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    Kind& transfer = context.GetTransfer<Kind>();
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    // A null slot does not skip the transfer: the default is still written, or the stored value
    // read and discarded, so the fields that follow keep their place in the stream.
    void* slot = GetScriptFieldAddress(descriptor, context);
    T value{};
    if constexpr (kIsWrite<Kind> || kIsRemap<Kind>)
    {
        if (slot != nullptr)
            CopyOut(LoadScriptReference(slot), value);
    }
    TransferLocal(transfer, value, descriptor);
    if constexpr (kIsRead<Kind> || kIsRemap<Kind>)
    {
        // When nothing was read, the slot keeps what it held. Remapping always stores back, so a
        // null field gains a wrapper then as well.
        if (slot != nullptr && (kIsRemap<Kind> || DidReadValue(transfer)))
            AfterFilled<T>(StoreIntoSlot(slot, descriptor.valueClass, value));
    }
}

// Gives the view exactly the values' length and copies each value into its element's wrapper;
// wrappers already in the array stay the same objects.
template<class T> void FillElements(ScriptArrayView& view, const std::vector<T>& values)
{
    ResizeScriptArrayView(view, values.size());
    for (intptr_t i = 0; i < view.count; ++i)
        StoreIntoSlot(GetScriptArrayElement(view, size_t(i), sizeof(void*)), view.elementClass, values[size_t(i)]);
    // A second pass, so the managed callbacks run only after each element has been handled. A slot
    // that got no wrapper may still be null, which AfterFilled ignores.
    for (intptr_t i = 0; i < view.count; ++i)
        AfterFilled<T>(LoadScriptReference(GetScriptArrayElement(view, size_t(i), sizeof(void*))));
}

template<class T, class Kind>
void WrappedElementCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    Kind& transfer = context.GetTransfer<Kind>();
    // Element commands need the context's array view to be set beforehand. A count below zero is
    // treated as an empty array.
    ScriptArrayView& view = *context.arrayView;
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    std::vector<T> values;
    if constexpr (kIsWrite<Kind> || kIsRemap<Kind>)
    {
        // A null element is stored as the default value.
        values.resize(view.count > 0 ? size_t(view.count) : 0);
        for (size_t i = 0; i < values.size(); ++i)
            CopyOut(LoadScriptReference(GetScriptArrayElement(view, i, sizeof(void*))), values[i]);
    }
    // Remapping visits the elements one by one and never changes their number. The other kinds
    // transfer the whole vector under the field's name, so a read also decides the array's new
    // length.
    if constexpr (kIsRemap<Kind>)
    {
        for (T& value : values)
            TransferLocal(transfer, value, descriptor);
        FillElements(view, values);
    }
    else
    {
        transfer.Transfer(values, descriptor.name, TransferMetaFlags(descriptor.metaFlags));
        if constexpr (kIsRead<Kind>)
        {
            // A value that was not read leaves the array alone, while an empty one that was read
            // resizes it to zero.
            if (DidReadValue(transfer))
                FillElements(view, values);
        }
    }
}

template<class Kind, class T> constexpr SerializationCommandFunction FieldFunctionOf()
{
    // Remapping visits only the values that hold references: the others keep no command.
    if constexpr (kIsRemap<Kind> && !SerializeTraits<T>::MightContainPPtr())
        return &EmptySerializationCommand;
    else
        return &WrappedFieldCommand<T, Kind>;
}

// Follows the same rule as single fields, so a type is remapped both alone and in arrays, or in
// neither.
template<class Kind, class T> constexpr SerializationCommandFunction ElementFunctionOf()
{
    if constexpr (kIsRemap<Kind> && !SerializeTraits<T>::MightContainPPtr())
        return &EmptySerializationCommand;
    else
        return &WrappedElementCommand<T, Kind>;
}
} // namespace

// A new wrapped kind needs a case here, one in the element lookup below, and an entry in
// IsWrappedValueKind.
template<class Kind> SerializationCommandFunction GetWrappedFieldFunction(ScriptValueKind kind)
{
    switch (kind)
    {
        case ScriptValueKind::kAnimationCurve: return FieldFunctionOf<Kind, AnimationCurve>();
        case ScriptValueKind::kGradient: return FieldFunctionOf<Kind, GradientNEW>();
        case ScriptValueKind::kRectOffset: return FieldFunctionOf<Kind, RectOffset>();
        case ScriptValueKind::kGUIStyle: return FieldFunctionOf<Kind, GUIStyle>();
        default: return nullptr;
    }
}

template<class Kind> SerializationCommandFunction GetWrappedElementFunction(ScriptValueKind kind)
{
    switch (kind)
    {
        case ScriptValueKind::kAnimationCurve: return ElementFunctionOf<Kind, AnimationCurve>();
        case ScriptValueKind::kGradient: return ElementFunctionOf<Kind, GradientNEW>();
        case ScriptValueKind::kRectOffset: return ElementFunctionOf<Kind, RectOffset>();
        case ScriptValueKind::kGUIStyle: return ElementFunctionOf<Kind, GUIStyle>();
        default: return nullptr;
    }
}

// The header only declares both templates, so each transfer kind has to be instantiated here for
// other files to link.
#define KAVRI_INSTANTIATE_WRAPPED_FUNCTIONS(Kind) \
    template SerializationCommandFunction GetWrappedFieldFunction<Kind>(ScriptValueKind); \
    template SerializationCommandFunction GetWrappedElementFunction<Kind>(ScriptValueKind);
KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(KAVRI_INSTANTIATE_WRAPPED_FUNCTIONS)
