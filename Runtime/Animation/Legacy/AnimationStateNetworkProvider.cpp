/*
 * Copies enabled, weight and time between an Animation component's states and flat network
 * records. Records carry no name, only a position, so both ends must hold their states in the same
 * order. The two reading methods build the states first if there are none, which lets a count be
 * taken before the records are filled; the writing method does not.
 */
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"

namespace
{
class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetAnimationStateCount(Kavri::Component& component) override
    {
        Animation& animation = static_cast<Animation&>(component);
        if (animation.GetStateCount() == 0)
            animation.BuildAnimationStates();
        return static_cast<int>(animation.GetStateCount());
    }

    void GetAnimationStates(Kavri::Component& component, AnimationStateNetworkRecord* records, int count) override
    {
        Animation& animation = static_cast<Animation&>(component);
        if (animation.GetStateCount() == 0)
            animation.BuildAnimationStates();
        const std::vector<AnimationState*>& states = animation.GetStates();
        // Stops at the shorter of the two lengths; records beyond the last state are left
        // untouched.
        for (int i = 0; i < count && static_cast<size_t>(i) < states.size(); ++i)
        {
            const AnimationState& state = *states[static_cast<size_t>(i)];
            records[i] =
                AnimationStateNetworkRecord{state.GetEnabled(), state.GetWeight(), static_cast<float>(state.GetTime())};
        }
    }

    void SetAnimationStates(Kavri::Component& component, const AnimationStateNetworkRecord* records, int count) override
    {
        Animation& animation = static_cast<Animation&>(component);
        const std::vector<AnimationState*>& states = animation.GetStates();
        // The caller keeps count within the states; a peer's count beyond them is cut.
        for (int i = 0; i < count && static_cast<size_t>(i) < states.size(); ++i)
        {
            AnimationState& state = *states[static_cast<size_t>(i)];
            // SetEnabled restarts the clock of a state that was off, and SetTime rewraps the time
            // and renews the event search, so plain field writes would not do.
            state.SetEnabled(records[i].enabled);
            state.SetWeight(records[i].weight);
            state.SetTime(records[i].time);
        }
    }
};
} // namespace

IAnimationStateNetworkProvider* CreateAnimationStateNetworkProvider() { return new AnimationStateNetworkProvider(); }
