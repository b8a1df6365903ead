/*
 * Carries remote procedure calls between managed scripts and a bit stream. PackRPCParameters
 * checks the arguments against the declaration in each script that has the method and writes them
 * once; InvokeRPC rewinds the stream for each such script, rebuilds the arguments and calls the
 * method. Both walk the object's components through ForEachRPCMethod, which leaves the choice of
 * method to FindRPCMethod. The stream holds no type information, so WriteRPCParameters and
 * InvokeRPCMethod must handle the same kinds in the same order and form; a kind added to one has
 * to be added to the other.
 */
#include "Runtime/Network/NetworkRPCInvoke.h"

#include "External/NetKit/NetKitBitStream.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptSerialization.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <vector>

namespace
{
// The runtime's type codes of the kinds a call may carry.
enum ManagedTypeCode
{
    kTypeBool = 0x02,
    kTypeByte = 0x05,
    kTypeInt = 0x08,
    kTypeFloat = 0x0c,
    kTypeString = 0x0e,
    // Shared by all structs, so wherever this code turns up the class itself has to be compared as
    // well.
    kTypeValueType = 0x11,
    kTypeArray = 0x1d
};

void Error(const NetworkView& view, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Error(const NetworkView& view, const char* format, ...)
{
    // Longer messages are cut to 2047 characters plus the terminator.
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    ErrorStringObject(text, view.GetInstanceID());
}

// Null while there is no scripting manager; callers test for that before comparing classes, so the
// engine's structs then count as unsupported.
const CommonScriptingClasses* Classes()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The size of one element of a supported array element class, 0 for any other.
int ElementSize(MonoClass* element)
{
    // Array elements travel as raw memory, so this size sets both how many bytes are copied and
    // how much data the reader demands. Strings and nested arrays hold references and therefore
    // get 0, which makes sender and receiver refuse them.
    const CommonScriptingClasses* c = Classes();
    int code = scripting_type_get_type(scripting_class_get_type(element));
    if (code == kTypeBool || code == kTypeByte)
        return 1;
    if (code == kTypeInt || code == kTypeFloat)
        return 4;
    if (c != nullptr && element == c->networkPlayer)
        return 4;
    if (c != nullptr && (element == c->networkViewID || element == c->vector3))
        return 12;
    if (c != nullptr && element == c->quaternion)
        return 16;
    return 0;
}

// Returns 1 with `method` set when the script has the function and it carries the RPC attribute, 0
// when a loaded script simply lacks it, and -1 after logging an error. The caller goes on to the
// next script on 0 but gives up on -1.
int FindRPCMethod(const NetworkView& view, Kavri::Component& component, const std::string& name,
                  ScriptingMethodMono& method)
{
    if (!component.IsDerivedFrom<MonoBehaviour>())
    {
        Error(view, "RPC call failed because the observed object is not a script.");
        return -1;
    }
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    method = behaviour.FindMethod(name.c_str());
    if (method.IsValid())
    {
        const CommonScriptingClasses* c = Classes();
        // If the attribute class itself is unavailable, the method is refused like one without the
        // attribute.
        if (c != nullptr && c->rpc != nullptr && scripting_method_has_attribute(method.method, c->rpc))
            return 1;
        Error(view,
              "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the "
              "RPC attribute in front of the function declaration",
              name.c_str(), scripting_class_get_name(behaviour.GetClass()));
        return -1;
    }
    // Without an instance the lookup proves nothing about the script's code, so a missing method
    // counts as absent only when the instance exists.
    if (behaviour.GetInstance() != nullptr)
        return 0;
    Error(view, "RPC call failed because the script couldn't be loaded. The function was '%s'.", name.c_str());
    return -1;
}

// The array must hold object references, so the stride is one pointer and value types arrive
// boxed. The index is not checked here; the caller keeps it below the array's length.
MonoObject* ArgumentAt(MonoArray* arguments, int index)
{
    return *static_cast<MonoObject**>(scripting_array_element_ptr(arguments, size_t(index), sizeof(MonoObject*)));
}

// Checks the arguments one by one against the method's declaration and, if `write` is set, appends
// each as soon as it passes. With `write` off the same checks run and the stream stays untouched.
// A false return can leave earlier parameters in the stream: if the third is refused, the first
// two are already written.
bool WriteRPCParameters(MonoBehaviour& behaviour, const ScriptingMethodMono& method, NetKit::BitStream& stream,
                        MonoArray* arguments, const NetworkView& view, bool write, const std::string& name)
{
    const CommonScriptingClasses* c = Classes();
    int declared = scripting_method_get_argument_count(method.method);
    int supplied = arguments != nullptr ? int(mono_array_length_safe_wrapper(arguments)) : 0;
    // One argument fewer is let through for now, since a trailing message info is filled in by the
    // receiver. With 3 declared, 2 supplied pass this test and 1 fails.
    if (supplied != declared && supplied != declared - 1)
    {
        Error(view,
              "Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc declaration. "
              "Expected %d but got %d parameters.",
              name.c_str(), declared, supplied);
        return false;
    }
    BitstreamPacker packer(stream, false);
    for (int i = 0; i < declared; ++i)
    {
        MonoType* type = scripting_method_get_argument_type(method.method, i);
        MonoClass* declaredClass = scripting_class_from_type(type);
        int code = scripting_type_get_type(type);
        // Reached only when one argument is missing, at the last declared parameter: with 3
        // declared and 2 supplied, that is i = 2. Nothing is written for the message info, and the
        // reader takes nothing from the stream for it either.
        if (i == supplied)
        {
            if (c != nullptr && declaredClass == c->networkMessageInfo)
                return true;
            Error(
                view,
                "Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC declaration. "
                "Expected %d but got %d parameters.",
                name.c_str(), declared, supplied);
            return false;
        }
        MonoObject* argument = ArgumentAt(arguments, i);
        if (argument == nullptr)
        {
            Error(view, "Sending RPC failed because '%s' parameter %d was null", name.c_str(), i);
            return false;
        }
        MonoClass* suppliedClass = scripting_object_get_class(argument);
        // Equal type codes settle the simple kinds. Structs need the same class too, or a
        // Quaternion would pass for a Vector3; arrays have their element class compared further
        // down.
        if (scripting_type_get_type(scripting_class_get_type(suppliedClass)) != code ||
            (code == kTypeValueType && suppliedClass != declaredClass))
        {
            Error(view,
                  "Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected '%s' but "
                  "got '%s'",
                  name.c_str(), i, scripting_class_get_name(declaredClass), scripting_class_get_name(suppliedClass));
            return false;
        }
        // Strings and arrays are reference objects, not boxed values, so there is nothing to
        // unbox.
        void* value = code == kTypeString || code == kTypeArray ? nullptr : MonoApi::mono_object_unbox(argument);
        bool supported = true;
        switch (code)
        {
            case kTypeBool:
                if (write)
                {
                    // Any nonzero byte of the managed bool counts as true.
                    bool flag = *static_cast<uint8_t*>(value) != 0;
                    packer.Serialize(flag);
                }
                break;
            case kTypeInt:
                if (write)
                    packer.Serialize(*static_cast<int*>(value));
                break;
            case kTypeFloat:
                if (write)
                    packer.Serialize(*static_cast<float*>(value), 0);
                break;
            case kTypeString:
            {
                KavriStr text = scripting_cpp_string_for(reinterpret_cast<MonoString*>(argument));
                if (text.size() > 4095)
                    Error(view, "Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
                std::string copy(text.c_str(), text.size());
                if (write)
                    packer.Serialize(copy);
                break;
            }
            // A message info that the caller supplies explicitly matches none of these classes and
            // is refused as unsupported.
            case kTypeValueType:
                if (c != nullptr && declaredClass == c->networkPlayer)
                {
                    if (write)
                        packer.Serialize(*static_cast<int*>(value));
                }
                else if (c != nullptr && declaredClass == c->networkViewID)
                {
                    if (write)
                        packer.Serialize(*static_cast<NetworkViewID*>(value));
                }
                else if (c != nullptr && declaredClass == c->vector3)
                {
                    if (write)
                        packer.Serialize(*static_cast<Vector3f*>(value), 0);
                }
                else if (c != nullptr && declaredClass == c->quaternion)
                {
                    if (write)
                        packer.Serialize(*static_cast<Quaternionf*>(value), 0);
                }
                else
                    supported = false;
                break;
            case kTypeArray:
            {
                MonoClass* element = MonoApi::mono_class_get_element_class(declaredClass);
                int size = ElementSize(element);
                // The array type code says nothing about the elements, so an int[] given for a
                // float[] is caught only here.
                if (size == 0 || MonoApi::mono_class_get_element_class(suppliedClass) != element)
                {
                    supported = false;
                    break;
                }
                MonoArray* array = reinterpret_cast<MonoArray*>(argument);
                int count = int(mono_array_length_safe_wrapper(array));
                if (write)
                {
                    // The count goes first because the reader needs it to allocate the array.
                    // Three Vector3 elements give the count and then 36 bytes; an empty array
                    // gives just the count, as it has no element 0 to point at.
                    packer.Serialize(count);
                    if (count > 0)
                        packer.Serialize(static_cast<uint8_t*>(scripting_array_element_ptr(array, 0, size_t(size))),
                                         uint32_t(count * size));
                }
                break;
            }
            default: supported = false;
        }
        // Tested whether or not `write` is set, so a script that is only checked can still fail
        // the call.
        if (!supported)
        {
            Error(view, "Sending RPC failed because '%s' parameter %d (%s) is not supported.", name.c_str(), i,
                  scripting_class_get_name(declaredClass));
            return false;
        }
    }
    return true;
}

// Reads one value per declared parameter, in declaration order, and calls the method only when the
// whole list could be read. The stream must stand at the first parameter on entry. False means
// that the parameters didn't fit or the method threw, and it ends the walk over the remaining
// scripts.
bool InvokeRPCMethod(MonoBehaviour& behaviour, const ScriptingMethodMono& method, NetKit::BitStream& stream,
                     const NetKit::SystemAddress& sender, int64_t time, const NetworkViewID& viewID,
                     const NetworkView& view, const std::string& name)
{
    const CommonScriptingClasses* c = Classes();
    int declared = scripting_method_get_argument_count(method.method);
    // The arena: values live until the call returns; a deque never moves what it holds.
    std::deque<std::vector<uint8_t>> arena;
    // One slot per parameter, in the form the runtime's invoke expects: the address of the raw
    // value for value types, the object itself for strings and arrays.
    std::vector<void*> pointers(size_t(declared), nullptr);
    BitstreamPacker packer(stream, true);
    bool valid = true;
    // Hands out a zeroed block of its own for each value. The address stays good while later
    // blocks are added, which `pointers` relies on.
    auto place = [&](size_t size) -> void* {
        arena.emplace_back(size, 0);
        return arena.back().data();
    };
    // Only an unsupported kind or a bad array stops the loop early. A failed read is remembered by
    // the packer and looked at once, after the loop.
    for (int i = 0; i < declared && valid; ++i)
    {
        MonoType* type = scripting_method_get_argument_type(method.method, i);
        MonoClass* declaredClass = scripting_class_from_type(type);
        int code = scripting_type_get_type(type);
        if (code == kTypeBool)
        {
            // Read into a C++ bool first, then stored as the single 0 or 1 byte of a managed bool.
            bool flag = false;
            packer.Serialize(flag);
            *static_cast<uint8_t*>(pointers[i] = place(1)) = flag ? 1 : 0;
        }
        else if (code == kTypeInt || (c != nullptr && declaredClass == c->networkPlayer))
            packer.Serialize(*static_cast<int*>(pointers[i] = place(4)));
        else if (code == kTypeFloat)
            packer.Serialize(*static_cast<float*>(pointers[i] = place(4)), 0);
        else if (code == kTypeString)
        {
            std::string text;
            packer.Serialize(text);
            pointers[i] = scripting_string_new_len(text.data(), unsigned(text.size()));
        }
        else if (c != nullptr && declaredClass == c->networkViewID)
            packer.Serialize(*static_cast<NetworkViewID*>(pointers[i] = place(12)));
        else if (c != nullptr && declaredClass == c->vector3)
            packer.Serialize(*static_cast<Vector3f*>(pointers[i] = place(12)), 0);
        else if (c != nullptr && declaredClass == c->quaternion)
            packer.Serialize(*static_cast<Quaternionf*>(pointers[i] = place(16)), 0);
        else if (c != nullptr && declaredClass == c->networkMessageInfo)
        {
            // Filled in from this call's own arguments rather than from the stream, which is why
            // the sender may leave it out.
            NetworkMessageInfo* info =
                static_cast<NetworkMessageInfo*>(pointers[i] = place(sizeof(NetworkMessageInfo)));
            // Milliseconds to seconds: 2500 becomes 2.5.
            info->timeStamp = double(time) / 1000.0;
            NetworkManager* manager = GetNetworkManagerPtr();
            info->sender = manager != nullptr ? manager->FindPlayerID(sender) : -1;
            info->viewID = viewID;
        }
        else if (code == kTypeArray)
        {
            MonoClass* element = MonoApi::mono_class_get_element_class(declaredClass);
            int size = ElementSize(element);
            int count = 0;
            packer.Serialize(count);
            // The count comes from the network, so it is checked before anything is allocated. The
            // elements must still fit in the unread data: 1000 Vector3 elements need 1000 * 12 * 8
            // = 96000 bits. Negative counts are ruled out before the cast, and the 64-bit product
            // cannot overflow the way an int could.
            if (size == 0 || count < 0 || count > kMaxRPCArrayElements ||
                uint64_t(count) * uint64_t(size) * 8 > stream.GetNumberOfUnreadBits())
            {
                valid = false;
                break;
            }
            MonoArray* array = scripting_array_new(element, uintptr_t(count));
            if (count > 0)
                packer.Serialize(static_cast<uint8_t*>(scripting_array_element_ptr(array, 0, size_t(size))),
                                 uint32_t(count * size));
            pointers[i] = array;
        }
        else
            valid = false;
    }
    // Both tests are needed: the packer knows about reads that failed, `valid` about kinds and
    // array counts that were refused.
    if (!packer.NoError() || !valid)
    {
        Error(view,
              "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' "
              "of '%s'.",
              name.c_str(), scripting_class_get_name(behaviour.GetClass()));
        return false;
    }
    if (MonoApi::mono_thread_current() == nullptr)
    {
        Error(view, "Thread is not attached to scripting runtime");
        return true;
    }
    bool threw = false;
    MonoObject* result = CallScriptMethod(behaviour, method, pointers.data(), threw);
    if (threw)
        return false;
    // A method that returns nothing gives null here; other results are handed on so that an RPC
    // can be written as a coroutine.
    if (result != nullptr)
        MonoBehaviour::StartCoroutineIfEnumerator(behaviour.GetInstance(), method, result);
    return true;
}

// Visits every script of the object with an RPC method of the name, in component order, until
// `visit` (behaviour, method) refuses one. -1: an error was logged or a visit failed; 0: no script
// has the method; 1: every visit succeeded.
template<class Visit>
int ForEachRPCMethod(Kavri::GameObject& object, const std::string& name, const NetworkView& view, Visit visit)
{
    bool found = false;
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        Kavri::Component& component = object.GetComponentAtIndex(i);
        // Skipped before the lookup, because FindRPCMethod would log an error for a component that
        // is not a script.
        if (!component.IsDerivedFrom<MonoBehaviour>())
            continue;
        ScriptingMethodMono method;
        int result = FindRPCMethod(view, component, name, method);
        // One script whose function lacks the attribute fails the whole call, even when scripts
        // before it have already been visited.
        if (result == -1)
            return -1;
        if (result == 0)
            continue;
        // `found` is still false on the first visit and true from the second on, which lets the
        // visitor tell them apart.
        if (!visit(static_cast<MonoBehaviour&>(component), method, found))
            return -1;
        found = true;
    }
    return found ? 1 : 0;
}
} // namespace

// The first script with the method gets `written` false and so writes; with two such scripts, the
// second only has its declaration checked against the same arguments. `managedArguments` is a
// managed object array, or null for no arguments.
bool PackRPCParameters(Kavri::GameObject& object, const std::string& name, NetKit::BitStream& stream,
                       void* managedArguments, const NetworkView& view)
{
    int result = ForEachRPCMethod(
        object, name, view, [&](MonoBehaviour& behaviour, const ScriptingMethodMono& method, bool written) {
            // The parameters enter the stream once; later scripts are only checked.
            return WriteRPCParameters(behaviour, method, stream, static_cast<MonoArray*>(managedArguments), view,
                                      !written, name);
        });
    // Only the result 0 is reported here, since the helpers have already logged their reason for a
    // -1.
    if (result == 0)
        Error(view, "RPC call failed because the function '%s' does not exist in the any script attached to'%s'",
              name.c_str(), object.GetName());
    return result == 1;
}

// Calls the method in each script of the object that has it, each time with freshly decoded
// arguments, so scripts don't share argument arrays. A failure stops the walk but does not undo
// calls already made.
bool InvokeRPC(Kavri::GameObject& object, const std::string& name, NetKit::BitStream& stream,
               const NetKit::SystemAddress& sender, int64_t time, const NetworkViewID& viewID, const NetworkView& view)
{
    // Taken before the first visit, while the stream still stands at the first parameter; each
    // visit moves the read position on.
    uint32_t start = stream.GetReadOffset();
    int result =
        ForEachRPCMethod(object, name, view, [&](MonoBehaviour& behaviour, const ScriptingMethodMono& method, bool) {
            // Every script reads the same parameters.
            stream.SetReadOffset(start);
            return InvokeRPCMethod(behaviour, method, stream, sender, time, viewID, view, name);
        });
    if (result == 0)
        Error(view, "RPC call failed because the function '%s' does not exist in any script attached to'%s'",
              name.c_str(), object.GetName());
    return result == 1;
}
