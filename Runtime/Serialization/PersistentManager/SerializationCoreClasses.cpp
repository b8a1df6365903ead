#include "Runtime/Serialization/PersistentManager/SerializationCoreClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"

void RegisterClass_ResourceManager();
void RegisterClass_PreloadData();

void RegisterSerializationCoreClasses()
{
    CoreClassRegistrationHooks& hooks = GetCoreClassRegistrationHooks();
    hooks.registerResourceManager = &RegisterClass_ResourceManager;
    hooks.registerPreloadData = &RegisterClass_PreloadData;
}
