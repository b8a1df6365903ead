#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"
#include "Runtime/Serialization/PersistentManager/SerializationCoreClasses.h"

void RegisterClass_MonoManager();
void RegisterClass_MonoBehaviour();
void RegisterClass_MonoScript();
void RegisterClass_RuntimeInitializeOnLoadManager();

void RegisterMonoCoreClasses()
{
    RegisterSerializationCoreClasses();
    CoreClassRegistrationHooks& hooks = GetCoreClassRegistrationHooks();
    hooks.registerMonoManager = &RegisterClass_MonoManager;
    hooks.registerMonoBehaviour = &RegisterClass_MonoBehaviour;
    hooks.registerMonoScript = &RegisterClass_MonoScript;
    hooks.registerRuntimeInitializeOnLoadManager = &RegisterClass_RuntimeInitializeOnLoadManager;
}
