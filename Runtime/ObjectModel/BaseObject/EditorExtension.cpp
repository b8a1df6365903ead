/*
 * Forwards every transfer to the base class and registers the class and its serialization.
 */
#include "Runtime/ObjectModel/BaseObject/EditorExtension.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

template<class TransferFunction> void EditorExtension::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(EditorExtension)
IMPLEMENT_OBJECT_SERIALIZE(EditorExtension)
