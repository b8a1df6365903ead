#pragma once
// Stand-ins for rigid bodies, colliders, joints, cloth and the physics manager (the 3D-physics
// work replaces them). Each is the least that lets the class be registered and produced: its
// identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_CLASS(PhysicsManager, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Rigidbody, Kavri::Component, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(Collider, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(BoxCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SphereCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CapsuleCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(MeshCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(WheelCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CharacterController, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(Joint, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(HingeJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(FixedJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CharacterJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpringJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(ConfigurableJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(ConstantForce, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(PhysicMaterial, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Cloth, REGISTER_SEALED_CLASS)
