/*
 * Ties four class IDs of the scripting host to their registration functions, once the
 * serialization side has registered its own.
 */
#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Serialization/PersistentManager/SerializationCoreClasses.h"

// Declared by hand because IMPLEMENT_REGISTER_CLASS defines them in the classes' own source files.
void RegisterClass_MonoManager();
void RegisterClass_MonoBehaviour();
void RegisterClass_MonoScript();
void RegisterClass_RuntimeInitializeOnLoadManager();

void RegisterMonoCoreClasses()
{
    RegisterSerializationCoreClasses();
    SetClassRegistrations({
        {ClassID(MonoManager), &RegisterClass_MonoManager},
        {ClassID(MonoBehaviour), &RegisterClass_MonoBehaviour},
        {ClassID(MonoScript), &RegisterClass_MonoScript},
        {ClassID(RuntimeInitializeOnLoadManager), &RegisterClass_RuntimeInitializeOnLoadManager},
    });
}
