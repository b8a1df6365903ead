#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"

#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

void BuildTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags)
{
    tree.Reset();
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    const size_t objectSize = rtti != nullptr && rtti->size > 0 ? size_t(rtti->size) : 0;
    ProxyTransfer transfer(tree, flags, &object, objectSize);
    // Scripts: for a script component, field offsets of its managed data relative to that data
    // (transfer.SetScriptingObject; the scripting host, once it gives the data's range).
    object.VirtualRedirectTransfer(transfer);
}
