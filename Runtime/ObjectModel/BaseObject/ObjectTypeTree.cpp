#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"

#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Serialization/TypeTree/ProxyTransfer.h"

namespace
{
GetScriptingDataRangeFunction* s_GetScriptingDataRange = nullptr;
}

void BuildTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags)
{
    tree.Reset();
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    const size_t objectSize = rtti != nullptr && rtti->size > 0 ? size_t(rtti->size) : 0;
    ProxyTransfer transfer(tree, flags, &object, objectSize);

    if (object.GetClassID() == ClassID(MonoBehaviour) && s_GetScriptingDataRange != nullptr)
    {
        void* start = nullptr;
        size_t size = 0;
        if (s_GetScriptingDataRange(object, start, size))
            transfer.SetScriptingObject(start, size);
    }
    object.VirtualRedirectTransfer(transfer);
}

void SetScriptingDataRangeFunction(GetScriptingDataRangeFunction* function)
{
    s_GetScriptingDataRange = function;
}
