/*
 * Finds managed methods, fields and classes through the Mono embedding API, and returns methods as
 * small handles that remember whether they need an instance. A search by name filters candidates
 * with Accepts and builds its result in scripting_method_from_runtime, which also logs signatures
 * that fail to load. Nothing is cached between calls. The API functions are reached through a
 * table bound when the runtime library is loaded, so that must have happened first.
 */
#include "Runtime/Mono/ScriptingMethod.h"
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoFunctions.h"

using namespace MonoApi;

namespace
{
// A candidate must pass every test, so asking for static-only and instance-only together matches
// nothing. The parameter count leaves out the implicit "this": an instance method Foo(int) counts
// 1.
bool Accepts(MonoMethod* method, MonoMethodSignature* signature, int argumentCount, int searchFlags)
{
    const int parameterCount = static_cast<int>(mono_signature_get_param_count(signature));
    if (argumentCount != kAnyArgumentCount && parameterCount != argumentCount)
        return false;
    // An open generic definition has no concrete type arguments and cannot be invoked; an inflated
    // method has them.
    if (kavri_mono_method_is_generic(method) && !kavri_mono_method_is_inflated(method))
        return false;
    const bool isInstance = mono_signature_is_instance(signature) != 0;
    if ((searchFlags & kScriptingMethodStaticOnly) != 0 && isInstance)
        return false;
    if ((searchFlags & kScriptingMethodInstanceOnly) != 0 && !isInstance)
        return false;
    if ((searchFlags & kScriptingMethodWithoutArguments) != 0 && parameterCount != 0)
        return false;
    return true;
}
} // namespace

ScriptingMethodMono scripting_method_from_runtime(MonoMethod* method)
{
    ScriptingMethodMono result;
    if (method == nullptr)
        return result;
    MonoMethodSignature* signature = mono_method_signature(method);
    // A signature may refer to types that cannot be loaded. The loader's pending error is turned
    // into an exception for the log; without one, the method name is logged instead.
    if (signature == nullptr)
    {
        MonoException* exception = mono_loader_error_prepare_exception(mono_loader_get_last_error());
        if (exception != nullptr)
            Scripting::LogException(exception, 0);
        else
            ErrorString(Format("The signature of method %s could not be loaded", mono_method_get_name(method)));
        return result;
    }
    result.method = method;
    result.isInstance = mono_signature_is_instance(signature) != 0;
    return result;
}

ScriptingMethodMono scripting_method_find_by_name(MonoClass* klass, const char* name, int argumentCount,
                                                  int searchFlags)
{
    for (MonoClass* level = klass; level != nullptr; level = mono_class_get_parent(level))
    {
        // The runtime keeps its position in this variable, so it must start as null again for each
        // class in the chain.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(level, &iterator))
        {
            // Comparing names first means that signatures are loaded only for methods that could
            // match, and unrelated broken ones are not logged.
            if (std::strcmp(mono_method_get_name(method), name) != 0)
                continue;
            MonoMethodSignature* signature = mono_method_signature(method);
            if (signature == nullptr)
            {
                scripting_method_from_runtime(method); // logs the loader's error
                // One overload that cannot be loaded does not end the search; later overloads and
                // the base classes are still tried.
                continue;
            }
            if (Accepts(method, signature, argumentCount, searchFlags))
                return scripting_method_from_runtime(method);
        }
        if ((searchFlags & kScriptingMethodDeclaredOnly) != 0)
            break;
    }
    return ScriptingMethodMono();
}

ScriptingMethodMono scripting_method_find_any(MonoClass* klass, const char* name, int argumentCount)
{
    return scripting_method_find_by_name(klass, name, argumentCount, 0);
}

ScriptingMethodMono scripting_method_get_virtual(MonoObject* object, MonoMethod* method)
{
    return scripting_method_from_runtime(mono_object_get_virtual_method(object, method));
}

bool scripting_method_is_instance(const ScriptingMethodMono& method) { return method.isInstance; }

const char* scripting_method_get_name(MonoMethod* method) { return mono_method_get_name(method); }

int scripting_method_get_argument_count(MonoMethod* method)
{
    // The signature is not tested here, so the method must be one whose signature loads, as with
    // any taken from a valid handle.
    return static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
}

MonoType* scripting_method_get_return_type(MonoMethod* method)
{
    return mono_signature_get_return_type(mono_method_signature(method));
}

MonoType* scripting_method_get_argument_type(MonoMethod* method, int index)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (index < 0 || index >= static_cast<int>(mono_signature_get_param_count(signature)))
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = nullptr;
    // Parameters can only be stepped through from the start, so index 2 takes three calls and the
    // last result is kept. The range check above ensures that the walk does not run past the end.
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(signature, &iterator);
    return type;
}

bool scripting_method_has_attribute(MonoMethod* method, MonoClass* attributeClass)
{
    // Null means that the method carries no attributes. Otherwise the returned info belongs to the
    // caller, so the answer is stored before the info is freed.
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
    if (attributes == nullptr)
        return false;
    const bool found = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    mono_custom_attrs_free(attributes);
    return found;
}

void scripting_class_get_methods(MonoClass* klass, dynamic_array<ScriptingMethodMono>& methods)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        const ScriptingMethodMono found = scripting_method_from_runtime(method);
        if (found.IsValid())
            methods.push_back(found);
    }
}

void scripting_class_get_fields(MonoClass* klass, dynamic_array<MonoClassField*>& fields)
{
    // Fields need no signature check, so unlike the methods above none is skipped.
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

MonoClass* scripting_class_from_name(MonoImage* image, const char* nameSpace, const char* name)
{
    // A class the image does not define gives null, which FindCounterpart relies on to try its
    // second namespace.
    return mono_class_from_name(image, nameSpace, name);
}
