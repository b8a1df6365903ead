#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"

namespace
{
class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetAnimationStateCount(Animation& animation) override
    {
        if (animation.GetStateCount() == 0)
            animation.BuildAnimationStates();
        return static_cast<int>(animation.GetStateCount());
    }

    void GetAnimationStates(Animation& animation, AnimationStateNetworkRecord* records, int count) override
    {
        if (animation.GetStateCount() == 0)
            animation.BuildAnimationStates();
        const std::vector<AnimationState*>& states = animation.GetStates();
        for (int i = 0; i < count && static_cast<size_t>(i) < states.size(); ++i)
        {
            const AnimationState& state = *states[static_cast<size_t>(i)];
            records[i] =
                AnimationStateNetworkRecord{state.GetEnabled(), state.GetWeight(), static_cast<float>(state.GetTime())};
        }
    }

    void SetAnimationStates(Animation& animation, const AnimationStateNetworkRecord* records, int count) override
    {
        const std::vector<AnimationState*>& states = animation.GetStates();
        // The caller keeps count within the states; a peer's count beyond them is cut.
        for (int i = 0; i < count && static_cast<size_t>(i) < states.size(); ++i)
        {
            AnimationState& state = *states[static_cast<size_t>(i)];
            state.SetEnabled(records[i].enabled);
            state.SetWeight(records[i].weight);
            state.SetTime(records[i].time);
        }
    }
};
} // namespace

IAnimationStateNetworkProvider* CreateAnimationStateNetworkProvider() { return new AnimationStateNetworkProvider(); }
