#pragma once
// Stand-ins for lights, light probes and reflection probes (the lights-and-shadows work replaces
// them). Each is the least that lets the class be registered and produced: its identity, a
// constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

// The light, the light-probe asset and the reflection probe of programs without the libraries that
// register their own classes under these IDs (CoreClassRegistrationHooks); these stand in only when
// they do not.
namespace PlaceholderLighting
{
DECLARE_PLACEHOLDER_BEHAVIOUR(Light, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(LightProbes, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(ReflectionProbe, REGISTER_SEALED_CLASS)
} // namespace PlaceholderLighting
