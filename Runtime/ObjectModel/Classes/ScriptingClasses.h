#pragma once
// Stand-ins for script components, scripts and their managers (the scripting-host work replaces
// them). Each is the least that lets the class be registered and produced: its identity, a
// constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"

// Script components and scripts of programs without the scripting host: the scripting host
// registers its own classes under these IDs (CoreClassRegistrationHooks), and these stand in
// only when it does not.
namespace PlaceholderScripting
{
DECLARE_PLACEHOLDER_BEHAVIOUR(MonoBehaviour, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(MonoScript, TextAsset, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager, REGISTER_CLASS)
} // namespace PlaceholderScripting
