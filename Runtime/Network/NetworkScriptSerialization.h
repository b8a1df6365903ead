#pragma once
// The script side of state synchronisation and instantiation: a script's
// "OnSerializeNetworkView" packs or unpacks its state through a managed BitStream that points
// at the packer only for the duration of the call, and "OnNetworkInstantiate" tells the
// scripts of a networked instantiation who made it.
struct NetworkMessageInfo;
class BitstreamPacker;
namespace Kavri
{
class Component;
}

// False when the component is not a script (the kind is not supported); true otherwise, also
// when the script has no callback (then nothing is packed).
bool SerializeScriptState(Kavri::Component& component, BitstreamPacker& packer, const NetworkMessageInfo& info);
// The managed BitStream's native packer (null outside a callback).
BitstreamPacker* GetManagedBitStreamPacker(void* managedStream);
