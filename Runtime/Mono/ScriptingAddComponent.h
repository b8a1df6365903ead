#pragma once
// How managed code creates game objects and adds components: by class name, by managed type,
// and new game objects with a name. Failures are log entries and a null result; the bindings
// check their own arguments first. Main thread only.
#include "Runtime/Mono/MonoTypes.h"

namespace Kavri
{
class GameObject;
}

// An active game object named name ("New Game Object" for null) with one Transform.
Kavri::GameObject& ScriptingCreateGameObject(const char* name);
// The components a script requires (its RequireComponent attributes) are added before it, the
// scripts among them getting runtime script assets when they have none.
// The added component's managed wrapper, or null with the reason logged against the game object.
MonoObject* ScriptingAddComponentByName(Kavri::GameObject& gameObject, const char* className);
// A script class (its runtime script asset is made when it has none) or an engine class named as
// the managed class; null with a warning for a type that is neither.
MonoObject* ScriptingAddComponentWithType(Kavri::GameObject& gameObject, MonoObject* systemType);
