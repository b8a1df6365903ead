#include "Runtime/ObjectModel/Classes/PhysicsClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(Joint)
IMPLEMENT_PLACEHOLDER_CLASS(HingeJoint)
IMPLEMENT_PLACEHOLDER_CLASS(FixedJoint)
IMPLEMENT_PLACEHOLDER_CLASS(CharacterJoint)
IMPLEMENT_PLACEHOLDER_CLASS(SpringJoint)
IMPLEMENT_PLACEHOLDER_CLASS(ConfigurableJoint)
IMPLEMENT_PLACEHOLDER_CLASS(Cloth)

void RegisterPhysicsStandIns()
{
    SetClassRegistrations({
        {ClassID(Joint), &RegisterClass_Joint},
        {ClassID(HingeJoint), &RegisterClass_HingeJoint},
        {ClassID(FixedJoint), &RegisterClass_FixedJoint},
        {ClassID(CharacterJoint), &RegisterClass_CharacterJoint},
        {ClassID(SpringJoint), &RegisterClass_SpringJoint},
        {ClassID(ConfigurableJoint), &RegisterClass_ConfigurableJoint},
        {ClassID(Cloth), &RegisterClass_Cloth},
    });
}
