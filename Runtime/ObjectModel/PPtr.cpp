/*
 * Turns instance IDs into object pointers. The main-thread paths look in the instance-ID table
 * first and go to the persistent object hooks only for a positive ID that is absent there, while
 * the threaded paths use the lookups made for other threads. A class check that fails ends in the
 * last function, which logs and yields null.
 */
#include "Runtime/ObjectModel/PPtr.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

Object* PPtrToObjectDontLoad(int instanceID) { return Object::IDToPointer(instanceID); }

Object* ReadObjectFromPersistentManager(int instanceID)
{
    // Run-time objects (negative IDs) exist only while they are in the table; they are never
    // loaded.
    if (instanceID <= 0)
        return nullptr;
    return GetPersistentObjectHooks().readObject(instanceID);
}

Object* PPtrToObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr)
        return object;
    // A negative ID that missed the table ends as null there, before the hooks are asked.
    return ReadObjectFromPersistentManager(instanceID);
}

Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int instanceID, bool threaded)
{
    if (!threaded)
        return PPtrToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    if (object != nullptr)
        return object;
    return GetPersistentObjectHooks().findCompletedInActivationMap(instanceID);
}

Object* ResolveInstanceID(int instanceID, bool threaded)
{
    if (!threaded)
        return PPtrToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    return GetPersistentObjectHooks().findObjectThreadSafe(instanceID);
}

Object* ReportPointerClassMismatch(Object* object, int classID)
{
    // The object is dereferenced for the message, so it must not be null; CheckPointerClass lets
    // null pass without coming here.
    ErrorStringObject(Format("A reference to object %d of class %s, where an object of class %s belongs, is dropped",
                             object->GetInstanceID(), object->GetClassName().c_str(),
                             Object::ClassIDToString(classID).c_str()),
                      object->GetInstanceID());
    return nullptr;
}
