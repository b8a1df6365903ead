#pragma once
// AudioBehaviour (class 180, abstract): the common base of the audio source and the audio
// listener, which the audio manager updates from its lists (Update every frame, FixedUpdate in
// each fixed step) instead of the behaviour managers.
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    REGISTER_ABSTRACT_CLASS(AudioBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE(AudioBehaviour)

public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
};

// Velocity update modes of sources and listeners: 0 resolves at the first update to 1 (fixed
// step, a rigid body on the object or an ancestor) or 2 (every frame).
enum AudioVelocityUpdateMode : int32_t
{
    kVelocityUpdateAuto = 0,
    kVelocityUpdateFixed = 1,
    kVelocityUpdateDynamic = 2,
};
