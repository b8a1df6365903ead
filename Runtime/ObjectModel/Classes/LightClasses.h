#pragma once
// Stand-ins for lights, light probes and reflection probes (the lights-and-shadows work replaces
// them). Each is the least that lets the class be registered and produced: its identity, a
// constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

// The light and the light-probe asset of programs without the lighting library, which registers
// its own classes under these IDs (CoreClassRegistrationHooks); these stand in only when it does not.
namespace PlaceholderLighting
{
DECLARE_PLACEHOLDER_BEHAVIOUR(Light, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(LightProbes, NamedObject, REGISTER_CLASS)
} // namespace PlaceholderLighting
DECLARE_PLACEHOLDER_BEHAVIOUR(ReflectionProbe, REGISTER_SEALED_CLASS)
