// The state machine pass on small controllers: exit times crossed within a frame and their
// overshoot carried into the destination, every interruption source with and without ordered
// interruption, transitions completing, triggers used up, goto requests, transitions to the
// current state, the message bits, and NaN times and parameters.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Tests/EvaluationRig.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace StateMachineEvaluationTest
{
// These IDs are the key between the parts of a test: AddFourStates registers them with their
// types, the conditions name them, and SetBool, SetFloat and GetBool address them.
enum Parameter : uint32_t
{
    kGo = 1,
    kAny,
    kToC,
    kLate,
    kToD,
    kTrigger1,
    kTrigger2,
    kAmount,
};

// Serves bool and trigger parameters alike, since neither compares against a number. Tests on
// kAmount write out their ConditionConstant instead, because they need a threshold.
ConditionConstant If(uint32_t parameter) { return ConditionConstant{kConditionIf, parameter, 0.0f, 0.0f}; }

// Clips of 1 s (slot 0) and 2 s (slot 1); states A (slot 0), B (slot 1), C (slot 0), D (slot 1).
void AddFourStates(EvaluationRig& rig)
{
    rig.SetParameters({{kGo, kBoolValueType},
                       {kAny, kBoolValueType},
                       {kToC, kBoolValueType},
                       {kLate, kBoolValueType},
                       {kToD, kBoolValueType},
                       {kTrigger1, kTriggerValueType},
                       {kTrigger2, kTriggerValueType},
                       {kAmount, kFloatValueType}});
    // The two lengths differ on purpose: a time handed from A to B has to be converted through
    // seconds, so 0.1 s is 0.1 of A's cycle but 0.05 of B's. Equal lengths would hide a missing
    // conversion.
    rig.AddClip(RigClip{1.0f, true, {}, {}});
    rig.AddClip(RigClip{2.0f, true, {}, {}});
    rig.AddStateMachine(1);
    // The order of adding fixes the state indices the tests compare with: A is 0, B is 1, C is 2
    // and D is 3. The names come back as different IDs: B, added as 20, reports 21, and C, added
    // as 30, is requested as 31.
    for (uint32_t name : {10u, 20u, 30u, 40u})
        rig.AddState(0, name, {name == 10 || name == 30 ? 0 : 1});
    rig.AddLayer(0, 0);
}

// Phase within the current cycle, for times that are not negative: 1.25 gives 0.25.
float Fraction(float t) { return t - std::trunc(t); }

TEST(StateMachineEvaluation, AnExitTimeFiresInTheFrameItIsCrossedAndCarriesItsOvershoot)
{
    EvaluationRig rig;
    AddFourStates(rig);
    TransitionConstant* toB = rig.AddTransition(0, 0, 1, {});
    toB->m_HasExitTime = true;
    toB->m_ExitTime = 0.75f;
    toB->m_TransitionDuration = 0.25f;
    toB->m_TransitionOffset = 0.2f;
    rig.Bind(false);
    const float dt = 1.0f / 60.0f;
    float t = 0.0f;
    // Zero doubles as "not fired yet". That works because frame 0 covers only 0 to 1/60 and so
    // cannot cross 0.75.
    int fired = 0;
    for (int frame = 0; frame < 120 && fired == 0; ++frame)
    {
        const float t0 = t;
        t = t0 + dt; // state A lasts 1 s: its normalized time grows by dt
        rig.Step(dt);
        // The interval is open at its start and closed at its end, so a frame that lands exactly
        // on 0.75 fires and the one after it would not fire again. Adding dt up in the same float
        // steps keeps this prediction in line with the machine when 0.75 falls almost on a frame's
        // end.
        const bool crossing = Fraction(t0) < 0.75f && 0.75f <= Fraction(t);
        ASSERT_EQ(rig.Machine().m_InTransition, crossing) << frame;
        if (!crossing)
            continue;
        fired = frame;
        const float overshoot = t - 0.75f;
        EXPECT_EQ(rig.Machine().m_NextStateIndex, 1u);
        EXPECT_EQ(rig.Machine().m_TransitionStartTime, 0.75f);
        // The overshoot's seconds in B's normalized time (B lasts 2 s), after its offset.
        EXPECT_NEAR(rig.MachineOutput().m_Next.m_NormalizedTime, 0.2f + overshoot / 2.0f, 1e-6f);
        // The transition's duration is counted in A's normalized time, which equals seconds here.
        // A frame ending 0.01 past the exit time would put B at 0.2 + 0.01 / 2 = 0.205 and the
        // blend at 0.01 / 0.25 = 0.04.
        EXPECT_NEAR(rig.MachineOutput().m_BlendFactor, overshoot / 0.25f, 1e-5f);
        EXPECT_EQ(rig.MachineOutput().m_Next.m_MessageBits, kStateMessagesEnter);
    }
    // Also catches a loop that ran through all its frames without a crossing, which would leave 0.
    // At 60 frames a second, 0.75 s takes about 45.
    EXPECT_GT(fired, 40);
}

TEST(StateMachineEvaluation, ExitTimesFireAcrossWrapsAndAboveOneOnlyOnTheUnwrappedTime)
{
    // Up to 1, an exit time recurs every cycle: from 0.9 to 1.1 the frame passes 0.95, and also
    // 1.05, which is 0.05 of the second cycle, but neither 0.5 nor 1.5. Above 1 it is a single
    // moment: 2.5 lies between 2.4 and 2.6, while 3.4 to 3.6 has passed it although the phase is
    // the same.
    const struct
    {
        float exitTime, previous, time;
        bool fires;
        float overshoot;
    } cases[] = {
        {0.95f, 0.9f, 1.1f, true, 0.15f}, {0.05f, 0.9f, 1.1f, true, 0.05f}, {0.5f, 0.9f, 1.1f, false, 0.0f},
        {2.5f, 2.4f, 2.6f, true, 0.1f},   {2.5f, 3.4f, 3.6f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        EvaluationRig rig;
        AddFourStates(rig);
        TransitionConstant* toB = rig.AddTransition(0, 0, 1, {});
        toB->m_HasExitTime = true;
        toB->m_ExitTime = c.exitTime;
        // Long enough to leave the transition running after the step. One of duration 0 would
        // complete in the same frame, and m_InTransition would read false even though it had
        // fired.
        toB->m_TransitionDuration = 1.0f;
        rig.Bind(false);
        // Puts A at the wanted phase without playing up to it. A lasts 1 s, so the difference of
        // the two times can be passed to Step as seconds.
        rig.Machine().m_CurrentStatePreviousTime = c.previous;
        rig.Step(c.time - c.previous);
        ASSERT_EQ(rig.Machine().m_InTransition, c.fires) << c.exitTime << " " << c.previous;
        // No offset is set here, so B starts from the overshoot alone: 0.15 s past the exit time
        // is 0.075 of B's 2 s.
        if (c.fires)
            EXPECT_NEAR(rig.MachineOutput().m_Next.m_NormalizedTime, c.overshoot / 2.0f, 1e-5f) << c.exitTime;
    }
}

TEST(StateMachineEvaluation, InterruptionsFollowTheSourceAndOrderOfTheRunningTransition)
{
    // A → B runs (index 1 of A's list). Interrupting candidates: the any-state list (→ C), A's
    // list before the running one (→ C) and after it (→ D), B's list (→ D).
    struct Candidate
    {
        // Source and index are what the machine must report once the candidate has taken over. The
        // any-state list has no source state and is given as kNoControllerIndex.
        Parameter parameter;
        uint32_t source, index;
    };
    const Candidate any{kAny, kNoControllerIndex, 0}, before{kToC, 0, 0}, after{kLate, 0, 2}, destination{kToD, 1, 0};
    // An ordered transition stops the search at its own place in A's list, which bars whatever
    // would be searched later. With the source first, that shuts out both A's later entry and B's
    // list; with the destination first, B's list has already been searched and only A's later
    // entry is lost. The value 7 in the last row behaves like no interruption.
    const struct
    {
        int32_t interruptionSource;
        bool ordered;
        Candidate candidate;
        bool interrupts;
    } cases[] = {
        {kInterruptionNone, false, any, false},
        {kInterruptionNone, false, before, false},
        {kInterruptionSource, false, any, true},
        {kInterruptionSource, true, before, true},
        {kInterruptionSource, false, after, true},
        {kInterruptionSource, true, after, false},
        {kInterruptionSource, false, destination, false},
        {kInterruptionDestination, true, any, true},
        {kInterruptionDestination, false, before, false},
        {kInterruptionDestination, true, destination, true},
        {kInterruptionSourceThenDestination, true, before, true},
        {kInterruptionSourceThenDestination, true, after, false},
        {kInterruptionSourceThenDestination, false, destination, true},
        {kInterruptionSourceThenDestination, true, destination, false},
        {kInterruptionDestinationThenSource, true, destination, true},
        {kInterruptionDestinationThenSource, true, before, true},
        {kInterruptionDestinationThenSource, true, after, false},
        {kInterruptionDestinationThenSource, false, after, true},
        {7, false, any, false},
    };
    for (const auto& c : cases)
    {
        EvaluationRig rig;
        AddFourStates(rig);
        // Must be added before the A to B transition: the place in A's list decides what counts as
        // before or after the running one, and the candidates name these indices.
        rig.AddTransition(0, 0, 2, {If(kToC)})->m_TransitionDuration = 0.5f;
        TransitionConstant* running = rig.AddTransition(0, 0, 1, {If(kGo)});
        running->m_TransitionDuration = 0.5f;
        running->m_InterruptionSource = c.interruptionSource;
        running->m_OrderedInterruption = c.ordered;
        // The braces are evaluated from left to right, so the kLate transition becomes index 2 of
        // A's list. The duration keeps an interrupting transition from completing in its first
        // frame, before the checks look at it.
        for (TransitionConstant* candidate :
             {rig.AddTransition(0, 0, 3, {If(kLate)}), rig.AddTransition(0, 1, 3, {If(kToD)}),
              rig.AddTransition(0, kNoControllerIndex, 2, {If(kAny)})})
            candidate->m_TransitionDuration = 0.5f;
        rig.Bind(false);
        rig.SetBool(kGo, true);
        rig.Step(0.1f);
        ASSERT_TRUE(rig.Machine().m_InTransition);
        ASSERT_EQ(rig.Machine().m_TransitionIndex, 1u);
        // Leaves the candidate's condition as the only one that holds in the second frame. By then
        // A to B has moved 0.1 of its 0.5, so it is still running and can be interrupted.
        rig.SetBool(kGo, false);
        rig.SetBool(c.candidate.parameter, true);
        rig.Step(0.1f);
        const StateMachineMemory& machine = rig.Machine();
        const std::string label = std::to_string(c.interruptionSource) + (c.ordered ? " ordered " : " ") +
                                  std::to_string(c.candidate.parameter);
        EXPECT_EQ(machine.m_InInterruptedTransition, c.interrupts) << label;
        EXPECT_EQ(rig.MachineOutput().m_Interrupted, c.interrupts) << label;
        if (c.interrupts)
        {
            EXPECT_EQ(machine.m_TransitionSourceStateIndex, c.candidate.source) << label;
            EXPECT_EQ(machine.m_TransitionIndex, c.candidate.index) << label;
        }
        else
            EXPECT_EQ(machine.m_NextStateIndex, 1u) << label;
    }
}

TEST(StateMachineEvaluation, TransitionsCompleteAndTheMessageBitsFollowTheStates)
{
    EvaluationRig rig;
    AddFourStates(rig);
    rig.AddTransition(0, 0, 1, {If(kGo)}); // duration 0: complete in the frame it starts
    TransitionConstant* toC = rig.AddTransition(0, 1, 2, {If(kToC)});
    toC->m_TransitionDuration = 0.5f;
    rig.Bind(false);
    // Held by reference and read again after each step, so every check sees the latest frame.
    const StateMachineOutput& output = rig.MachineOutput();
    rig.Step(0.1f);
    EXPECT_EQ(output.m_Current.m_MessageBits, kStateMessagesEnter); // the first evaluation
    rig.Step(0.1f);
    EXPECT_EQ(output.m_Current.m_MessageBits, kStateMessagesUpdate);
    rig.SetBool(kGo, true);
    rig.Step(0.1f);
    // In the completing frame the memory has already moved on to B, while the output still
    // describes the change itself: A as current with its exit message, B as next with its enter
    // message, and a blend of 1. B becomes the output's current state one frame later.
    EXPECT_EQ(rig.Machine().m_CurrentStateIndex, 1u);
    EXPECT_EQ(rig.Machine().m_ExitStateIndex, 0u);
    EXPECT_FALSE(rig.Machine().m_InTransition);
    EXPECT_EQ(output.m_BlendFactor, 1.0f);
    EXPECT_EQ(output.m_Current.m_MessageBits, kStateMessagesExit);
    EXPECT_EQ(output.m_Next.m_MessageBits, kStateMessagesEnter);
    rig.SetBool(kGo, false);
    rig.Step(0.1f);
    EXPECT_EQ(output.m_Current.m_MessageBits, kStateMessagesUpdate);
    EXPECT_EQ(output.m_Current.m_ID, 21u);
    // A transition over half of B's normalized time (1 s of its 2 s): 0.2 s frames move it by 0.2.
    rig.SetBool(kToC, true);
    rig.Step(0.2f);
    rig.SetBool(kToC, false);
    EXPECT_TRUE(rig.Machine().m_InTransition);
    EXPECT_EQ(output.m_BlendFactor, 0.0f);
    rig.Step(0.2f);
    EXPECT_NEAR(output.m_BlendFactor, 0.2f, 1e-6f);
    // Four more frames would bring the sum of 0.2 steps to about 1, where rounding could decide.
    // The fifth makes completion certain, and C has no transitions that could lead away from it.
    for (int frame = 0; frame < 5; ++frame)
        rig.Step(0.2f);
    EXPECT_EQ(rig.Machine().m_CurrentStateIndex, 2u);
    EXPECT_FALSE(rig.Machine().m_InTransition);
}

TEST(StateMachineEvaluation, OnlyTheTriggersOfTheTransitionThatStartsAreUsedUp)
{
    EvaluationRig rig;
    AddFourStates(rig);
    // Tested first, and its trigger is set, but the kAmount condition fails. Using triggers up
    // while testing conditions, rather than when a transition starts, would lose kTrigger2 here.
    rig.AddTransition(0, 0, 2, {If(kTrigger2), ConditionConstant{kConditionGreater, kAmount, 5.0f, 0.0f}});
    rig.AddTransition(0, 0, 1, {If(kTrigger1)});
    rig.Bind(false);
    rig.SetBool(kTrigger1, true);
    rig.SetBool(kTrigger2, true);
    rig.Step(0.1f);
    EXPECT_EQ(rig.Machine().m_NextStateIndex, 1u);
    EXPECT_FALSE(rig.GetBool(kTrigger1));
    EXPECT_TRUE(rig.GetBool(kTrigger2));
}

TEST(StateMachineEvaluation, GotoRequestsWaitForTheirStateAndRunWithoutTestingTransitions)
{
    EvaluationRig rig;
    AddFourStates(rig);
    rig.AddTransition(0, 0, 1, {If(kGo)})->m_TransitionDuration = 0.5f;
    rig.Bind(false);
    GotoStateRequest& request = rig.m_Input.m_GotoStateRequests[0];
    // No state has this ID, so the request stays pending and A keeps playing.
    request.m_StateID = 999;
    rig.Machine().m_ActiveGotoState = true;
    rig.Step(0.1f);
    EXPECT_TRUE(rig.Machine().m_ActiveGotoState);
    EXPECT_FALSE(rig.Machine().m_InTransition);
    // A transition that fires replaces the pending request.
    rig.SetBool(kGo, true);
    rig.Step(0.1f);
    EXPECT_TRUE(rig.Machine().m_InTransition);
    EXPECT_FALSE(rig.Machine().m_ActiveGotoState);
    EXPECT_EQ(request.m_StateID, 0u);

    EvaluationRig jump;
    AddFourStates(jump);
    jump.AddTransition(0, 0, 1, {If(kGo)});
    jump.Bind(false);
    GotoStateRequest& toC = jump.m_Input.m_GotoStateRequests[0];
    // The checks below show the roles of the first two floats: C starts at normalized time 0.3,
    // and the blend takes 0.5 of A's cycle.
    toC = GotoStateRequest{31, 0.3f, 0.5f, 0.0f, 0.0f}; // C's full path ID
    jump.Machine().m_ActiveGotoState = true;
    // Makes A's own transition to B ready in the same frame, so reaching C proves that the request
    // went first.
    jump.SetBool(kGo, true);
    jump.Step(0.1f);
    const StateMachineMemory& machine = jump.Machine();
    EXPECT_TRUE(machine.m_InDynamicTransition);
    EXPECT_EQ(machine.m_NextStateIndex, 2u);
    EXPECT_EQ(machine.m_TransitionIndex, kNoControllerIndex);
    EXPECT_EQ(jump.MachineOutput().m_Next.m_NormalizedTime, 0.3f);
    // The blend already counts the whole first frame, 0.1 of 0.5, while C is still at its start
    // time. A transition fired by a condition starts at a blend of 0 instead.
    EXPECT_NEAR(jump.MachineOutput().m_BlendFactor, 0.1f / 0.5f, 1e-6f);
    jump.Step(0.1f); // still no transition tested
    EXPECT_EQ(machine.m_NextStateIndex, 2u);
    EXPECT_NEAR(jump.MachineOutput().m_Next.m_NormalizedTime, 0.4f, 1e-6f);
}

TEST(StateMachineEvaluation, ATransitionToTheCurrentStateNeedsPermissionOrAnotherRunningTransition)
{
    for (bool toSelf : {false, true})
    {
        EvaluationRig rig;
        AddFourStates(rig);
        TransitionConstant* toA = rig.AddTransition(0, kNoControllerIndex, 0, {If(kAny)});
        toA->m_CanTransitionToSelf = toSelf;
        toA->m_TransitionDuration = 0.5f;
        TransitionConstant* toB = rig.AddTransition(0, 0, 1, {If(kGo)});
        toB->m_TransitionDuration = 0.5f;
        // Lets the any-state list interrupt A to B. Without it, the second half could not reach A
        // whatever the self permission says.
        toB->m_InterruptionSource = kInterruptionSource;
        rig.Bind(false);
        rig.SetBool(kAny, true);
        rig.Step(0.1f);
        EXPECT_EQ(rig.Machine().m_InTransition, toSelf);
        // With permission, the machine is already blending from A to A, so the second half applies
        // only to the refused case.
        if (toSelf)
            continue;
        rig.SetBool(kAny, false);
        rig.SetBool(kGo, true);
        rig.Step(0.1f);
        ASSERT_EQ(rig.Machine().m_NextStateIndex, 1u);
        rig.SetBool(kAny, true);
        rig.Step(0.1f);
        // The same transition that was refused while A played alone is accepted now that A to B is
        // running, with m_CanTransitionToSelf still false.
        EXPECT_EQ(rig.Machine().m_NextStateIndex, 0u);
        EXPECT_TRUE(rig.Machine().m_InInterruptedTransition);
    }
}

TEST(StateMachineEvaluation, NaNTimesAndParametersGiveDefinedStates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EvaluationRig rig;
    AddFourStates(rig);
    rig.AddTransition(0, 0, 1, {ConditionConstant{kConditionGreater, kAmount, 5.0f, 0.0f}});
    rig.Bind(false);
    rig.Step(0.25f);
    rig.Step(nan);
    // A NaN step counts as no time at all. Were it added, every later time would be NaN too;
    // instead the next step of 0.25 reaches exactly 0.5.
    EXPECT_EQ(rig.Machine().m_CurrentStatePreviousTime, 0.25f);
    rig.SetFloat(kAmount, nan);
    rig.Step(0.25f);
    // NaN compares false with any threshold, so the condition does not hold.
    EXPECT_FALSE(rig.Machine().m_InTransition);
    EXPECT_EQ(rig.Machine().m_CurrentStatePreviousTime, 0.5f);
    rig.m_Input.m_GotoStateRequests[0] = GotoStateRequest{21, nan, nan, 0.0f, 0.0f};
    rig.Machine().m_ActiveGotoState = true;
    rig.Step(0.25f);
    // The request for B carried NaN as both start time and duration. Only the absence of NaN in
    // the results is required, not particular values.
    for (float value : {rig.Machine().m_NextStatePreviousTime, rig.Machine().m_TransitionTime,
                        rig.MachineOutput().m_BlendFactor, rig.MachineOutput().m_Next.m_NormalizedTime})
        EXPECT_FALSE(std::isnan(value));

    // A state without clips and without speed lasts 0 (not 0 / 0) and counts 1 s a cycle.
    EvaluationRig still;
    still.AddClip(RigClip{1.0f, true, {}, {}});
    still.AddStateMachine(1);
    still.AddState(0, 10, {kNoSlot}, 0.0f);
    still.AddLayer(0, 0);
    still.Bind(false);
    still.Step(0.1f);
    EXPECT_EQ(still.Machine().m_CurrentStateDuration, 0.0f);
    EXPECT_EQ(still.MachineOutput().m_Current.m_NormalizedTime, 0.1f);
}
} // namespace StateMachineEvaluationTest
