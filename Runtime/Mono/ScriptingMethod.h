#pragma once
// Managed method handles and their look-up by name.
//
// The search walks the methods a class declares in the runtime's order, then (unless told
// otherwise) its base classes: the first match wins, so a match in a derived class hides any in
// its bases. Generic method definitions are never returned; methods of generic instances are.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoTypes.h"

// A method and whether its signature is an instance signature. Both zero: no method.
struct ScriptingMethodMono
{
    MonoMethod* method = nullptr;
    bool isInstance = false;

    bool IsValid() const { return method != nullptr; }
    friend bool operator==(const ScriptingMethodMono& a, const ScriptingMethodMono& b)
    {
        return a.method == b.method && a.isInstance == b.isInstance;
    }
};

// Search flags of scripting_method_find_by_name.
enum ScriptingMethodSearchFlags
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodWithoutArguments = 4,
    kScriptingMethodDeclaredOnly = 8 // not the base classes
};

// Any argument count.
const int kAnyArgumentCount = -1;

// Null gives the empty handle; a method whose signature cannot be loaded is logged (the
// loader's exception) and gives the empty handle.
ScriptingMethodMono scripting_method_from_runtime(MonoMethod* method);
ScriptingMethodMono scripting_method_find_by_name(MonoClass* klass, const char* name, int argumentCount,
                                                  int searchFlags);
ScriptingMethodMono scripting_method_find_any(MonoClass* klass, const char* name, int argumentCount);
// The method a virtual call of method on object reaches.
ScriptingMethodMono scripting_method_get_virtual(MonoObject* object, MonoMethod* method);
bool scripting_method_is_instance(const ScriptingMethodMono& method);
const char* scripting_method_get_name(MonoMethod* method);
int scripting_method_get_argument_count(MonoMethod* method);
MonoType* scripting_method_get_return_type(MonoMethod* method);
// Null when index is not below the parameter count.
MonoType* scripting_method_get_argument_type(MonoMethod* method, int index);
bool scripting_method_has_attribute(MonoMethod* method, MonoClass* attributeClass);
// Appends what the class itself declares, in the runtime's order (methods whose signature
// cannot be loaded are skipped).
void scripting_class_get_methods(MonoClass* klass, dynamic_array<ScriptingMethodMono>& methods);
void scripting_class_get_fields(MonoClass* klass, dynamic_array<MonoClassField*>& fields);
MonoClass* scripting_class_from_name(MonoImage* image, const char* nameSpace, const char* name);
