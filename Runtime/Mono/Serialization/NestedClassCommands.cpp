/*
 * Runs the commands compiled for a nested class or struct against each instance the field holds.
 * NestedClassCommand gets its single instance from ResolveNestedInstance.
 * ArrayOfClassElementCommand walks the view that the array driver has put in the context and gets
 * each instance from ElementInstanceContext. Both first take the sub-list off the running list,
 * then frame its run as the transfer kind requires: meta flags for remapping, tree nodes for type
 * trees and safe reading, bare data for the streamed kinds.
 */
#include "Runtime/Mono/Serialization/NestedClassCommands.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/Serialization/ScriptArrayView.h"
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include "Runtime/Mono/Serialization/ScriptTransferKinds.h"

using namespace MonoApi;

namespace
{
const char kGenericElementTypeName[] = "Generic Mono";

// isObject tells what base is: a managed object when true, the address of a struct's own bytes
// when false. The remaining members stay null, and the transfer goes to
// ExecuteSerializationCommands as an argument of its own.
SerializationCommandContext InstanceContext(bool isObject, void* base, MonoClass* klass)
{
    return SerializationCommandContext{isObject, base, klass, nullptr, nullptr, nullptr};
}

// Element index of the view: a struct in place, or the object in the slot (a null slot gets a
// new constructed object).
SerializationCommandContext ElementInstanceContext(const ScriptArrayView& view, size_t index, uint32_t elementSize)
{
    void* element = GetScriptArrayElement(view, index, elementSize);
    if (mono_class_is_valuetype(view.elementClass))
        return InstanceContext(false, element, view.elementClass);
    MonoObject* object = LoadScriptReference(element);
    if (object == nullptr)
    {
        // The stream has no mark for a null element, so one is written as the full values of a
        // newly constructed object. The object is stored in the slot for every kind that gets
        // here, so writing also fills the null slots of the script's array.
        object = NewConstructedScriptObject(view.elementClass);
        StoreScriptReference(element, object);
    }
    return InstanceContext(true, object, view.elementClass);
}

void RunOverElements(SerializationCommandIterator subList, void* transfer, const ScriptArrayView& view,
                     uint32_t elementSize)
{
    // The signed index matters: a view without an array has count -1 and runs no pass.
    for (intptr_t i = 0; i < view.count; ++i)
    {
        // Each element gets its own iterator over the whole sub-list, so the second element starts
        // at the first command again.
        SerializationCommandIterator elementIterator = SerializationCommandIterator::Over(subList.first, subList.left);
        ExecuteSerializationCommands(elementIterator, transfer, ElementInstanceContext(view, size_t(i), elementSize));
    }
}

// The name goes into type trees and is matched again by the safe reader, so both must get it from
// here.
const char* ElementClassName(MonoClass* elementClass)
{
    return elementClass != nullptr ? mono_class_get_name(elementClass) : kGenericElementTypeName;
}

// Streamed reading of the element count: refused (count 0, the reader's corruption path) when
// it is negative or more elements than bytes remain.
template<class Kind> int32_t ReadElementCount(Kind& transfer)
{
    int32_t count = 0;
    transfer.TransferBasicData(count);
    CachedReader& reader = transfer.GetCachedReader();
    // An element is taken to need at least one byte, so a count of 1000 with 200 bytes left is
    // refused before an array of that size is allocated.
    if (count < 0 || !reader.CheckReadable(size_t(count)))
    {
        // The test above stops at a negative count without asking the reader. Asking for the
        // largest size_t, which no stream can hold, makes the reader itself register the failure.
        if (count < 0)
            reader.CheckReadable(size_t(-1));
        return 0;
    }
    return count;
}
} // namespace

SerializationCommandContext ResolveNestedInstance(const ScriptFieldDescriptor& descriptor,
                                                  const SerializationCommandContext& context)
{
    const bool isStruct = descriptor.valueTypeCode == kScriptTypeValueType;
    if (context.base == nullptr)
    {
        // A struct without an instance passes the null base on, so nested fields inside it come
        // through this branch too.
        if (isStruct)
            return InstanceContext(true, nullptr, descriptor.fieldClass);
        // mono_object_new allocates without running a constructor, so describing a type runs no
        // constructor for this object.
        return InstanceContext(true, mono_object_new(mono_domain_get(), descriptor.fieldClass), descriptor.fieldClass);
    }
    void* address = GetScriptFieldAddress(descriptor, context);
    // The address lies inside the enclosing instance, so what the sub-list reads lands there
    // directly and nothing has to be stored back.
    if (isStruct)
        return InstanceContext(false, address, descriptor.fieldClass);
    MonoObject* object = LoadScriptReference(address);
    if (object == nullptr)
    {
        object = NewConstructedScriptObject(descriptor.fieldClass);
        StoreScriptReference(address, object);
    }
    return InstanceContext(true, object, descriptor.fieldClass);
}

template<class Kind> void NestedClassCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    // This comes before the stored data is looked at, so a null class field holds a new object
    // afterwards even if the safe reader doesn't find the field.
    const SerializationCommandContext nested = ResolveNestedInstance(descriptor, context);
    // The sub-list must be taken on every path, including the early return below. Otherwise the
    // running list would go on with the nested class's commands against the outer instance.
    SerializationCommandIterator subList = TakeSubList(command, context);
    Kind& transfer = context.GetTransfer<Kind>();
    if constexpr (kIsRemap<Kind>)
    {
        // The field's flags cover everything the sub-list remaps. The push and the pop hang on the
        // same test, so they stay paired.
        if (descriptor.metaFlags != 0)
            transfer.PushMetaFlag(TransferMetaFlags(descriptor.metaFlags));
        ExecuteSerializationCommands(subList, context.transfer, nested);
        if (descriptor.metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else if constexpr (kIsProxy<Kind>)
    {
        char* data = static_cast<char*>(GetScriptFieldAddress(descriptor, context));
        transfer.BeginTransfer(descriptor.name, descriptor.typeName, data, descriptor.metaFlags);
        ExecuteSerializationCommands(subList, context.transfer, nested);
        transfer.EndTransfer();
    }
    else if constexpr (kIsSafeRead<Kind>)
    {
        const int found = transfer.BeginTransfer(descriptor.name, descriptor.typeName, nullptr, true);
        // A node that wasn't found was never opened and must not be ended. One that was found but
        // gives no positive result is ended without running the sub-list, which leaves the
        // instance's values alone.
        if (found == SafeBinaryRead::kNotFound)
            return;
        if (found > 0)
            ExecuteSerializationCommands(subList, context.transfer, nested);
        transfer.EndTransfer();
    }
    else
    {
        // A nested class has no header of its own in the stream.
        ExecuteSerializationCommands(subList, context.transfer, nested);
    }
}

// Expects context.arrayView to be set. Changes to the view, such as a new array, reach the field
// only when the driver stores the view back.
template<class Kind>
void ArrayOfClassElementCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    const SerializationCommandIterator subList = TakeSubList(command, context);
    ScriptArrayView& view = *context.arrayView;
    Kind& transfer = context.GetTransfer<Kind>();
    if constexpr (kIsRemap<Kind>)
    {
        if (descriptor.metaFlags != 0)
            transfer.PushMetaFlag(TransferMetaFlags(descriptor.metaFlags));
        RunOverElements(subList, context.transfer, view, command.elementSize);
        if (descriptor.metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else if constexpr (kIsWrite<Kind>)
    {
        // A missing array (-1) is written as 0 elements. For a list the count is its size, so 3
        // items in an array of 8 slots write 3 elements.
        int32_t count = int32_t(view.count > 0 ? view.count : 0);
        transfer.TransferBasicData(count);
        RunOverElements(subList, context.transfer, view, command.elementSize);
    }
    else if constexpr (kIsStreamedRead<Kind>)
    {
        const int32_t count = ReadElementCount(transfer);
        // With an unchanged count the old array stays and its objects are read in place. Otherwise
        // the new array's class slots are null and get their objects one by one below.
        ResizeScriptArrayView(view, size_t(count));
        // The count was only checked at one byte per element. With 1000 elements announced, 1000
        // bytes left and 20 bytes per element, the 51st overruns and the loop ends there instead
        // of constructing the other 949.
        for (intptr_t i = 0; i < view.count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
        {
            SerializationCommandIterator elementIterator =
                SerializationCommandIterator::Over(subList.first, subList.left);
            ExecuteSerializationCommands(elementIterator, context.transfer,
                                         ElementInstanceContext(view, size_t(i), command.elementSize));
        }
    }
    else if constexpr (kIsProxy<Kind>)
    {
        transfer.BeginTransfer(descriptor.name, command.elementTypeName, nullptr, descriptor.metaFlags);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
        transfer.BeginTransfer("data", ElementClassName(view.elementClass), nullptr, kNoTransferFlags);
        SerializationCommandIterator elementIterator = subList;
        // One element describes them all, whatever the view holds. With a null base the sub-list
        // has no instance to work on.
        ExecuteSerializationCommands(elementIterator, context.transfer,
                                     InstanceContext(true, nullptr, view.elementClass));
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else
    {
        static_assert(kIsSafeRead<Kind>);
        const int found = transfer.BeginTransfer(descriptor.name, command.elementTypeName, nullptr, true);
        if (found == SafeBinaryRead::kNotFound)
            return;
        // Goes in as the present count and comes back as the stored one. If the array node can't
        // be opened, the view keeps its elements.
        int32_t count = int32_t(view.count > 0 ? view.count : 0);
        if (found > 0 && transfer.BeginArrayTransfer("Array", "Array", count))
        {
            // The reader has checked the stored count against the data that remains.
            ResizeScriptArrayView(view, size_t(count));
            const char* elementName = ElementClassName(view.elementClass);
            for (intptr_t i = 0; i < view.count; ++i)
            {
                const int element = transfer.BeginTransfer("data", elementName, nullptr, true);
                // A missing element leaves its slot as it is, and with no node opened there is
                // none to end.
                if (element == SafeBinaryRead::kNotFound)
                    continue;
                if (element > 0)
                {
                    SerializationCommandIterator elementIterator =
                        SerializationCommandIterator::Over(subList.first, subList.left);
                    ExecuteSerializationCommands(elementIterator, context.transfer,
                                                 ElementInstanceContext(view, size_t(i), command.elementSize));
                }
                transfer.EndTransfer();
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
}

// The templates are defined only in this source file, so each transfer kind has to be instantiated
// here for other files to link against it.
#define KAVRI_INSTANTIATE_NESTED_COMMANDS(Kind) \
    template void NestedClassCommand<Kind>(const SerializationCommand&, SerializationCommandContext&); \
    template void ArrayOfClassElementCommand<Kind>(const SerializationCommand&, SerializationCommandContext&);
KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(KAVRI_INSTANTIATE_NESTED_COMMANDS)
