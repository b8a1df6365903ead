#include "Tools/GameBuilder/GenericClipCompiler.h"
#include <algorithm>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipMuscleCurveTable.h"
#include "Runtime/Animator/Evaluation/ClipHumanPose.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"

namespace
{
constexpr uint8_t kMuscleCustomBindingType = 8; // a humanoid value of the Animator's class

// Component `component` of each key of a vector or quaternion curve as a float curve.
template<class Curve> AnimationCurve ComponentCurve(const Curve& curve, int component)
{
    AnimationCurve made;
    for (const auto& key : curve)
        made.m_Curve.push_back(
            AnimationCurve::Keyframe(key.time, key.value[component], key.inSlope[component], key.outSlope[component]));
    made.SetPreInfinity(curve.GetPreInfinity());
    made.SetPostInfinity(curve.GetPostInfinity());
    return made;
}

ClipGenericBinding TransformBinding(const KavriStr& path, uint32_t field)
{
    ClipGenericBinding binding;
    binding.path = ComputeCRC32(path.c_str());
    binding.attribute = field;
    binding.classID = uint16_t(ClassID(Transform));
    return binding;
}

struct CompiledCurves
{
    std::vector<ClipGenericBinding> bindings;
    std::vector<AnimationCurve> curves;
};

template<class Record> void AddTransformCurves(const std::vector<Record>& records, uint32_t field, CompiledCurves& out)
{
    const int components = field == kRotationTransformBinding ? 4 : 3;
    for (const Record& record : records)
    {
        if (record.curve.GetKeyCount() == 0)
            continue;
        out.bindings.push_back(TransformBinding(record.path, field));
        for (int k = 0; k < components; ++k)
            out.curves.push_back(ComponentCurve(record.curve, k));
    }
}
} // namespace

ClipMuscleConstant& CompileGenericClip(AnimationClip& clip)
{
    CompiledCurves compiled;
    AddTransformCurves(clip.GetPositionCurves(), kPositionTransformBinding, compiled);
    AddTransformCurves(clip.GetRotationCurves(), kRotationTransformBinding, compiled);
    AddTransformCurves(clip.GetScaleCurves(), kScaleTransformBinding, compiled);
    // Per humanoid curve (the muscle index table's order), the clip curve that carries it.
    std::vector<int32_t> humanoidCurves(kClipMuscleCurveCount, -1);
    for (const FloatCurve& record : clip.GetFloatCurves())
    {
        if (record.curve.GetKeyCount() == 0)
            continue;
        ClipGenericBinding binding;
        binding.path = ComputeCRC32(record.path.c_str());
        binding.attribute = ComputeCRC32(record.attribute.c_str());
        binding.script = record.script;
        binding.classID = uint16_t(record.classID);
        const int humanoid = record.classID == ClassID(Animator) ? GetClipMuscleCurveIndex(binding.attribute) : -1;
        if (humanoid >= 0)
        {
            binding.customType = kMuscleCustomBindingType;
            humanoidCurves[size_t(humanoid)] = int32_t(compiled.curves.size());
        }
        compiled.bindings.push_back(binding);
        compiled.curves.push_back(record.curve);
    }

    ClipCurveSources sources;
    for (const AnimationCurve& curve : compiled.curves)
        sources.streamed.push_back(&curve);
    const std::pair<float, float> range = clip.GetRange();
    clip.ClearCompiledData();
    // The stored size only sizes the reader's first block: the constant and its key stream.
    size_t keys = 0;
    for (const AnimationCurve& curve : compiled.curves)
        keys += size_t(curve.GetKeyCount());
    const uint32_t storedSize = uint32_t(sizeof(ClipMuscleConstant) + sizeof(Clip) + keys * 6 * sizeof(float) +
                                         compiled.curves.size() * sizeof(ValueDelta));
    ClipMuscleConstant& constant = clip.CreateCompiledData(storedSize);
    constant.m_Clip.Set(BuildClip(clip.GetClipMemory(), sources));
    constant.m_StartTime = range.first;
    constant.m_StopTime = range.second;
    constant.m_LoopTime = clip.GetWrapMode() == kLoopWrapMode;
    for (int k = 0; k < kClipMuscleCurveCount; ++k)
        constant.m_IndexArray[k] = humanoidCurves[size_t(k)];
    // Every curve's value at the clip's start and stop: loop blending, additive layers and root
    // motion across the loop's wrap read them.
    std::vector<ValueDelta> deltas;
    std::vector<float> starts, stops;
    for (const AnimationCurve& curve : compiled.curves)
    {
        deltas.push_back(ValueDelta{curve.EvaluateClamp(range.first), curve.EvaluateClamp(range.second)});
        starts.push_back(deltas.back().m_Start);
        stops.push_back(deltas.back().m_Stop);
    }
    FillBlobArray(constant.m_ValueArrayDelta, deltas, clip.GetClipMemory());
    // A humanoid clip's body and feet at its start, and the pose from its stop back to its start.
    if (std::any_of(humanoidCurves.begin(), humanoidCurves.end(), [](int32_t k) { return k >= 0; }))
    {
        HumanPose start, stop;
        HumanPoseFromCurves(constant, starts.data(), uint32_t(starts.size()), start);
        HumanPoseFromCurves(constant, stops.data(), uint32_t(stops.size()), stop);
        constant.m_StartX = start.m_RootX;
        constant.m_LeftFootStartX = start.m_GoalArray[0].m_X;
        constant.m_RightFootStartX = start.m_GoalArray[1].m_X;
        HumanPoseSub(constant.m_DeltaPose, start, stop);
    }
    clip.GetBindingConstant().genericBindings = compiled.bindings;
    return constant;
}
