/*
 * Reads a human pose out of a clip's curves. Both pose readers run the same walk over the curve
 * layout, FillPose, and differ in the lookup they hand it: one reads a sampled float buffer, the
 * other the start values of the clip's deltas. The lookup takes a curve number and a fallback, so
 * the layout and its defaults are written down once for both.
 */
#include "Runtime/Animator/Evaluation/ClipHumanPose.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

namespace
{
constexpr int kRootCurve = 7;       // root translation x, y, z, then rotation x, y, z, w
constexpr int kFirstGoalCurve = 14; // per goal 7 curves: translation, rotation
constexpr int kFirstMuscleCurve = 42;
// The 52 numbers from 42 up to here belong to the body; the 20 from here up to 114 belong to the
// left hand.
constexpr int kFirstLeftHandCurve = 94;
constexpr int kFirstRightHandCurve = 114;

template<class Read> void FillPose(Read&& read, HumanPose& pose)
{
    auto translation = [&](int k) { return float4{read(k, 0.0f), read(k + 1, 0.0f), read(k + 2, 0.0f), 0.0f}; };
    auto rotation = [&](int k) {
        // With the four curves absent the fallbacks give (0, 0, 0, 1), which is already of unit
        // length.
        return NormalizeFast(float4{read(k, 0.0f), read(k + 1, 0.0f), read(k + 2, 0.0f), read(k + 3, 1.0f)});
    };
    pose.m_RootX.t = translation(kRootCurve);
    pose.m_RootX.q = rotation(kRootCurve + 3);
    pose.m_RootX.s = float4{1.0f, 1.0f, 1.0f, 1.0f};
    for (int g = 0; g < kGoalCount; ++g)
    {
        // Goal 2, for example, takes its translation from curves 28 to 30 and its rotation from 31
        // to 34.
        pose.m_GoalArray[g].m_X.t = translation(kFirstGoalCurve + 7 * g);
        pose.m_GoalArray[g].m_X.q = rotation(kFirstGoalCurve + 7 * g + 3);
    }
    for (int k = 0; k < kBodyDoFCount; ++k)
        pose.m_DoFArray[k] = read(kFirstMuscleCurve + k, 0.0f);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = read(kFirstLeftHandCurve + i, 0.0f);
        pose.m_RightHandPose.m_DoFArray[i] = read(kFirstRightHandCurve + i, 0.0f);
    }
}
} // namespace

void HumanPoseFromCurves(const ClipMuscleConstant& clip, const float* buffer, uint32_t count, HumanPose& pose)
{
    FillPose(
        [&](int k, float fallback) {
            const int32_t at = clip.m_IndexArray[k];
            return at >= 0 && uint32_t(at) < count ? buffer[at] : fallback;
        },
        pose);
}

void HumanPoseFromReference(const ClipMuscleConstant& clip, HumanPose& pose)
{
    const BlobArray<ValueDelta>& deltas = clip.m_ValueArrayDelta;
    FillPose(
        [&](int k, float fallback) {
            const int32_t at = clip.m_IndexArray[k];
            return at >= 0 && uint32_t(at) < deltas.count ? deltas[uint32_t(at)].m_Start : fallback;
        },
        pose);
}

bool ClipAnimatesGoal(const ClipMuscleConstant& clip, int goal)
{
    if (goal < 0 || goal >= kGoalCount)
        return false;
    // One present curve of the seven is enough, and its position is not compared with a source's
    // length here.
    for (int k = 0; k < 7; ++k)
        if (clip.m_IndexArray[kFirstGoalCurve + 7 * goal + k] >= 0)
            return true;
    return false;
}
