#pragma once
// The script side of state synchronisation and instantiation: a script's
// "OnSerializeNetworkView" packs or unpacks its state through a managed BitStream that points
// at the packer only for the duration of the call, and "OnNetworkInstantiate" tells the
// scripts of a networked instantiation who made it.
#include "Runtime/Mono/MonoTypes.h"

struct NetworkMessageInfo;
struct ScriptingMethodMono;
class BitstreamPacker;
class MonoBehaviour;
namespace Kavri
{
class Component;
}

// False when the component is not a script (the kind is not supported); true otherwise, also
// when the script has no callback (then nothing is packed).
bool SerializeScriptState(Kavri::Component& component, BitstreamPacker& packer, const NetworkMessageInfo& info);
// The managed BitStream's native packer (null outside a callback).
BitstreamPacker* GetManagedBitStreamPacker(void* managedStream);
// Calls the script's method with argument pointers in the runtime's layout (values by address,
// objects as themselves); an exception is logged against the script and sets `threw`.
MonoObject* CallScriptMethod(MonoBehaviour& behaviour, const ScriptingMethodMono& method, void** arguments,
                             bool& threw);
