#pragma once
// The common shape of an internal call's engine-object arguments: the native object behind a
// managed wrapper is its cached pointer, read without a look-up. A destroyed object's wrapper
// holds a null pointer. The managed signature names a class, but a wrapper can reach a call
// typed for another one (a property that answers a component of the wrong class, script code
// that casts through object), so the object's class is tested before the pointer is cast: one
// class-ID compare, and the derived-from table only for objects of a derived class.
#include <cstdint>
#include <type_traits>
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

namespace Scripting
{
// The byte offset of KavriEngine.Object's m_CachedPtr in a managed object; 0 until the engine
// assembly is bound. Set by UpdateEngineObjectFieldOffsets; internal calls read it inline.
extern uint32_t g_CachedPtrOffset;

// GetCachedPtrFromScriptingWrapper without the call: every internal call reads its self this way.
inline void* CachedPtrOfWrapper(MonoObject* managedObject)
{
    return managedObject != nullptr && g_CachedPtrOffset != 0
               ? *reinterpret_cast<void**>(reinterpret_cast<char*>(managedObject) + g_CachedPtrOffset)
               : nullptr;
}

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
    void* native = Scripting::CachedPtrOfWrapper(self);
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    return *Scripting::CheckedNativeObject<T>(native);
}

// The native object of an engine-object argument; null for a null or destroyed one. An object
// of another class raises System.ArgumentException.
template<class T> T* ScriptingObjectArgument(MonoObject* argument)
{
    return Scripting::CheckedNativeObject<T>(Scripting::CachedPtrOfWrapper(argument));
}
