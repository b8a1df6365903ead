#pragma once
// Stand-ins for 2D rigid bodies, colliders, joints, effectors and settings (the 2D-physics work
// replaces them). Each is the least that lets the class be registered and produced: its identity,
// a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_CLASS(Physics2DSettings, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Rigidbody2D, Kavri::Component, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(Collider2D, Behaviour, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(CircleCollider2D, Collider2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PolygonCollider2D, Collider2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(BoxCollider2D, Collider2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(EdgeCollider2D, Collider2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PhysicsMaterial2D, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Joint2D, Behaviour, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(AnchoredJoint2D, Joint2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpringJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(DistanceJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(HingeJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SliderJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(WheelJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PhysicsUpdateBehaviour2D, Behaviour, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(ConstantForce2D, PhysicsUpdateBehaviour2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(Effector2D, Behaviour, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(AreaEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PointEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PlatformEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SurfaceEffector2D, Effector2D, REGISTER_SEALED_CLASS)
