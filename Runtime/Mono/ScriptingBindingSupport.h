#pragma once
// The common shape of an internal call's engine-object arguments: the native object behind a
// managed wrapper is its cached pointer, read without a look-up. A destroyed object's wrapper
// holds a null pointer. The managed signature names a class, but a wrapper can reach a call
// typed for another one (a property that answers a component of the wrong class, script code
// that casts through object), so the object's class is tested before the pointer is cast: one
// class-ID compare, and the derived-from table only for objects of a derived class.
#include <type_traits>
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

namespace Scripting
{
// System.ArgumentException naming the object's class and the class the call needs.
[[noreturn]] void RaiseWrongClassException(const Object& object, int expectedClassID);

// The object as a T, or the wrong-class exception; null stays null.
template<class T> T* CheckedNativeObject(void* native)
{
    Object* object = static_cast<Object*>(native);
    if constexpr (!std::is_same_v<T, Object>)
    {
        const int classID = T::GetClassIDStatic();
        if (object != nullptr && object->GetClassID() != classID && !object->IsDerivedFrom(classID))
            RaiseWrongClassException(*object, classID);
    }
    return static_cast<T*>(object);
}
} // namespace Scripting

// The native self of an instance call; a null or destroyed self raises
// System.NullReferenceException with an empty message, a self of another class
// System.ArgumentException.
template<class T> T& ScriptingSelf(MonoObject* self)
{
    void* native = GetCachedPtrFromScriptingWrapper(self);
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    return *Scripting::CheckedNativeObject<T>(native);
}

// The native object of an engine-object argument; null for a null or destroyed one. An object
// of another class raises System.ArgumentException.
template<class T> T* ScriptingObjectArgument(MonoObject* argument)
{
    return Scripting::CheckedNativeObject<T>(GetCachedPtrFromScriptingWrapper(argument));
}
