/*
 * Turns the state of an observed component into packer values and back. SerializeObservedState
 * picks the serializer by the component's class and leaves whatever it does not recognise to the
 * script path. Each native serializer first takes the current values, passes them by reference
 * through the packer, and writes them back only when the packer is reading without error. Sender
 * and receiver run the same sequence, so changing the order or the type of a value breaks the
 * exchange between them.
 */
#include "Runtime/Network/NetworkStateSerializers.h"

#include <vector>
#include "Runtime/Foundation/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkScriptSerialization.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// The largest change of each value that a delta update leaves out.
const float kPositionDelta = 1e-5f;
const float kRotationDelta = 1e-4f;
// Applies to both weight and time: a weight going from 0.500 to 0.505 is left out of a delta
// update, while a change to 0.520 is sent.
const float kAnimationDelta = 0.01f;

// The three values are applied together after the last read, so a truncated update cannot move the
// object without also rotating and scaling it.
void SerializeTransform(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kPositionDelta);
    if (packer.IsReading() && packer.NoError())
        transform.SetLocalTRS(position, rotation, scale);
}

void SerializeRigidbody(IPhysics& physics, Kavri::Component& body, BitstreamPacker& packer)
{
    // Fetched when reading too, so the state starts from the body's present values before the
    // packer touches it.
    RigidbodyState state = physics.GetRigidbodyState(body);
    packer.Serialize(state.position, kPositionDelta);
    packer.Serialize(state.rotation, kRotationDelta);
    packer.Serialize(state.velocity, kPositionDelta);
    packer.Serialize(state.angularVelocity, kPositionDelta);
    // A truncated update leaves the body as it was.
    if (packer.IsReading() && packer.NoError())
        physics.SetRigidbodyState(body, state);
}

// The number of states is not sent: each end walks its own states, so both must list the same
// clips in the same order.
void SerializeAnimation(IAnimationStateNetworkProvider& provider, Kavri::Component& animation, BitstreamPacker& packer)
{
    // An animation without states packs nothing, and the early return also keeps a negative count
    // from becoming a huge vector size.
    const int count = provider.GetAnimationStateCount(animation);
    if (count <= 0)
        return;
    std::vector<AnimationStateNetworkRecord> states(size_t(count), AnimationStateNetworkRecord{false, 0.0f, 0.0f});
    provider.GetAnimationStates(animation, states.data(), count);
    for (AnimationStateNetworkRecord& state : states)
    {
        packer.Serialize(state.enabled);
        packer.Serialize(state.weight, kAnimationDelta);
        packer.Serialize(state.time, kAnimationDelta);
    }
    // All states are set in one call after the loop, so an error in a late state leaves the
    // earlier ones unapplied as well.
    if (packer.IsReading() && packer.NoError())
        provider.SetAnimationStates(animation, states.data(), count);
}
} // namespace

bool SerializeObservedState(Kavri::Component& observed, BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    if (observed.IsDerivedFrom(kClassIDRigidbody))
    {
        // Without the physics module the result is false, which the view reports as an unsupported
        // component.
        IPhysics* physics = GetIPhysics();
        if (physics == nullptr)
            return false;
        SerializeRigidbody(*physics, observed, packer);
        return true;
    }
    if (observed.IsDerivedFrom<Transform>())
    {
        SerializeTransform(static_cast<Transform&>(observed), packer);
        return true;
    }
    if (observed.IsDerivedFrom(kClassIDAnimation))
    {
        IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
        if (provider == nullptr)
            return false;
        SerializeAnimation(*provider, observed, packer);
        return true;
    }
    return SerializeScriptState(observed, packer, info);
}
