// Array and list fields: the view of the field as a managed array, the four drivers that set
// the view up and store it back, and the element functions of the value kinds. Elements move
// through a temporary engine vector, which is what is streamed, read and described.
#include <cstring>
#include <vector>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/ScriptArrayCommands.h"
#include "Runtime/Mono/Serialization/ScriptArrayView.h"
#include "Runtime/Mono/Serialization/ScriptFieldKinds.h"
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/ScriptTransferKinds.h"
#include "Runtime/Mono/Serialization/ScriptTypeNames.h"
#include "Runtime/Mono/Serialization/ScriptValueTypes.h"
#include "Runtime/Mono/Serialization/WrappedValueCommands.h"

using namespace MonoApi;

// Elements are not carried over into a new array. A list with 3 items in 8 slots keeps its array
// when asked for 3, but gets a new array of exactly 5 when asked for 5. If the allocation fails
// the count becomes -1, which StoreViewBack takes as leave the field alone.
void ResizeScriptArrayView(ScriptArrayView& view, size_t count)
{
    if (view.count == intptr_t(count))
        return;
    view.array = scripting_array_new(view.elementClass, count);
    view.count = view.array != nullptr ? intptr_t(count) : -1;
}

void* GetScriptArrayElement(const ScriptArrayView& view, size_t index, size_t elementSize)
{
    return scripting_array_element_ptr(view.array, index, elementSize);
}

namespace
{
// Lists are told from arrays by listItemsField, which is null for a plain array field. Without an
// instance the view keeps a null fieldSlot and count -1, so nothing can be stored through it
// later.
ScriptArrayView BuildView(const SerializationCommand& command, const SerializationCommandContext& context,
                          bool makeList)
{
    ScriptArrayView view{nullptr, -1, command.descriptor.valueClass, nullptr, nullptr};
    if (context.base == nullptr)
        return view;
    view.fieldSlot = GetScriptFieldAddress(command.descriptor, context);
    if (command.listItemsField == nullptr)
    {
        view.array = reinterpret_cast<MonoArray*>(LoadScriptReference(view.fieldSlot));
        if (view.array != nullptr)
            view.count = intptr_t(mono_array_length_safe_wrapper(view.array));
        return view;
    }
    view.list = LoadScriptReference(view.fieldSlot);
    // The new list is held by the view alone until StoreViewBack puts it into the field. When
    // writing that never happens, so the script's null field stays null.
    if (view.list == nullptr && makeList)
        view.list = NewConstructedScriptObject(command.descriptor.fieldClass);
    if (view.list != nullptr)
    {
        ScriptRuntimeCalls::FieldGetValue(view.list, command.listItemsField, &view.array);
        int32_t size = 0;
        ScriptRuntimeCalls::FieldGetValue(view.list, command.listSizeField, &size);
        // The count is checked against the slots that really exist: size 5 with 4 slots gives -1,
        // and the array is dropped as well so that no element of it is touched.
        const intptr_t capacity = view.array != nullptr ? intptr_t(mono_array_length_safe_wrapper(view.array)) : 0;
        // A list whose count word exceeds its element array is damaged; it is not trusted.
        view.count = size >= 0 && size <= capacity ? size : -1;
        if (view.count == -1)
            view.array = nullptr;
    }
    return view;
}

void StoreViewBack(const SerializationCommand& command, const ScriptArrayView& view)
{
    // Count -1 here means that nothing was read into a missing array, or that an allocation
    // failed. The field then keeps the reference it had.
    if (view.fieldSlot == nullptr || view.count == -1)
        return;
    if (view.list == nullptr)
    {
        StoreScriptReference(view.fieldSlot, reinterpret_cast<MonoObject*>(view.array));
        return;
    }
    int32_t size = int32_t(view.count);
    // Mono takes a reference field's new value as the object pointer itself, but a value field's
    // as the address of the value, hence view.array here and &size below.
    ScriptRuntimeCalls::FieldSetValue(view.list, command.listItemsField, view.array);
    ScriptRuntimeCalls::FieldSetValue(view.list, command.listSizeField, &size);
    StoreScriptReference(view.fieldSlot, view.list);
}

void MakeEmptyWhenAbsent(ScriptArrayView& view)
{
    if (view.count == -1)
        ResizeScriptArrayView(view, 0);
}

// Runs the element function with the view in the context, restoring the enclosing view after
// (arrays of nested classes run element functions of their own inside).
void RunElementFunction(const SerializationCommand& command, SerializationCommandContext& context,
                        ScriptArrayView& view)
{
    ScriptArrayView* enclosing = context.arrayView;
    context.arrayView = &view;
    command.elementFunction(command, context);
    context.arrayView = enclosing;
}

// Copies the view's elements into the vector (writing, remapping).
template<class T> void CopyFromManaged(const ScriptArrayView& view, std::vector<T>& values)
{
    const size_t count = view.count > 0 ? size_t(view.count) : 0;
    values.resize(count);
    // Slots of strings and object references hold managed pointers, so these are converted one by
    // one: strings to engine strings, references to instance IDs. All other kinds are copied as
    // one block, which requires T to have exactly the layout of the managed element.
    if constexpr (std::is_same_v<T, KavriStr>)
    {
        for (size_t i = 0; i < count; ++i)
            values[i] = scripting_cpp_string_for(
                reinterpret_cast<MonoString*>(LoadScriptReference(GetScriptArrayElement(view, i, sizeof(void*)))));
    }
    else if constexpr (std::is_same_v<T, ScriptPPtr>)
    {
        for (size_t i = 0; i < count; ++i)
            values[i].instanceID =
                GetInstanceIDOfScriptReference(LoadScriptReference(GetScriptArrayElement(view, i, sizeof(void*))));
    }
    else if (count != 0)
    {
        memcpy(static_cast<void*>(values.data()), GetScriptArrayElement(view, 0, sizeof(T)), count * sizeof(T));
    }
}

// Gives the view exactly the vector's length and copies the vector in (reading, remapping).
template<class T>
void CopyToManaged(ScriptArrayView& view, const std::vector<T>& values, TransferInstructionFlags flags)
{
    // The resize comes first so that the block copy below fits exactly. If it leaves no array
    // there is nothing to copy into.
    ResizeScriptArrayView(view, values.size());
    if (view.count == -1)
        return;
    if constexpr (std::is_same_v<T, KavriStr>)
    {
        for (size_t i = 0; i < values.size(); ++i)
            StoreScriptReference(GetScriptArrayElement(view, i, sizeof(void*)),
                                 reinterpret_cast<MonoObject*>(scripting_string_new_str(values[i])));
    }
    else if constexpr (std::is_same_v<T, ScriptPPtr>)
    {
        for (size_t i = 0; i < values.size(); ++i)
            StoreScriptReference(GetScriptArrayElement(view, i, sizeof(void*)),
                                 GetScriptReferenceForInstanceID(values[i].instanceID, flags, view.elementClass));
    }
    else if (!values.empty())
    {
        memcpy(GetScriptArrayElement(view, 0, sizeof(T)), values.data(), values.size() * sizeof(T));
    }
}

// The path depends on the kind. Writing goes from the managed array to the vector to the stream,
// reading goes the other way, and remapping copies out, remaps and copies back in. A type tree is
// described from the empty vector.
template<class T, class Kind>
void ValueElementCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    Kind& transfer = context.GetTransfer<Kind>();
    ScriptArrayView& view = *context.arrayView;
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    std::vector<T> values;
    if constexpr (kIsWrite<Kind> || kIsRemap<Kind>)
        CopyFromManaged(view, values);

    if constexpr (kIsProxy<Kind> && std::is_same_v<T, ScriptPPtr>)
    {
        // The element node names the referenced class.
        ScriptPPtrTypeName typeName(descriptor.valueClass);
        // These calls build by hand the nodes of a vector: the field, its "Array" and one "data"
        // element. Begin and end calls must stay nested in this order.
        transfer.BeginTransfer(descriptor.name, "vector", nullptr, descriptor.metaFlags);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
        ScriptPPtr element{0};
        transfer.TransferWithTypeString(element, "data", typeName.text);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else
    {
        transfer.Transfer(values, descriptor.name, TransferMetaFlags(descriptor.metaFlags));
    }
    // The containers pad after 1-byte elements themselves; 2-byte sequences are padded too.
    if constexpr (sizeof(T) == 2)
        transfer.Align();

    if constexpr (kIsRemap<Kind>)
    {
        // Remapping keeps the length, so the view keeps its array and the new references go
        // straight into the field's own elements. For an array that was already there, this
        // doesn't wait for the driver to store the view.
        CopyToManaged(view, values, transfer.GetFlags());
    }
    else if constexpr (kIsRead<Kind>)
    {
        // When the value wasn't read, the vector is merely empty. Copying it would replace the
        // field's elements with an empty array.
        if (DidReadValue(transfer))
            CopyToManaged(view, values, transfer.GetFlags());
    }
}

// Of these kinds only references hold instance IDs to remap. The rest get a function that does
// nothing rather than null, because the driver calls the element function without a test.
template<class Kind, ScriptValueKind kKind> constexpr SerializationCommandFunction ElementFunction()
{
    if constexpr (kIsRemap<Kind> && kKind != ScriptValueKind::kReference)
        return &EmptySerializationCommand;
    else
        return &ValueElementCommand<typename ScriptValueTypeOf<kKind>::Type, Kind>;
}
} // namespace

template<class Kind> void ScriptArrayDriver(const SerializationCommand& command, SerializationCommandContext& context)
{
    // For type trees a null list field is left alone, since describing the field needs no list
    // object.
    ScriptArrayView view = BuildView(command, context, !kIsProxy<Kind>);
    // Writing and remapping start from the present elements, so a null field is treated as an
    // empty array. The reading kinds keep -1, which lets StoreViewBack tell an array field that
    // got no data from one that was read as empty.
    if constexpr (kIsWrite<Kind> || kIsRemap<Kind>)
        MakeEmptyWhenAbsent(view);
    RunElementFunction(command, context, view);
    if constexpr (kIsRead<Kind>)
        StoreViewBack(command, view);
    else if constexpr (kIsRemap<Kind>)
    {
        // If the remapper only looks at references, the lists and empty arrays made above for null
        // fields are dropped and the fields stay null.
        if (context.GetTransfer<Kind>().IsReadingPPtr())
            StoreViewBack(command, view);
    }
}

// Returns null for kNone, so a caller has to test the result before using it in a command. The
// curve, gradient, offset and style kinds get their functions from the wrapped-value commands. The
// switch has no default, which lets the compiler warn about a kind without a case.
template<class Kind> SerializationCommandFunction GetScriptElementFunction(ScriptValueKind kind)
{
    switch (kind)
    {
#define KAVRI_ELEMENT_FUNCTION_CASE(valueKind) \
    case ScriptValueKind::valueKind: return ElementFunction<Kind, ScriptValueKind::valueKind>();
        KAVRI_FOR_EACH_SCRIPT_VALUE_KIND(KAVRI_ELEMENT_FUNCTION_CASE)
#undef KAVRI_ELEMENT_FUNCTION_CASE
        case ScriptValueKind::kAnimationCurve:
        case ScriptValueKind::kGradient:
        case ScriptValueKind::kRectOffset:
        case ScriptValueKind::kGUIStyle: return GetWrappedElementFunction<Kind>(kind);
        case ScriptValueKind::kNone: break;
    }
    return nullptr;
}

// Instantiating the lookup also instantiates the element functions it returns, which are local to
// this source file and can be reached from elsewhere only through the pointer.
#define KAVRI_INSTANTIATE_ARRAY_FUNCTIONS(Kind) \
    template SerializationCommandFunction GetScriptElementFunction<Kind>(ScriptValueKind); \
    template void ScriptArrayDriver<Kind>(const SerializationCommand&, SerializationCommandContext&);
KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(KAVRI_INSTANTIATE_ARRAY_FUNCTIONS)
