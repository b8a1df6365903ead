#pragma once
// The object through which legacy networking sends and receives the states of a legacy
// Animation: each state as (enabled, weight, time). The Animation class publishes one for the
// process while its class is initialised (GetIAnimationStateNetworkProvider). Main thread only.
class Animation;

struct AnimationStateNetworkRecord
{
    bool enabled;
    float weight;
    float time; // the state's time, rounded to float
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    // Builds the component's states when it has none yet; their number.
    virtual int GetAnimationStateCount(Animation& animation) = 0;
    // Writes states 0 to count - 1 into the records (the states made first when missing).
    virtual void GetAnimationStates(Animation& animation, AnimationStateNetworkRecord* records, int count) = 0;
    // Sets states 0 to count - 1 from the records: enabled, then the weight as it is, then the
    // time. The caller keeps count within the number of states.
    virtual void SetAnimationStates(Animation& animation, const AnimationStateNetworkRecord* records, int count) = 0;
};

// The module's provider; the Animation class makes and publishes it at its initialisation and
// frees it (publishing null) at its clean-up.
IAnimationStateNetworkProvider* CreateAnimationStateNetworkProvider();
