#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void PolygonCollider2D::Create(Rigidbody2D* /*excluded*/)
{
    if (IsActive())
        SetErrorState(kNoShapeBuilt);
}

template<class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(PolygonCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)
