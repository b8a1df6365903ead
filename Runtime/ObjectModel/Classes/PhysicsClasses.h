#pragma once
// Stand-ins for joints and cloth (the 3D-physics work replaces them; the physics library defines
// the manager, rigid bodies, colliders, constant forces and physic materials). Each is the least
// that lets the class be registered and produced: its identity, a constructor and an empty
// transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_CLASS(Joint, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(HingeJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(FixedJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CharacterJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpringJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(ConfigurableJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Cloth, REGISTER_SEALED_CLASS)
