#include "Runtime/ObjectModel/Classes/PhysicsClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

IMPLEMENT_PLACEHOLDER_CLASS(PhysicsManager)
IMPLEMENT_PLACEHOLDER_CLASS(Rigidbody)
IMPLEMENT_PLACEHOLDER_CLASS(Collider)
IMPLEMENT_PLACEHOLDER_CLASS(BoxCollider)
IMPLEMENT_PLACEHOLDER_CLASS(SphereCollider)
IMPLEMENT_PLACEHOLDER_CLASS(CapsuleCollider)
IMPLEMENT_PLACEHOLDER_CLASS(MeshCollider)
IMPLEMENT_PLACEHOLDER_CLASS(WheelCollider)
IMPLEMENT_PLACEHOLDER_CLASS(CharacterController)
IMPLEMENT_PLACEHOLDER_CLASS(Joint)
IMPLEMENT_PLACEHOLDER_CLASS(HingeJoint)
IMPLEMENT_PLACEHOLDER_CLASS(FixedJoint)
IMPLEMENT_PLACEHOLDER_CLASS(CharacterJoint)
IMPLEMENT_PLACEHOLDER_CLASS(SpringJoint)
IMPLEMENT_PLACEHOLDER_CLASS(ConfigurableJoint)
IMPLEMENT_PLACEHOLDER_CLASS(ConstantForce)
IMPLEMENT_PLACEHOLDER_CLASS(PhysicMaterial)
IMPLEMENT_PLACEHOLDER_CLASS(Cloth)

void RegisterModuleClasses_Physics(ClassRegistrationContext& /*context*/)
{
    RegisterClass_Rigidbody();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_Joint();
    RegisterClass_HingeJoint();
    RegisterClass_MeshCollider();
    RegisterClass_BoxCollider();
    RegisterClass_ConstantForce();
    RegisterClass_PhysicMaterial();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    RegisterClass_FixedJoint();
    RegisterClass_CharacterController();
    RegisterClass_CharacterJoint();
    RegisterClass_SpringJoint();
    RegisterClass_WheelCollider();
    RegisterClass_ConfigurableJoint();
    RegisterClass_Cloth();
}
