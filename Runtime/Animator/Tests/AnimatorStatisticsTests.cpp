// The Animator's statistics of its controller's clips, and clip sampling: the Animator declines
// every clip (no controller compiles one for a single clip), so AnimationClip.SampleAnimation's
// curves pose the hierarchy, also under an Animator.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/SampleAnimation.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorStatistics.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
class AnimatorStatistics : public AnimatorRigTest
{
};
} // namespace

TEST_F(AnimatorStatistics, StatsSumTheControllersClipsAndNeedABoundAnimator)
{
    EXPECT_EQ(GetAnimatorStats(*animator), "Not initialized");
    Play();
    // Idle: the Arm's and the root's positions, the Hand's scale and the Blend parameter; Walk:
    // the same transforms. Every one of the 19 float curves is streamed.
    EXPECT_EQ(GetAnimatorStats(*animator), "Clip Count: 2\n"
                                           "Curves Pos: 4 Rot: 0 Scale: 2 Muscles: 0 Generic: 1 PPtr: 0\n"
                                           "Curves Count: 19 Constant: 0 (0.0%) Dense: 0 (0.0%) Stream: 19 (100.0%)\n");
}

TEST_F(AnimatorStatistics, SampleAnimationPosesAnAnimatorsHierarchyThroughTheCurves)
{
    Play();
    EXPECT_FALSE(AnimatorSampleClip(*animator, IdleClip(), 0.5f));
    AnimationClip* legacy = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    legacy->SetLegacy(true);
    AnimationCurve curve;
    const AnimationCurve::Keyframe keys[] = {{0.0f, 1.0f, 4.0f, 4.0f}, {1.0f, 5.0f, 4.0f, 4.0f}};
    curve.Assign(keys, keys + 2);
    legacy->SetCurve("Arm", ClassID(Transform), ClipScriptReference(), "localPosition.x", &curve);
    EXPECT_FALSE(AnimatorSampleClip(*animator, *legacy, 0.25f));
    SampleAnimationClip(*legacy, root->GetGameObject(), 0.25f);
    EXPECT_FLOAT_EQ(arm->GetLocalPosition().x, 2.0f);
    DestroySingleObject(legacy);
}
