#pragma once
// Stand-ins for 2D joints and effectors (the 2D-physics work
// replaces them). Each is the least that lets the class be registered and produced: its identity,
// a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(Joint2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(AnchoredJoint2D, Joint2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpringJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(DistanceJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(HingeJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SliderJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(WheelJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Effector2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(AreaEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PointEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PlatformEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SurfaceEffector2D, Effector2D, REGISTER_SEALED_CLASS)
