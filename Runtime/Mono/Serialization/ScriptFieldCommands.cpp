// The commands of single fields of the value kinds: primitives, enums and strings, the math
// values, and references to engine objects.
#include <cstring>
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/ScriptFieldKinds.h"
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include "Runtime/Mono/Serialization/ScriptTransferKinds.h"
#include "Runtime/Mono/Serialization/ScriptValueTypes.h"
#include "Runtime/Mono/Serialization/ScriptTypeNames.h"
#include "Runtime/Mono/Serialization/WrappedValueCommands.h"

namespace
{
// Values are transferred in place: the managed field has the engine value's memory layout.
template<class T, class Kind>
void ValueFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    Kind& transfer = context.GetTransfer<Kind>();
    // Type trees of array elements are described without an instance.
    T unused{};
    // The address can be null only where nothing dereferences it; the value then binds to the
    // zeroed local, which still gives the transfer a type and a name to describe.
    void* address = GetScriptFieldAddress(command.descriptor, context);
    T& value = address != nullptr ? *static_cast<T*>(address) : unused;
    transfer.Transfer(value, command.descriptor.name, TransferMetaFlags(command.descriptor.metaFlags));
    // One- and two-byte kinds align the stream after the value, so the next field does not start
    // directly behind it. The other kinds have sizes that are multiples of 4 and skip this.
    if constexpr (sizeof(T) < 4)
        transfer.Align();
}

// A managed string has no engine layout to transfer in place, so the text goes through a native
// copy. The slot is loaded only when writing and stored only when reading; describing a type tree
// transfers an empty text and leaves the slot alone.
template<class Kind> void StringFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    Kind& transfer = context.GetTransfer<Kind>();
    void* slot = GetScriptFieldAddress(command.descriptor, context);
    KavriStr text;
    if constexpr (kIsWrite<Kind>)
        text = scripting_cpp_string_for(reinterpret_cast<MonoString*>(LoadScriptReference(slot)));
    transfer.Transfer(text, command.descriptor.name, TransferMetaFlags(command.descriptor.metaFlags));
    if constexpr (kIsRead<Kind>)
    {
        // When the type-tree reader finds no stored field, the slot keeps the string it had
        // instead of receiving the empty local.
        if (DidReadValue(transfer))
            StoreScriptReference(slot, reinterpret_cast<MonoObject*>(scripting_string_new_str(text)));
    }
}

// A reference passes through the transfer as an instance ID. Writing and remapping take the ID
// from the wrapper in the slot, reading and remapping turn an ID back into a wrapper, and
// describing uses neither, so it never touches the slot.
template<class Kind>
void ReferenceFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    Kind& transfer = context.GetTransfer<Kind>();
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    void* slot = GetScriptFieldAddress(descriptor, context);
    ScriptPPtr pointer{0};
    if constexpr (kIsWrite<Kind> || kIsRemap<Kind>)
        pointer.instanceID = GetInstanceIDOfScriptReference(LoadScriptReference(slot));
    if constexpr (kIsProxy<Kind>)
    {
        // The traits of ScriptPPtr can only give the fixed name "PPtr<$>", so the field's own
        // class is passed explicitly: a class named Foo is described as "PPtr<$Foo>".
        ScriptPPtrTypeName typeName(descriptor.valueClass);
        transfer.TransferWithTypeString(pointer, descriptor.name, typeName.text,
                                        TransferMetaFlags(descriptor.metaFlags));
    }
    else
    {
        transfer.Transfer(pointer, descriptor.name, TransferMetaFlags(descriptor.metaFlags));
    }
    // Remapping stores the reference of the chosen ID back in either case, so a field whose
    // object is gone becomes null.
    if constexpr (kIsRemap<Kind> || kIsRead<Kind>)
    {
        // DidReadValue is false for the remap kind, which therefore needs its own half of this
        // condition. A read that found no stored field leaves the reference as it was.
        if (kIsRemap<Kind> || DidReadValue(transfer))
            StoreScriptReference(
                slot, GetScriptReferenceForInstanceID(pointer.instanceID, transfer.GetFlags(), descriptor.valueClass));
    }
}

// References are tested before the remap kind because they are the kind here that remapping has to
// visit. The other value kinds get a command that does nothing, and their transfer code is not
// instantiated for remapping.
template<class Kind, ScriptValueKind kKind> constexpr SerializationCommandFunction FieldFunction()
{
    if constexpr (kKind == ScriptValueKind::kReference)
        return &ReferenceFieldCommand<Kind>;
    else if constexpr (kIsRemap<Kind>)
        return &EmptySerializationCommand;
    else if constexpr (kKind == ScriptValueKind::kString)
        return &StringFieldCommand<Kind>;
    else
        return &ValueFieldCommand<typename ScriptValueTypeOf<kKind>::Type, Kind>;
}
} // namespace

template<class Kind> SerializationCommandFunction GetScriptFieldFunction(ScriptValueKind kind)
{
    switch (kind)
    {
#define KAVRI_FIELD_FUNCTION_CASE(valueKind) \
    case ScriptValueKind::valueKind: return FieldFunction<Kind, ScriptValueKind::valueKind>();
        // Turns the run-time kind into a template argument, one case per kind that has a value
        // type. The wrapped kinds and kNone are not in that list and are handled by hand below.
        KAVRI_FOR_EACH_SCRIPT_VALUE_KIND(KAVRI_FIELD_FUNCTION_CASE)
#undef KAVRI_FIELD_FUNCTION_CASE
        case ScriptValueKind::kAnimationCurve:
        case ScriptValueKind::kGradient:
        case ScriptValueKind::kRectOffset:
        case ScriptValueKind::kGUIStyle: return GetWrappedFieldFunction<Kind>(kind);
        case ScriptValueKind::kNone: break;
    }
    // A null function means that the kind has no field command, as for kNone.
    return nullptr;
}

#define KAVRI_INSTANTIATE_FIELD_FUNCTIONS(Kind) \
    template SerializationCommandFunction GetScriptFieldFunction<Kind>(ScriptValueKind);
// The template is defined in this source only, so a new transfer kind must be added to the list
// for other sources to link against it.
KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(KAVRI_INSTANTIATE_FIELD_FUNCTIONS)
