#pragma once
// The serializers of a network view's observed component, one per kind in the order they are
// tested: a rigid body (position, rotation, velocity, angular velocity through the physics
// module), a transform (local position, rotation and scale), a legacy animation (each state's
// enabled flag, weight and time through the animation module) and a script (its
// "OnSerializeNetworkView"). The same call packs or unpacks, as the packer is set.
struct NetworkMessageInfo;
class BitstreamPacker;
namespace Kavri
{
class Component;
}

// False when no serializer handles the component's kind (also a rigid body or an animation in a
// player without the module that moves them); true otherwise, also when nothing was packed.
bool SerializeObservedState(Kavri::Component& observed, BitstreamPacker& packer, const NetworkMessageInfo& info);
