#include "Runtime/ObjectModel/ClassRegistry/DerivedNameConversions.h"

#include <vector>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"

void RegisterAllowNameConversionInDerivedTypes(const char* className, const char* oldName, const char* newName)
{
    const int classID = Object::StringToClassID(className);
    if (classID < 0)
        return;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, derived, true);
    // The registry keeps the class names for as long as the global table exists.
    for (int id : derived)
        GetAllowNameConversions().Add(Object::ClassIDToString(id).c_str(), oldName, newName);
}
