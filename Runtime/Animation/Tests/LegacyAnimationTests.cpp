// The legacy Animation component on a small hierarchy: playing, cross-fading, blending, queueing
// and stopping clips; the sampled transforms against the curves' values weighted by layer and
// weight; additive states, mixing transforms, more than 32 states, events and the messages.
#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Legacy/SampleAnimation.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using namespace LegacyAnimationTest;
using KavriTestSupport::LogCapture;

// The tolerance is absolute and per component, which leaves room for the rounding of normalised
// weights such as 1/3.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class LegacyAnimation : public LegacyAnimationFixture
{
};

TEST_F(LegacyAnimation, PlaySamplesTheCurveAtFullWeightAndAOnceClipEndsOnItsLastKey)
{
    AnimationClip& walk = NewClip("Walk", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0), kWrapModeOnce);
    Use({&walk});
    AnimationState& state = *animation->GetState("Walk");
    EXPECT_TRUE(animation->Play("Walk", kPlayStopSameLayer));
    // The argument is the clock's reading, not a step. The state started at clock 0, so it stands
    // at 0.25 s and x is 10 * 0.25 = 2.5.
    animation->UpdateAnimation(0.25);
    ExpectNear(arm->GetLocalPosition(), Vector3f(2.5f, 0, 0));
    EXPECT_TRUE(animation->IsPlaying("Walk"));

    // The advance that passes the end stops the state and samples it one last time at the end.
    animation->UpdateAnimation(1.5);
    EXPECT_FALSE(state.GetEnabled());
    // The weight is already 0 here, yet the arm stands on the last key: the final sample is
    // applied in the same update that stops the state.
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.0f);
    ExpectNear(arm->GetLocalPosition(), Vector3f(10, 0, 0));
    EXPECT_FALSE(animation->IsPlaying());

    // A stopped state's property keeps its last value.
    arm->SetLocalPosition(Vector3f(1, 2, 3));
    animation->UpdateAnimation(2.0);
    ExpectNear(arm->GetLocalPosition(), Vector3f(1, 2, 3));
}

TEST_F(LegacyAnimation, WeightsAreNormalisedFromTheTopLayerDown)
{
    // At 0.5 clip A puts the arm at (5, 0, 0) and clip B at (0, 5, 0).
    struct Case
    {
        int layerA, layerB;
        float weightA, weightB;
        float expectedA, expectedB;
    };
    // The expected columns are each state's share after normalising. In the third row the weights
    // sum to 0.8, so the shares are 0.2 / 0.8 = 0.25 and 0.6 / 0.8 = 0.75. In the last row A takes
    // 0.5 and B gets 0.5 * 0.5 = 0.25, so dividing by 0.75 gives 2/3 and 1/3.
    const Case cases[] = {
        {0, 0, 0.3f, 0.0f, 1.0f, 0.0f},         // one state of weight 0.3 is applied fully
        {0, 0, 1.0f, 1.0f, 0.5f, 0.5f},         // one layer: in proportion
        {0, 0, 0.2f, 0.6f, 0.25f, 0.75f},       // one layer: normalised
        {0, 1, 1.0f, 0.3f, 0.7f, 0.3f},         // the upper layer takes its weight, the lower the rest
        {0, 1, 1.0f, 1.0f, 0.0f, 1.0f},         // an upper layer of weight 1 takes all
        {1, 0, 0.5f, 0.5f, 2 / 3.0f, 1 / 3.0f}, // upper 0.5, lower 0.5 of the rest 0.5, normalised
    };
    AnimationClip& a = NewClip("A", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0));
    AnimationClip& b = NewClip("B", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(0, 10, 0));
    Use({&a, &b});
    AnimationState& stateA = *animation->GetState("A");
    AnimationState& stateB = *animation->GetState("B");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layers " << c.layerA << "/" << c.layerB << " weights " << c.weightA << "/"
                                        << c.weightB);
        for (auto [state, layer, weight] :
             {std::tuple(&stateA, c.layerA, c.weightA), std::tuple(&stateB, c.layerB, c.weightB)})
        {
            // The cases share both states, so layer, weight, enabled flag and time are all set
            // again for each one. Sample applies the states as they stand and does not advance
            // them, which keeps the time at 0.5.
            state->SetLayer(layer);
            state->SetWeight(weight);
            state->SetEnabled(true);
            state->SetTime(0.5);
        }
        animation->Sample();
        // At 0.5 each clip is 5 units along its own axis, so x shows A's share and y shows B's.
        // The fourth row, for example, expects (3.5, 1.5, 0).
        ExpectNear(arm->GetLocalPosition(), Vector3f(5 * c.expectedA, 5 * c.expectedB, 0));
    }
}

TEST_F(LegacyAnimation, AnUpperLayerOverridesOnlyThePropertiesItAnimates)
{
    AnimationClip& body = NewClip("Body", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0));
    Vector3Curve legCurve;
    legCurve.path = "Leg";
    legCurve.curve = Line(0, Vector3f(0, 0, 0), 1, Vector3f(0, 0, 10));
    // The leg is animated by Body alone, so nothing on the upper layer competes for it.
    body.GetPositionCurves().push_back(legCurve);
    AnimationClip& wave = NewClip("Wave", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(0, 10, 0));
    Use({&body, &wave});
    animation->GetState("Wave")->SetLayer(1);
    animation->Play("Body", kPlayStopSameLayer);
    animation->Play("Wave", kPlayStopSameLayer); // another layer: Body keeps playing
    animation->UpdateAnimation(0.5);
    // Weights are shared out per property. Wave has weight 1 on layer 1 and leaves nothing of the
    // arm to Body, whose own sample would be (5, 0, 0); on the leg Body is the only state and gets
    // full weight.
    ExpectNear(arm->GetLocalPosition(), Vector3f(0, 5, 0));
    ExpectNear(leg->GetLocalPosition(), Vector3f(0, 0, 5));
    EXPECT_TRUE(animation->IsPlaying("Body"));
}

TEST_F(LegacyAnimation, CrossFadeMovesTheWeightsOverTheFadeAndThenStopsTheOthers)
{
    // Both clips move 10 units per second and loop, so neither can end by itself during the fade.
    AnimationClip& a = NewClip("A", 2.0f, "Arm", Vector3f(0, 0, 0), Vector3f(20, 0, 0), kWrapModeLoop);
    AnimationClip& b = NewClip("B", 2.0f, "Arm", Vector3f(0, 0, 0), Vector3f(0, 20, 0), kWrapModeLoop);
    Use({&a, &b});
    AnimationState& stateA = *animation->GetState("A");
    AnimationState& stateB = *animation->GetState("B");
    animation->Play("A", kPlayStopSameLayer);
    animation->CrossFade("B", 0.5f, kPlayStopSameLayer);
    animation->UpdateAnimation(0.25);
    // At clock 0.25 the 0.5 s fade is halfway: A has come down from 1 to 0.5 and B has risen from
    // 0 to 0.5. Each clip's sample is 2.5 along its axis, and half of that is 1.25.
    EXPECT_FLOAT_EQ(stateA.GetWeight(), 0.5f);
    EXPECT_FLOAT_EQ(stateB.GetWeight(), 0.5f);
    ExpectNear(arm->GetLocalPosition(), Vector3f(1.25f, 1.25f, 0));

    // A fade stops once its weight passes the target.
    animation->UpdateAnimation(0.6);
    EXPECT_FALSE(stateA.GetEnabled());
    EXPECT_TRUE(stateB.GetEnabled());
    EXPECT_FLOAT_EQ(stateB.GetWeight(), 1.0f);
    // A's last sample weighs 0.0001001 against B's 1.
    EXPECT_NEAR(arm->GetLocalPosition().y, 6.0f, 1e-3f);
    // A's remaining weight puts x at about 6 * 0.0001 = 0.0006. That is more than ExpectNear
    // allows, so these two checks use a tolerance of 1e-3.
    EXPECT_NEAR(arm->GetLocalPosition().x, 0.0f, 1e-3f);
}

TEST_F(LegacyAnimation, AFadeOfAtMostAThousandthStopsTheOthersAtOnce)
{
    struct Case
    {
        float fade;
        bool othersStopAtOnce;
    };
    // The limit is inclusive: 0.001 still counts as no fade, and 0.0011 is the first case here
    // that really fades.
    for (const Case& c : {Case{0.0f, true}, Case{0.001f, true}, Case{0.0011f, false}})
    {
        SCOPED_TRACE(c.fade);
        // Each round makes new clips under the same names. Those of earlier rounds stay in m_Clips
        // until TearDown, so only the component has to let go of them.
        AnimationClip& a = NewClip("A", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0), kWrapModeLoop);
        AnimationClip& b = NewClip("B", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(0, 10, 0), kWrapModeLoop);
        // The previous round's states are stopped and removed before the names are used again. In
        // the first round there is nothing to stop or remove, and the calls must cope with that.
        animation->Stop();
        animation->RemoveClip("A");
        animation->RemoveClip("B");
        animation->AddClip(a, "A", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false);
        animation->AddClip(b, "B", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false);
        animation->BuildAnimationStates();
        animation->Play("A", kPlayStopSameLayer);
        animation->CrossFade("B", c.fade, kPlayStopSameLayer);
        AnimationState& stateA = *animation->GetState("A");
        // There is no update between CrossFade and these checks, so "at once" means within the
        // call itself. In the fading case A still has its full weight of 1, because no update has
        // moved it yet.
        EXPECT_EQ(stateA.GetEnabled(), !c.othersStopAtOnce);
        EXPECT_FLOAT_EQ(stateA.GetWeight(), c.othersStopAtOnce ? 0.0f : 1.0f);
        EXPECT_EQ(stateA.IsFading(), !c.othersStopAtOnce);
    }
}

TEST_F(LegacyAnimation, AQueuedClipWaitsForTheOthersOfItsLayerToEnd)
{
    AnimationClip& loop = NewClip("Loop", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0), kWrapModeLoop);
    AnimationClip& once = NewClip("Once", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(0, 10, 0), kWrapModeOnce);
    AnimationClip& next = NewClip("Next", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(0, 0, 10), kWrapModeOnce);
    Use({&loop, &once, &next});

    // Behind a looping clip: never, until it is stopped.
    animation->Play("Loop", kPlayStopSameLayer);
    // Queueing plays a clone of the state and leaves the original alone. The clone has its own
    // name, but IsPlaying still finds it under "Next", as the checks below rely on.
    AnimationState* clone = animation->QueueCrossFade("Next", 0.0f, kQueueCompleteOthers, kPlayStopSameLayer);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "Next - Queued Clone");
    animation->UpdateAnimation(0.5);
    // The loop has wrapped many times by clock 10, and wrapping does not count as ending, so the
    // entry stays in the queue.
    animation->UpdateAnimation(10.0);
    EXPECT_FALSE(animation->IsPlaying("Next"));
    EXPECT_EQ(animation->GetQueued().size(), 1u);
    animation->Stop("Loop");
    // Stopping the loop does not start the queued clip by itself. The queue is looked at during an
    // update, so one more is needed before "Next" plays.
    animation->UpdateAnimation(10.1);
    EXPECT_TRUE(animation->IsPlaying("Next"));
    EXPECT_TRUE(animation->GetQueued().empty());

    // A finished clone is deleted in the update in which it stops.
    animation->UpdateAnimation(20.0);
    EXPECT_FALSE(animation->IsPlaying("Next"));
    // The clone started at 10.1 and lasts 1 s, so it is over at 20. The count is back to the three
    // states made from the clips.
    EXPECT_EQ(animation->GetStateCount(), 3u);

    // Behind a once clip: when it ends. Play(name, 1) queues the same way. (Without a time
    // manager a state starts its clock at 0.)
    animation->Play("Once", kPlayStopSameLayer);
    animation->Play("Next", kPlayQueued);
    // The clock readings start low again here. At 0.5 the once clip is halfway through and "Next"
    // waits; at 1.2 it has passed its length of 1 s, and the same update stops it and starts
    // "Next".
    animation->UpdateAnimation(0.5);
    EXPECT_FALSE(animation->IsPlaying("Next"));
    animation->UpdateAnimation(1.2);
    EXPECT_TRUE(animation->IsPlaying("Next"));
    EXPECT_FALSE(animation->IsPlaying("Once"));
}

TEST_F(LegacyAnimation, AQueuedEntryThatStopsAllWaitsForLoopsOnEveryLayer)
{
    AnimationClip& loop = NewClip("Loop", 1.0f, "Leg", Vector3f(0, 0, 0), Vector3f(10, 0, 0), kWrapModeLoop);
    AnimationClip& next = NewClip("Next", 1.0f);
    Use({&loop, &next});
    // The loop plays on layer 3 while "Next" stays on layer 0, so whether the loop blocks an entry
    // depends only on that entry's play mode.
    animation->GetState("Loop")->SetLayer(3);
    animation->Play("Loop", kPlayStopSameLayer);
    animation->QueueCrossFade("Next", 0.0f, kQueueCompleteOthers, kPlayStopSameLayer);
    animation->QueueCrossFade("Next", 0.0f, kQueueCompleteOthers, kPlayStopAll);
    animation->UpdateAnimation(0.5);
    // The same-layer entry starts (nothing plays on layer 0); the stop-all entry waits.
    ASSERT_EQ(animation->GetQueued().size(), 1u);
    // Both entries name the same clip, so the play mode is what tells which of them is left.
    EXPECT_EQ(animation->GetQueued()[0].playMode, int(kPlayStopAll));
    // Stop() drops the queue; the clone that never played stays, disabled.
    const size_t count = animation->GetStateCount();
    // The count is taken just before this call, so the check below shows that Stop itself removes
    // no state, even though it empties the queue.
    animation->Stop();
    EXPECT_TRUE(animation->GetQueued().empty());
    EXPECT_EQ(animation->GetStateCount(), count);
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(LegacyAnimation, AdditiveStatesAddTheirChangeFromTheFirstKey)
{
    AnimationClip& base = NewClip("Base", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0), kWrapModeLoop);
    // The first key lies off the origin, so the subtraction shows in the result: without it the
    // arm would end at (7, 2, 0) instead of (6, 2, 0).
    AnimationClip& lean = NewClip("Lean", 1.0f, "Arm", Vector3f(1, 0, 0), Vector3f(3, 4, 0), kWrapModeLoop);
    QuaternionCurve turn;
    turn.path = "Arm";
    // A turn of 90 degrees about y has the sine and cosine of 45 degrees as its y and w, and both
    // equal the square root of 0.5.
    const Quaternionf quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    turn.curve = Turn(0, Quaternionf(0, 0, 0, 1), 1, quarter);
    lean.GetRotationCurves().push_back(turn);
    Use({&base, &lean});
    AnimationState& additive = *animation->GetState("Lean");
    additive.SetBlendMode(kAnimationAdditive);
    additive.SetLayer(1);
    animation->Play("Base", kPlayStopSameLayer);
    // If the weight were used as given, Lean's change of (1, 2, 0) would count twice and the arm
    // would reach (7, 4, 0).
    animation->Blend("Lean", 2.0f, 0.0f); // a weight above 1 acts as 1
    animation->UpdateAnimation(0.5);
    // Base gives (5, 0, 0); Lean adds its sample (2, 2, 0) minus its first key (1, 0, 0).
    ExpectNear(arm->GetLocalPosition(), Vector3f(6, 2, 0));
    // The first rotation key is the identity, so the change from it is the sample itself. Halfway,
    // the curve gives the average of the two keys, which is about 0.92 long, hence the
    // normalising.
    const Quaternionf expected = NormalizeSafe(turn.curve.EvaluateClamp(0.5f));
    const Quaternionf actual = arm->GetLocalRotation();
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(Dot(actual, expected)), 1.0f, 1e-4f);

    // At the first key the additive state adds nothing.
    additive.SetTime(0.0);
    animation->GetState("Base")->SetTime(0.5);
    animation->Sample();
    ExpectNear(arm->GetLocalPosition(), Vector3f(5, 0, 0));
}

TEST_F(LegacyAnimation, OppositeQuaternionsOfOneOrientationBlendToIt)
{
    const Quaternionf q = NormalizeSafe(Quaternionf(0.2f, 0.3f, 0.1f, 0.9f));
    AnimationClip& a = NewClip("A");
    AnimationClip& b = NewClip("B");
    // B holds the negated quaternion. Summed as they are with equal weights, the two would cancel
    // to zero, so the blend has to bring them to the same sign first.
    for (auto [clip, value] : {std::pair(&a, q), std::pair(&b, q * -1.0f)})
    {
        QuaternionCurve record;
        record.path = "Arm/Hand";
        // Equal keys with zero tangents keep the value constant, so the result does not depend on
        // the time at which the states are sampled.
        record.curve = Turn(0, value, 1, value);
        clip->GetRotationCurves().push_back(record);
    }
    Use({&a, &b});
    for (const char* name : {"A", "B"})
    {
        animation->GetState(name)->SetEnabled(true);
        animation->GetState(name)->SetWeight(0.5f);
    }
    animation->Sample();
    const Quaternionf actual = hand->GetLocalRotation();
    // Only the hand is checked. Both clips also carry the arm's position curve that NewClip adds,
    // and it plays no part here.
    EXPECT_NEAR(std::fabs(Dot(actual, q)), 1.0f, 1e-5f);
}

TEST_F(LegacyAnimation, MixingTransformsRestrictTransformCurves)
{
    AnimationClip& clip = NewClip("All", 1.0f, "Arm");
    for (const char* path : {"Arm/Hand", "Leg"})
    {
        Vector3Curve record;
        record.path = path;
        record.curve = Line(0, Vector3f(0, 0, 0), 1, Vector3f(0, 10, 0));
        clip.GetPositionCurves().push_back(record);
    }
    Use({&clip});
    struct Case
    {
        bool recursive;
        bool handMoves;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.recursive);
        for (Transform* t : {arm, hand, leg})
            t->SetLocalPosition(Vector3f(-1, -1, -1));
        AnimationState& state = *animation->GetState("All");
        // A recursive entry covers the arm and what lies below it, so the hand moves too;
        // otherwise the arm alone moves. The leg is outside the entry in both cases and keeps -1.
        state.AddMixingTransform(*arm, c.recursive);
        state.SetEnabled(true);
        state.SetWeight(1.0f);
        state.SetTime(0.5);
        animation->Sample();
        ExpectNear(arm->GetLocalPosition(), Vector3f(5, 0, 0));
        ExpectNear(hand->GetLocalPosition(), c.handMoves ? Vector3f(0, 5, 0) : Vector3f(-1, -1, -1));
        ExpectNear(leg->GetLocalPosition(), Vector3f(-1, -1, -1));
        // The state is shared by both cases, so the entry has to go before the next one, which
        // expects the hand to stay still.
        state.RemoveMixingTransform(*arm);
    }
    LogCapture log;
    // The leg was never added, so this removal has nothing to remove and must report that in the
    // log. The capture has to exist before the call.
    animation->GetState("All")->RemoveMixingTransform(*leg);
    EXPECT_TRUE(log.Contains("RemoveMixingTransform couldn't find transform 'Leg' in a list of mixing transforms."));
}

TEST_F(LegacyAnimation, MoreThan32StatesTakeTheSlowPathWithTheSameResult)
{
    // Clip i puts the arm at (i, 0, 0) for its whole length; every blending state weighs 1.
    std::vector<AnimationClip*> clips;
    // Start and end are the same point, so the slope is zero and the states need no particular
    // time to give a known position.
    for (int i = 0; i < 33; ++i)
        clips.push_back(&NewClip(("Clip" + std::to_string(i)).c_str(), 1.0f, "Arm", Vector3f(float(i), 0, 0),
                                 Vector3f(float(i), 0, 0)));
    std::vector<PPtr<AnimationClip>> list(clips.begin(), clips.end());
    animation->SetClips(list);
    animation->BuildAnimationStates();
    float sum = 0.0f;
    for (int i = 0; i < 32; ++i) // the 33rd state stays disabled
    {
        AnimationState& state = *animation->GetState(clips[size_t(i)]->GetName());
        state.SetEnabled(true);
        state.SetWeight(1.0f);
        sum += float(i);
    }
    // None of the clips animates the leg, so its value must come through the sampling unchanged.
    leg->SetLocalPosition(Vector3f(7, 7, 7));
    animation->Sample();
    // The weights are equal and on one layer, so the result is the mean: 0 to 31 add up to 496,
    // and 496 / 32 = 15.5.
    ExpectNear(arm->GetLocalPosition(), Vector3f(sum / 32.0f, 0, 0));
    ExpectNear(leg->GetLocalPosition(), Vector3f(7, 7, 7));

    // The 33rd state blending too: still the slow path, all of them averaged.
    animation->GetState("Clip32")->SetEnabled(true);
    animation->GetState("Clip32")->SetWeight(1.0f);
    animation->Sample();
    // The last clip adds 32 to the sum, and (496 + 32) / 33 = 16.
    ExpectNear(arm->GetLocalPosition(), Vector3f((sum + 32.0f) / 33.0f, 0, 0));

    // Without the 33rd state the cached path gives what the slow path gave.
    animation->RemoveClip("Clip32");
    animation->Sample();
    ExpectNear(arm->GetLocalPosition(), Vector3f(sum / 32.0f, 0, 0));
}

TEST_F(LegacyAnimation, ADestroyedBoundObjectMakesTheNextSampleRebind)
{
    AnimationClip& clip = NewClip("Walk", 1.0f, "Arm/Hand");
    Vector3Curve legRecord;
    legRecord.path = "Leg";
    legRecord.curve = Line(0, Vector3f(0, 0, 0), 1, Vector3f(0, 10, 0));
    clip.GetPositionCurves().push_back(legRecord);
    Use({&clip});
    animation->Play("Walk", kPlayStopSameLayer);
    animation->UpdateAnimation(0.5);
    ExpectNear(hand->GetLocalPosition(), Vector3f(5, 0, 0));
    // The component still has a curve bound to the hand at this point. The hand is not in m_Made,
    // so TearDown will not destroy it a second time.
    DestroyObjectHighLevel(&hand->GetGameObject());
    hand = nullptr;
    animation->UpdateAnimation(0.75);
    // The leg's curve has to survive the rebinding: at 0.75 it gives 10 * 0.75 = 7.5.
    ExpectNear(leg->GetLocalPosition(), Vector3f(0, 7.5f, 0));
    // The first bound curve is the hand's. Its path no longer finds an object, so it stays in the
    // list marked as bound to nothing instead of being dropped.
    EXPECT_EQ(animation->GetBoundCurves()[0].bindType, int(kLegacyBindNone));
}

TEST_F(LegacyAnimation, RequestsThatCannotBeMetLogAndChangeNothing)
{
    AnimationClip& walk = NewClip("Walk");
    AnimationClip& notLegacy = NewClip("Run");
    notLegacy.SetLegacy(false);
    // The capture starts before Use, because the complaint about the clip that is not legacy is
    // logged while the clips are set and the states built.
    LogCapture log;
    Use({&walk, &notLegacy});
    EXPECT_TRUE(
        log.Contains("The AnimationClip 'Run' used by the Animation component 'Root' must be marked as Legacy."));
    // The rejected clip gets no state, which the default clip check at the end of this test builds
    // on.
    EXPECT_EQ(animation->GetStateCount(), 1u);

    animation->Play("Jump", kPlayStopSameLayer);
    EXPECT_TRUE(
        log.Contains("The animation state Jump could not be played because it couldn't be found!\nPlease attach "
                     "an animation clip with the name 'Jump' or call this function only for existing animations."));
    EXPECT_EQ(animation->QueueCrossFade("Jump", 0.0f, 0, 0), nullptr);

    // This state refers to a valid clip but was never attached to the component. Passing the state
    // itself rather than a name must not get around the check for that.
    AnimationState stranger;
    stranger.Init("Stranger", &walk, 0.0, 0, false);
    animation->CrossFade(stranger, 0.0f, kPlayStopSameLayer, true);
    EXPECT_TRUE(log.Contains("The animation state Stranger could not be played because it is not attached to the "
                             "animation component!"));
    EXPECT_EQ(animation->QueueCrossFade(stranger, 0.0f, 0, 0), nullptr);

    // The default clip is one that has no state, so playing it has to fail with a message and a
    // false result.
    animation->SetClip(&notLegacy);
    EXPECT_FALSE(animation->PlayDefaultAnimation(kPlayStopAll));
    EXPECT_TRUE(log.Contains("Default clip could not be found in attached animations list."));
    // After all the refused requests nothing may be left playing, the valid "Walk" included.
    EXPECT_FALSE(animation->IsPlaying());
}

// Events passed by one advance, recorded with their times.
std::vector<float> s_Fired;
// The handler is a plain function with no data of its own, so it records into a variable at file
// level. A test must clear that variable before it counts events.
void RecordEvent(const AnimationEvent& event, Animation&, AnimationState&) { s_Fired.push_back(event.time); }

TEST_F(LegacyAnimation, EventsFireOncePerCrossingInPlaybackOrder)
{
    AnimationClip& clip = NewClip("Loop", 2.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0), kWrapModeLoop);
    std::vector<AnimationEvent> events(3);
    for (size_t i = 0; i < events.size(); ++i)
    {
        events[i].time = std::vector<float>{0.1f, 0.25f, 1.95f}[i];
        events[i].functionName = "Step";
    }
    clip.SetEvents(events);
    Use({&clip});
    SetLegacyAnimationEventHandler(&RecordEvent);
    s_Fired.clear();
    AnimationState& state = *animation->GetState("Loop");
    animation->Play("Loop", kPlayStopSameLayer);
    state.SetTime(1.9);
    // The clock moves by 0.3, taking the state from 1.9 to 2.2, which wraps to 0.2 in the 2 s
    // clip. It passes 1.95 first and 0.1 after the wrap, so that is the order expected; 0.25 is
    // still ahead.
    animation->UpdateAnimation(0.3);
    EXPECT_EQ(s_Fired, (std::vector<float>{1.95f, 0.1f}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.2f, 1e-5f);
    s_Fired.clear();
    // The state goes on from 0.2 to 0.3 and passes only 0.25. The event at 0.1 must not fire
    // again.
    animation->UpdateAnimation(0.4);
    EXPECT_EQ(s_Fired, (std::vector<float>{0.25f}));
    // The handler is global, so it is cleared to keep later tests from recording into s_Fired.
    SetLegacyAnimationEventHandler(nullptr);
}

TEST_F(LegacyAnimation, TheManagerAdvancesItsListAndSkipsWhatLeavesDuringThePass)
{
    AnimationManager& manager = *GetAnimationManagerPtr();
    AnimationClip& clip = NewClip("Walk", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0), kWrapModeLoop);
    Use({&clip});
    // Outside play mode an active component with states joins the frame list.
    EXPECT_TRUE(animation->m_AnimationManagerNode.IsInList());
    animation->Play("Walk", kPlayStopSameLayer);
    // The first argument picks the list, false for the frame step and true for the fixed step, and
    // the second is the clock's reading.
    manager.Update(false, 0.5);
    ExpectNear(arm->GetLocalPosition(), Vector3f(5, 0, 0));
    // The fixed step runs the other list.
    manager.Update(true, 0.75);
    ExpectNear(arm->GetLocalPosition(), Vector3f(5, 0, 0));
    // Changing the flag moves the component to the other list, so the same fixed step that did
    // nothing above now brings the arm to 7.5.
    animation->SetAnimatePhysics(true);
    manager.Update(true, 0.75);
    ExpectNear(arm->GetLocalPosition(), Vector3f(7.5f, 0, 0));
    animation->RemoveFromManager();
    // With the component out of both lists the arm stays at 7.5; a pass that still reached it
    // would give 9.
    manager.Update(true, 0.9);
    ExpectNear(arm->GetLocalPosition(), Vector3f(7.5f, 0, 0));
}
} // namespace

namespace
{
// Marks the world as playing for the length of each test, because the rules for joining the update
// lists differ in play mode. The flag is global, so its former value is kept and put back.
class LegacyAnimationCulling : public LegacyAnimationTest::LegacyAnimationFixture
{
protected:
    void SetUp() override
    {
        // The hierarchy is built before the flag is raised, and TearDown lowers the flag before
        // destroying it, so neither step runs in play mode.
        LegacyAnimationFixture::SetUp();
        m_WasPlaying = Kavri::IsWorldPlaying;
        Kavri::IsWorldPlaying = true;
    }
    void TearDown() override
    {
        Kavri::IsWorldPlaying = m_WasPlaying;
        LegacyAnimationFixture::TearDown();
    }
    bool m_WasPlaying = false;
};

TEST_F(LegacyAnimationCulling, WhilePlayingOnlyAnimatingComponentsWithStatesAreInAList)
{
    // Without states the component stays out; culling by renderers without a visible renderer
    // keeps it out; always animating puts it back, in the list its physics flag names.
    AnimationManager& manager = *GetAnimationManagerPtr();
    animation->AddToManager();
    EXPECT_FALSE(animation->m_AnimationManagerNode.IsInList());
    // The culling type is set before the states exist, so building them must not put the component
    // into a list even for a moment that the checks below could see.
    animation->SetCullingType(kCullingBasedOnRenderers);
    Use({&NewClip("Walk")});
    // The hierarchy has no renderers at all, so under this culling type the component can never
    // count as visible here.
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(animation->m_AnimationManagerNode.IsInList());
    animation->SetCullingType(3); // stored as culling by renderers
    EXPECT_EQ(animation->GetCullingType(), int(kCullingBasedOnRenderers));
    // The component is in neither list at this point. The flag is only remembered, and it decides
    // the list once the next call lets the component in.
    animation->SetAnimatePhysics(true);
    animation->SetCullingType(kCullingAlwaysAnimate);
    ASSERT_TRUE(animation->m_AnimationManagerNode.IsInList());
    EXPECT_EQ(&manager.GetPhysicsList().front(), &animation->m_AnimationManagerNode);
    animation->SetEnabled(false);
    EXPECT_FALSE(animation->m_AnimationManagerNode.IsInList());
}
} // namespace

namespace
{
class SampleAnimationTest : public LegacyAnimationTest::LegacyAnimationFixture
{
};

TEST_F(SampleAnimationTest, AClipSamplesOntoAHierarchyAtItsWrappedTime)
{
    struct Case
    {
        int wrapMode;
        float time;
        float expectedX;
    };
    // By default the time is clamped to the clip, so 1.5 gives the last key and -1 the first.
    // Looping maps 1.25 to 0.25 and x to 2.5; ping-pong runs back from the end, so 1.25 becomes
    // 0.75 and x is 7.5.
    const Case cases[] = {
        {kWrapModeDefault, 0.25f, 2.5f}, {kWrapModeDefault, 1.5f, 10.0f},  {kWrapModeDefault, -1.0f, 0.0f},
        {kWrapModeLoop, 1.25f, 2.5f},    {kWrapModePingPong, 1.25f, 7.5f},
    };
    AnimationClip& clip = NewClip("Walk", 1.0f, "Arm/Hand");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrapMode << " at " << c.time);
        clip.SetWrapMode(c.wrapMode);
        // This writes the clip straight onto the object and its children. No states are built and
        // the Animation component is given no clips.
        SampleAnimationClip(clip, root->GetGameObject(), c.time);
        EXPECT_NEAR(hand->GetLocalPosition().x, c.expectedX, 1e-4f);
    }
    // A clip naming paths the hierarchy lacks writes nothing.
    leg->SetLocalPosition(Vector3f(1, 1, 1));
    // Paths are resolved from the object passed in. The leg has no children, so "Arm/Hand" finds
    // nothing below it.
    SampleAnimationClip(clip, leg->GetGameObject(), 0.5f);
    EXPECT_EQ(leg->GetLocalPosition(), Vector3f(1, 1, 1));
}
} // namespace

// The provider legacy networking reads and writes the states through: published while the class
// is initialised, it makes the states when asked for their count and exchanges (enabled, weight,
// time) records.
TEST_F(LegacyAnimation, TheNetworkProviderExchangesTheStatesEnabledWeightAndTime)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    AnimationClip& walk = NewClip("Walk");
    AnimationClip& run = NewClip("Run");
    std::vector<PPtr<AnimationClip>> clips = {&walk, &run};
    animation->SetClips(clips); // no states yet: the count makes them
    EXPECT_EQ(provider->GetAnimationStateCount(*animation), 2);
    EXPECT_EQ(animation->GetStateCount(), 2u);

    // Records match states by position: the first goes to "Walk" and the second to "Run", in the
    // order of the clips.
    const AnimationStateNetworkRecord sent[] = {{true, 0.75f, 0.5f}, {false, 0.25f, 1.25f}};
    provider->SetAnimationStates(*animation, sent, 2);
    EXPECT_TRUE(animation->GetState("Walk")->GetEnabled());
    EXPECT_FALSE(animation->GetState("Run")->GetEnabled());
    animation->GetState("Walk")->SetTime(1.0 / 3.0); // read back rounded to float
    AnimationStateNetworkRecord received[2] = {};
    provider->GetAnimationStates(*animation, received, 2);
    EXPECT_TRUE(received[0].enabled);
    EXPECT_FLOAT_EQ(received[0].weight, 0.75f);
    // The state keeps 1/3 in double precision and the record holds a float, so the exact
    // comparison is against the same rounding.
    EXPECT_EQ(received[0].time, static_cast<float>(1.0 / 3.0));
    EXPECT_FALSE(received[1].enabled);
    EXPECT_FLOAT_EQ(received[1].weight, 0.25f);
    // The time is past the clip's length of 1 s and comes back as 1.25, so the exchange carries
    // the raw time and not the wrapped one.
    EXPECT_FLOAT_EQ(received[1].time, 1.25f);
}

// Queued clones are states on their clip's list. An animation destroyed through the batch
// deletion leaves its clips' lists on the main thread (its clean-up there), so the deletion
// thread's destructor touches no list that the main thread's clip clean-up walks.
TEST_F(LegacyAnimation, ADestroyedAnimationLeavesItsClipsListsOnTheMainThread)
{
    AnimationClip& loop = NewClip("Loop", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(10, 0, 0), kWrapModeLoop);
    AnimationClip& next = NewClip("Next", 1.0f, "Arm", Vector3f(0, 0, 0), Vector3f(0, 0, 10), kWrapModeOnce);
    // This component belongs to no game object and is not recorded in the fixture, so the test has
    // to delete it itself.
    auto* queued = static_cast<Animation*>(Object::Produce(ClassID(Animation)));
    std::vector<PPtr<AnimationClip>> clips = {&loop, &next};
    queued->SetClips(clips);
    queued->BuildAnimationStates();
    // The loop never ends, so the entries queued behind it stay waiting and their clones stay
    // alive and linked.
    queued->Play("Loop", kPlayStopSameLayer);
    for (int i = 0; i < 200; ++i)
        ASSERT_NE(nullptr, queued->QueueCrossFade("Next", 0.0f, kQueueCompleteOthers, kPlayStopSameLayer));
    AnimationClipStateLink& states = next.GetAnimationStates();
    // The list is circular with the head as its sentinel, so a head that points to itself means an
    // empty list. Unless the clones are linked here, the checks after the detach would prove
    // nothing.
    ASSERT_NE(&states, states.next);

    // This has to finish before the thread starts. It unlinks the states of both clips, so the
    // destructor that runs on the other thread finds nothing left to unlink.
    DetachObjectBeforeDelete(queued); // the main thread's part of a batch deletion
    EXPECT_EQ(&states, states.next) << "the clones left the clip's list on the main thread";
    EXPECT_EQ(&states, states.previous);
    EXPECT_EQ(&loop.GetAnimationStates(), loop.GetAnimationStates().next);
    std::thread deletion([queued] { DeleteDetachedObject(queued); });
    // The clip is destroyed while the other thread may still be deleting the component, which is
    // the overlap that the earlier detach has to make harmless.
    DestroySingleObject(&next);
    deletion.join();
    // The clip is already destroyed, so its entry goes before TearDown would destroy it again.
    // Only the pointer's value is compared.
    m_Clips.erase(std::find(m_Clips.begin(), m_Clips.end(), &next));
}
