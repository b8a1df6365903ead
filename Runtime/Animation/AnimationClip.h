#pragma once
// AnimationClip (class 74): the animation asset. It holds the curve lists that legacy animation
// samples (rotation, position and scale curves by transform path; float and object-reference
// curves by path, component class and property), the sample rate, wrap mode, local bounds and
// events, and the compiled constant the state-machine animator samples (ClipMuscleConstant, in
// the clip's own memory list).
//
// Every edit ends with one notification: drop the compiled data when curves changed, tell the
// users (kDidModifyMotion), mark the cached range stale, then call the legacy states' hook
// (gAnimationClipModifiedCallback) with the states that play the clip.
//
// Loading trusts nothing: curves whose keys are out of order or carry times that are not finite
// numbers are repaired (invalid keys dropped, the rest sorted, equal times merged) with a warning
// naming the clip, the curve and the field; compiled data whose counts disagree are dropped with a
// warning; events without a finite time are dropped.
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>
#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"

struct ClipMuscleConstant;
class AnimationClip;

// The nodes of legacy animation states linked into the clip that they play.
struct AnimationClipStateLink
{
    AnimationClipStateLink* previous = this;
    AnimationClipStateLink* next = this;
};

// The legacy states' hook: (clip or null for a clip going away, its list of playing states).
typedef void (*AnimationClipModifiedCallback)(AnimationClip* clip, AnimationClipStateLink& states);
void SetAnimationClipModifiedCallback(AnimationClipModifiedCallback callback);

// One entry of the compiled binding table: what a group of compiled values animates.
struct ClipGenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

// Transform bindings (class 4) name their value by these attribute codes.
enum TransformBindingType : uint32_t
{
    kNoTransformBinding = 0,
    kPositionTransformBinding = 1,
    kRotationTransformBinding = 2,
    kScaleTransformBinding = 3,
};

// The curves a binding's value takes: 3 for a transform position or scale, 4 for a rotation, 1
// for anything else.
inline uint32_t TransformBindingValueCount(const ClipGenericBinding& binding)
{
    if (binding.classID != 4)
        return 1;
    if (binding.attribute == kRotationTransformBinding)
        return 4;
    return binding.attribute == kPositionTransformBinding || binding.attribute == kScaleTransformBinding ? 3 : 1;
}

// A humanoid muscle value (the Animator's class, custom type 8): evaluated through the human
// pose, bound to no property.
inline bool IsMuscleBinding(const ClipGenericBinding& binding)
{
    return binding.classID == 95 && binding.customType == 8;
}

// What a clip's compiled data holds, for the Animator's statistics.
struct AnimationClipStatistics
{
    int32_t size = 0; // the stored size of the compiled constant
    int32_t positionCurves = 0;
    int32_t rotationCurves = 0;
    int32_t scaleCurves = 0;
    int32_t muscleCurves = 0;
    int32_t genericCurves = 0;
    int32_t pptrCurves = 0;
    int32_t totalCurves = 0; // curves behind the counted bindings
    int32_t constantCurves = 0;
    int32_t denseCurves = 0;
    int32_t streamCurves = 0;
};

struct AnimationClipBindingConstant
{
    std::vector<ClipGenericBinding> genericBindings;
    std::vector<PPtr<Object>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

class AnimationClip : public Motion
{
    REGISTER_CLASS(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE(AnimationClip)

public:
    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SetName(const char* name) override;

    float GetAverageDuration() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    bool IsLooping() const override;
    bool IsHumanMotion() const override;
    bool IsLegacy() const override { return m_Legacy; }
    // The clips this motion plays: the clip itself (a new array of its one instance ID).
    virtual dynamic_array<int> GetClipInstanceIDs() const;

    // Sets, replaces or (curve null) removes one curve; only legacy clips take curves. classID −1
    // names a type that is no component. Errors are logged and change nothing.
    void SetCurve(const KavriStr& relativePath, int classID, ClipScriptReference script, const KavriStr& propertyName,
                  const AnimationCurve* curve);
    void ClearCurves();
    void EnsureQuaternionContinuity();
    // The first and last key or event time over every curve; (0, 1) for a clip without any.
    std::pair<float, float> GetRange();
    // The compiled duration of a non-legacy clip, else the stop of GetRange.
    float GetLength();

    void AddEvent(const AnimationEvent& event);
    void SetEvents(const std::vector<AnimationEvent>& events);
    const std::vector<AnimationEvent>& GetEvents() const { return m_Events; }
    bool HasEvents() const { return !m_Events.empty(); }

    // The constant when present and stored with a size, else null.
    const ClipMuscleConstant* GetMuscleClip() const;
    // Authoring and tests: a new default constant in the clip's memory list, its compiled data
    // (with the stored size given) until the clip drops it. Its arrays are taken from the list.
    ClipMuscleConstant& CreateCompiledData(uint32_t storedSize);
    AnimationMemoryList& GetClipMemory() { return m_ClipMemory; }
    // Its compiled bindings counted by kind, and the curve counts of its compiled data; only the
    // size (0) without a constant.
    AnimationClipStatistics GetStatistics() const;
    void ClearCompiledData();

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }

    std::vector<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    std::vector<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    std::vector<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    std::vector<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    std::vector<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    AnimationClipStateLink& GetAnimationStates() { return m_AnimationStates; }

    // The compressed records of the rotation curves, one per curve in order; logs once when a
    // curve has keys before time 0 (they cannot be stored).
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const;
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);

private:
    void NotifyOfEdit();   // after curve edits: drops the compiled data first
    void NotifyOfChange(); // after event edits and loads
    void RepairLoadedData();
    template<class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction> void TransferMuscleClip(TransferFunction& transfer);
    void RenameMotionCurvesToRoot();

    AnimationMemoryList m_ClipMemory{4096};
    AnimationClipStateLink m_AnimationStates;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events;
    bool m_Legacy = false;
    ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    // Stale (computed on first use) until then: curves may be filled in before any edit.
    std::pair<float, float> m_CachedRange{std::numeric_limits<float>::infinity(),
                                          -std::numeric_limits<float>::infinity()};
    AABB m_Bounds;
};

// Fills the class table's rows of Motion and AnimationClip.
void RegisterAnimationClasses();
