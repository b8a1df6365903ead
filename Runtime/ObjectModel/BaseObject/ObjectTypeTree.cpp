#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"

#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

void BuildTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags)
{
    tree.Reset();
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    const size_t objectSize = rtti != nullptr && rtti->size > 0 ? size_t(rtti->size) : 0;
    ProxyTransfer transfer(tree, flags, &object, objectSize);
    // Scripts: the fields of a script component's managed object get offsets relative to that
    // object, with the top bit set.
    ScriptingHost& host = GetScriptingHost();
    if (void* managed = host.GetManagedObject(object))
        transfer.SetScriptingObject(managed, host.GetManagedObjectSize(object));
    object.VirtualRedirectTransfer(transfer);
}
