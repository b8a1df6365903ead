// Animation events of the clips an Animator plays: each fires once per crossing of its time,
// looping clips again on every loop, with the state and clip that played it; a handler that
// rebinds the Animator ends the evaluation's events there.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Component/AnimatorEvents.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"

namespace
{
struct FiredEvent
{
    std::string function;
    uint32_t state;
    int32_t clip;
    float weight;
};

std::vector<FiredEvent> s_Fired;
Animator* s_Rebinding = nullptr; // the handler rebinds this Animator on "Rebind"
PPtr<RuntimeAnimatorController> s_Controller;

void RecordEvent(const AnimationEvent& event, Animator& animator)
{
    const AnimatorStateInfo& state = *static_cast<const AnimatorStateInfo*>(event.animatorStateInfo);
    const AnimatorClipInfo& clip = *static_cast<const AnimatorClipInfo*>(event.animatorClipInfo);
    s_Fired.push_back({event.functionName.c_str(), state.m_Name, clip.m_ClipInstanceID, clip.m_Weight});
    if (event.functionName == "Rebind" && &animator == s_Rebinding)
    {
        animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
        animator.SetRuntimeAnimatorController(s_Controller);
    }
}

class AnimatorEvents : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        s_Fired.clear();
        s_Rebinding = nullptr;
        s_Controller = PPtr<RuntimeAnimatorController>(controller->GetInstanceID());
        SetAnimatorAnimationEventHandler(&RecordEvent);
    }
    void TearDown() override
    {
        SetAnimatorAnimationEventHandler(nullptr);
        AnimatorRigTest::TearDown();
    }

    void AddEvent(float time, const char* function)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        IdleClip().AddEvent(event);
    }
};
} // namespace

TEST_F(AnimatorEvents, EachCrossingFiresOnceWithItsStateAndClip)
{
    AddEvent(0.5f, "Step");
    Play();
    // Frames of 0.25 s over 2.5 s of a looping one-second clip cross 0.5 three times.
    for (int frame = 0; frame < 10; ++frame)
        Frame({animator}, 0.25f);
    ASSERT_EQ(s_Fired.size(), 3u);
    for (const FiredEvent& fired : s_Fired)
    {
        EXPECT_EQ(fired.function, "Step");
        EXPECT_EQ(fired.state, AnimatorStringToHash("Idle"));
        EXPECT_EQ(fired.clip, IdleClip().GetInstanceID());
        EXPECT_FLOAT_EQ(fired.weight, 1.0f);
    }
    // Switched off, nothing fires.
    animator->SetFireEvents(false);
    for (int frame = 0; frame < 4; ++frame)
        Frame({animator}, 0.25f);
    EXPECT_EQ(s_Fired.size(), 3u);
}

// The first handler gives the Animator its controller again: the evaluation's records are gone,
// so the second event, crossed in the same frame, is not fired from them.
TEST_F(AnimatorEvents, AHandlerThatRebindsTheAnimatorEndsTheEvaluationsEvents)
{
    AddEvent(0.25f, "Rebind");
    AddEvent(0.5f, "Step");
    s_Rebinding = animator;
    Play();
    Frame({animator}, 0.75f);
    ASSERT_EQ(s_Fired.size(), 1u);
    EXPECT_EQ(s_Fired[0].function, "Rebind");
    EXPECT_TRUE(animator->IsInitialized());
}
