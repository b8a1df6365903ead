/*
 * Pairs two class IDs with their registration functions and passes them to SetClassRegistrations;
 * neither function is called directly here.
 */
#include "Runtime/Serialization/PersistentManager/SerializationCoreClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_ResourceManager();
void RegisterClass_PreloadData();

void RegisterSerializationCoreClasses()
{
    SetClassRegistrations({
        {ClassID(ResourceManager), &RegisterClass_ResourceManager},
        {ClassID(PreloadData), &RegisterClass_PreloadData},
    });
}
