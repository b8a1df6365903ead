#include "Tools/GameBuilder/GenericClipCompiler.h"
#include <algorithm>
#include <limits>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipMuscleCurveTable.h"
#include "Runtime/Animator/Evaluation/ClipHumanPose.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Renderers/BlendShapeAnimationBinding.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/SpriteAnimationBinding.h"
#include "Tools/GameBuilder/AnimatableProperties.h"

namespace
{
constexpr uint8_t kMuscleCustomBindingType = 8; // a humanoid value of the Animator's class
const char kMaterialPrefix[] = "material.";

// The values the renderers' libraries bind, each on a class and those derived from it: the
// player binds them by the same custom type, so the attribute is the one its binding makes.
struct CustomBindingKind
{
    int32_t classID;
    uint8_t customType;
    const IAnimationBinding& binding;
};

const std::vector<CustomBindingKind>& CustomBindingKinds()
{
    static const RendererMaterialPropertyBinding materialProperty;
    static const RendererMaterialReferenceBinding materialReference;
    static const BlendShapeAnimationBinding blendShape;
    static const SpriteAnimationBinding sprite;
    static const std::vector<CustomBindingKind> kinds = {
        {ClassID(Renderer), uint8_t(kRendererMaterialPropertyBinding), materialProperty},
        {ClassID(Renderer), uint8_t(kRendererMaterialReferenceBinding), materialReference},
        {ClassID(SkinnedMeshRenderer), uint8_t(kBlendShapeWeightBinding), blendShape},
        {ClassID(SpriteRenderer), uint8_t(kSpriteBinding), sprite},
    };
    return kinds;
}

// The binding of a curve of the description: path, class and script, then what the class's
// custom bindings make of the attribute or, for none, the attribute's hash. A "Material" curve
// animates a property of the renderer's material: the renderers' "material." binding.
ClipGenericBinding CurveBinding(const KavriStr& path, int32_t classID, const PPtr<Object>& script,
                                const KavriStr& attribute, bool objectReference)
{
    ClipGenericBinding binding;
    binding.path = ComputeCRC32(path.c_str());
    binding.script = script;
    binding.isPPtrCurve = objectReference ? 1 : 0;
    KavriStr name = attribute;
    if (classID == ClassID(Material))
    {
        classID = ClassID(Renderer);
        name = KavriStr(kMaterialPrefix) + attribute;
    }
    binding.classID = uint16_t(classID);
    binding.attribute = ComputeCRC32(name.c_str());
    GenericBinding generic;
    for (const CustomBindingKind& kind : CustomBindingKinds())
        if (DerivesFrom(classID, kind.classID) && kind.binding.GenerateBinding(name, objectReference, generic))
        {
            binding.customType = kind.customType;
            binding.attribute = generic.attribute;
            break;
        }
    return binding;
}

// An object-reference curve as the index of each key's object in the clip's reference table,
// held from its key to the next (stepped keys).
AnimationCurve ReferenceIndexCurve(const PPtrCurve& record, std::vector<PPtr<Object>>& table)
{
    AnimationCurve made;
    const float step = std::numeric_limits<float>::infinity();
    for (const PPtrKeyframe& key : record.curve)
    {
        auto found = std::find(table.begin(), table.end(), key.value);
        if (found == table.end())
            found = table.insert(table.end(), key.value);
        made.m_Curve.push_back(AnimationCurve::Keyframe(key.time, float(found - table.begin()), step, step));
    }
    return made;
}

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

bool AnimatorTakesMaterialCurve(int32_t classID, const std::string& property)
{
    const bool material = classID == ClassID(Material) ||
                          (DerivesFrom(classID, ClassID(Renderer)) && property.rfind(kMaterialPrefix, 0) == 0);
    return !material || CurveBinding(KavriStr(), classID, PPtr<Object>(), property.c_str(), false).customType != 0;
}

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
        ClipGenericBinding binding = CurveBinding(record.path, record.classID, record.script, record.attribute, false);
        const int humanoid = record.classID == ClassID(Animator) ? GetClipMuscleCurveIndex(binding.attribute) : -1;
        if (humanoid >= 0)
        {
            binding.customType = kMuscleCustomBindingType;
            humanoidCurves[size_t(humanoid)] = int32_t(compiled.curves.size());
        }
        compiled.bindings.push_back(binding);
        compiled.curves.push_back(record.curve);
    }
    std::vector<PPtr<Object>> references;
    for (const PPtrCurve& record : clip.GetPPtrCurves())
    {
        if (record.curve.empty())
            continue;
        compiled.bindings.push_back(CurveBinding(record.path, record.classID, record.script, record.attribute, true));
        compiled.curves.push_back(ReferenceIndexCurve(record, references));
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
    clip.GetBindingConstant().pptrCurveMapping = references;
    return constant;
}
