#pragma once
// The object through which legacy networking sends and receives the states of a legacy
// Animation component: each state as (enabled, weight, time). The legacy animation module
// publishes one for the process while its Animation class is initialised
// (GetIAnimationStateNetworkProvider in ModuleInterface.h); users treat null as "no legacy
// animation in this player". Main thread only.
namespace Kavri
{
class Component;
}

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
    // `animation` is a legacy Animation component (the caller checks its class).
    // Builds the component's states when it has none yet; their number.
    virtual int GetAnimationStateCount(Kavri::Component& animation) = 0;
    // Writes states 0 to count - 1 into the records (the states made first when missing).
    virtual void GetAnimationStates(Kavri::Component& animation, AnimationStateNetworkRecord* records, int count) = 0;
    // Sets states 0 to count - 1 from the records: enabled, then the weight as it is, then the
    // time. States beyond the component's own are left out.
    virtual void SetAnimationStates(Kavri::Component& animation, const AnimationStateNetworkRecord* records,
                                    int count) = 0;
};
