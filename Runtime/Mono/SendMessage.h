#pragma once
// Script methods called by name on game objects: SendMessage (the game object's script
// components), BroadcastMessage (the game object and its descendants, depth first) and
// SendMessageUpwards (the game object and its ancestors). Each component's method is found by
// name and called with the optional argument fitted to its parameter; a method that returns an
// enumerator runs as a coroutine. Each returns whether any component had the method. A receiver
// may destroy game objects: the walks check every object before they touch it. Main thread only.
#include "Runtime/Mono/MonoTypes.h"

namespace Kavri
{
class GameObject;
}

bool SendMessageToGameObject(Kavri::GameObject& gameObject, const char* name, MonoObject* argument);
bool BroadcastMessageToHierarchy(Kavri::GameObject& gameObject, const char* name, MonoObject* argument);
bool SendMessageUpwards(Kavri::GameObject& gameObject, const char* name, MonoObject* argument);
