/*
 * Keeps the list of objects that use a motion, sends them the change message, empties the list at
 * main-thread cleanup, and derives an apparent speed from averages the subclass supplies.
 */
#include "Runtime/Animation/Motion.h"
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

Motion::Motion(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_UserList(this) {}

void Motion::MainThreadCleanup()
{
    m_UserList.Clear();
    Super::MainThreadCleanup();
}

float Motion::GetApparentSpeed() const
{
    // Average speed 2 with angular speed 2 gives w = 1 and a result of 4.
    const Vector3f v = GetAverageSpeed();
    const float w = GetAverageAngularSpeed() * 0.5f;
    return Magnitude(v) * (1.0f + w * w);
}

void Motion::NotifyUsersOfModification() { m_UserList.SendMessage(kDidModifyMotion); }

template<class TransferFunction> void Motion::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(Motion)
IMPLEMENT_OBJECT_SERIALIZE(Motion)
