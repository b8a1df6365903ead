/*
 * Edits a clip's curves and events, answers queries about its time span and motion, and manages
 * its compiled constant. SetCurve sends a curve to a transform list or the float list;
 * NotifyOfEdit then drops the compiled data and goes on to NotifyOfChange, which informs users,
 * marks the cached range stale and calls the installed hook. Event edits enter at NotifyOfChange
 * directly, so compiled data survive them. Average speed and looping come from the compiled
 * constant, while GetRange scans the curve and event lists and keeps its result until the next
 * change.
 */
#include "Runtime/Animation/AnimationClip.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipMuscleCurveTable.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

namespace
{
AnimationClipModifiedCallback s_ClipModifiedCallback = nullptr;

// An inverted range that marks the cache as empty and is also the neutral start for widening:
// min(+inf, 0.5) gives 0.5 and max(-inf, 2) gives 2.
const std::pair<float, float> kStaleRange{std::numeric_limits<float>::infinity(),
                                          -std::numeric_limits<float>::infinity()};

bool StartsWith(const KavriStr& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }
} // namespace

void SetAnimationClipModifiedCallback(AnimationClipModifiedCallback callback) { s_ClipModifiedCallback = callback; }

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AnimationClip::~AnimationClip() { ClearCompiledData(); }

void AnimationClip::MainThreadCleanup()
{
    // The hook runs while the list is still intact, since the list is how it reaches the playing
    // states; nodes that remain are unlinked afterwards.
    if (s_ClipModifiedCallback != nullptr)
        s_ClipModifiedCallback(nullptr, m_AnimationStates);
    // Without the hook the states' nodes are simply unlinked.
    for (AnimationClipStateLink* link = m_AnimationStates.next; link != &m_AnimationStates;)
    {
        // Read before the node is pointed at itself; afterwards link->next would lead back to the
        // same node and the loop would not end.
        AnimationClipStateLink* next = link->next;
        link->previous = link->next = link;
        link = next;
    }
    m_AnimationStates.previous = m_AnimationStates.next = &m_AnimationStates;
    NotifyUsersOfModification();
    Super::MainThreadCleanup();
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Repair comes before the notice, so that users and the hook meet the repaired curves.
    RepairLoadedData();
    NotifyOfChange();
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base call replaces the name; setting the same name again sends no
    // notice.
    const bool changed = strcmp(GetName(), name) != 0;
    Super::SetName(name);
    if (changed)
        NotifyUsersOfModification();
}

void AnimationClip::NotifyOfChange()
{
    NotifyUsersOfModification();
    // Marked stale before the hook is called, so a GetRange from inside the hook works on the
    // current curves.
    m_CachedRange = kStaleRange;
    if (s_ClipModifiedCallback != nullptr)
        s_ClipModifiedCallback(this, m_AnimationStates);
}

void AnimationClip::NotifyOfEdit()
{
    ClearCompiledData();
    NotifyOfChange();
}

const ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    // A constant created with a stored size of 0 is not handed out here, although
    // GetAverageDuration and IsLooping still read it.
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

ClipMuscleConstant& AnimationClip::CreateCompiledData(uint32_t storedSize)
{
    // The constant lives in m_ClipMemory and is not deleted by itself: ClearCompiledData frees the
    // whole list, and resets this pointer because it would dangle.
    m_MuscleClip = ClipMuscleConstantCreate(m_ClipMemory);
    m_MuscleClipSize = storedSize;
    return *m_MuscleClip;
}

AnimationClipStatistics AnimationClip::GetStatistics() const
{
    AnimationClipStatistics statistics;
    statistics.size = int32_t(m_MuscleClipSize);
    if (m_MuscleClip == nullptr || m_MuscleClipSize == 0)
        return statistics;
    for (const ClipGenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        if (binding.classID == 4)
        {
            int32_t* counter = binding.attribute == kPositionTransformBinding   ? &statistics.positionCurves
                               : binding.attribute == kRotationTransformBinding ? &statistics.rotationCurves
                               : binding.attribute == kScaleTransformBinding    ? &statistics.scaleCurves
                                                                                : nullptr;
            // A transform binding with another attribute is left out entirely, also from
            // totalCurves.
            if (counter == nullptr)
                continue;
            ++*counter;
        }
        else if (binding.isPPtrCurve)
            ++statistics.pptrCurves;
        else if (IsMuscleBinding(binding))
            ++statistics.muscleCurves;
        else
            ++statistics.genericCurves;
        // One binding may stand for several curves: a position, a rotation and a float binding
        // give 3 + 4 + 1 = 8 here, though each raised its own counter by 1.
        statistics.totalCurves += int32_t(TransformBindingValueCount(binding));
    }
    if (const Clip* clip = m_MuscleClip->m_Clip.Get())
    {
        statistics.constantCurves = int32_t(clip->m_ConstantClip.data.count);
        statistics.denseCurves = int32_t(clip->m_DenseClip.m_CurveCount);
        statistics.streamCurves = int32_t(clip->m_StreamedClip.curveCount);
    }
    return statistics;
}

void AnimationClip::ClearCompiledData()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    AnimationMemoryListFree(m_ClipMemory);
    m_ClipBindingConstant.genericBindings.clear();
    m_ClipBindingConstant.pptrCurveMapping.clear();
}

float AnimationClip::GetAverageDuration() const
{
    const ClipMuscleConstant* constant = m_MuscleClip;
    return constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const float4& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed.x, speed.y, speed.z);
}

bool AnimationClip::IsLooping() const { return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime; }

dynamic_array<int> AnimationClip::GetClipInstanceIDs() const
{
    dynamic_array<int> ids(kMemDynamicArray);
    ids.push_back(GetInstanceID());
    return ids;
}

// A humanoid clip drives humanoid goals or muscles: one of its editable float curves on the
// Animator names an entry of the muscle curve table past the motion and root values. The compiled
// constant is not asked: its root entries are filled for any clip with root motion.
bool AnimationClip::IsHumanMotion() const
{
    for (const FloatCurve& record : m_FloatCurves)
        if (record.classID == ClassID(Animator) &&
            GetClipMuscleCurveIndex(ComputeCRC32(record.attribute.c_str())) > kLastRootMotionCurveIndex)
            return true;
    return false;
}

namespace
{
// Adding through here keeps one record per path. The returned reference holds only until the list
// grows or shrinks.
template<class Record> Record& FindOrAddPathRecord(std::vector<Record>& records, const KavriStr& path)
{
    for (Record& record : records)
        if (record.path == path)
            return record;
    records.emplace_back();
    records.back().path = path;
    return records.back();
}

template<class Record> bool ErasePathRecord(std::vector<Record>& records, const KavriStr& path)
{
    for (auto it = records.begin(); it != records.end(); ++it)
        if (it->path == path)
        {
            records.erase(it);
            return true;
        }
    return false;
}

// What tells rotation, position and scale apart in SetTransformCurve. A letter's place in
// components is its channel index, so 'w' in "xyzw" is 3.
struct TransformCurveKind
{
    const char* storedName;
    const char* scriptName;
    const char* components; // the letters a component name may end in
    const char* removalError;
};

const TransformCurveKind kRotationKind = {"m_LocalRotation", "localRotation", "xyzw",
                                          "Can't remove individual animation rotation curve "};
const TransformCurveKind kPositionKind = {"m_LocalPosition", "localPosition", "xyz",
                                          "Can't remove individual position animation curve "};
const TransformCurveKind kScaleKind = {"m_LocalScale", "localScale", "xyz",
                                       "Can't remove individual scale animation curve "};

// A prefix match, so "localPosition" and "localPosition.x" both qualify; SetTransformCurve checks
// the ending.
bool NamesKind(const KavriStr& property, const TransformCurveKind& kind)
{
    return StartsWith(property, kind.storedName) || StartsWith(property, kind.scriptName);
}
} // namespace

// Sets one component of a rotation, position or scale curve, or removes the whole curve. False
// when nothing changed and no notification is due.
template<class Record>
static bool SetTransformCurve(AnimationClip& clip, std::vector<Record>& records, const TransformCurveKind& kind,
                              const KavriStr& path, const KavriStr& property, const AnimationCurve* curve)
{
    if (curve == nullptr)
    {
        // The channels of a path share one record, so a single one cannot be removed:
        // "localPosition" passes, "localPosition.x" is refused.
        if (property != kind.storedName && property != kind.scriptName)
        {
            ErrorStringObject((KavriStr(kind.removalError) + property +
                               " you must remove the entire animation curve with " + kind.storedName + ".")
                                  .c_str(),
                              clip.GetInstanceID());
            return false;
        }
        return ErasePathRecord(records, path);
    }
    Record& record = FindOrAddPathRecord(records, path);
    // The last letter picks the channel: "localPosition.y" gives index 1, while plain
    // "localPosition" ends in 'n' and gives null. An empty property has no last letter to read.
    const char* component = property.empty() ? nullptr : strchr(kind.components, property.back());
    // strchr also finds the terminating zero, so a property ending in a zero character would
    // otherwise give an index one past the last component.
    if (component == nullptr || property.back() == '\0')
    {
        ErrorStringObject(("Can't assign curve because " + property + " is not a valid Transform property.").c_str(),
                          clip.GetInstanceID());
        return true;
    }
    CombineCurve(*curve, int(component - kind.components), record.curve);
    return true;
}

void AnimationClip::SetCurve(const KavriStr& relativePath, int classID, ClipScriptReference script,
                             const KavriStr& propertyName, const AnimationCurve* curve)
{
    if (!IsLegacy())
    {
        ErrorStringObject("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips", GetInstanceID());
        return;
    }
    if (classID == -1)
    {
        ErrorStringObject("Can't assign curve because the type does not inherit from Component.", GetInstanceID());
        return;
    }
    const bool transform = classID == ClassID(Transform);
    // Rotation and scale of a RectTransform go to the transform lists, but its position falls
    // through to the float curves like an ordinary property.
    const bool transformOrRect = transform || classID == ClassID(RectTransform);
    bool changed;
    if (transformOrRect && NamesKind(propertyName, kRotationKind))
        changed = SetTransformCurve(*this, m_RotationCurves, kRotationKind, relativePath, propertyName, curve);
    else if (transform && NamesKind(propertyName, kPositionKind))
        changed = SetTransformCurve(*this, m_PositionCurves, kPositionKind, relativePath, propertyName, curve);
    else if (transformOrRect && NamesKind(propertyName, kScaleKind))
        changed = SetTransformCurve(*this, m_ScaleCurves, kScaleKind, relativePath, propertyName, curve);
    else
    {
        auto same = [&](const FloatCurve& record) {
            return record.classID == classID && record.path == relativePath && record.attribute == propertyName &&
                   record.script == script;
        };
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), same);
        changed = true;
        if (curve == nullptr)
        {
            // Removing a curve that is not there changes nothing, so no notice goes out and the
            // compiled data stay.
            if (found == m_FloatCurves.end())
                return;
            m_FloatCurves.erase(found);
        }
        else
        {
            if (found == m_FloatCurves.end())
            {
                m_FloatCurves.emplace_back();
                // The append may reallocate the vector and invalidate found, so it is taken again
                // from the new end.
                found = m_FloatCurves.end() - 1;
                found->classID = classID;
                found->path = relativePath;
                found->attribute = propertyName;
                found->script = script;
            }
            found->curve = *curve;
        }
    }
    if (changed)
        NotifyOfEdit();
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    // Events are kept, so the next GetRange spans them, or gives (0, 1) if there are none.
    NotifyOfEdit();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        EnsureQuaternionContinuityAndRecalculateSlope(record.curve);
    if (s_ClipModifiedCallback != nullptr)
        s_ClipModifiedCallback(this, m_AnimationStates);
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange != kStaleRange)
        return m_CachedRange;
    std::pair<float, float> range = kStaleRange;
    auto widen = [&range](float first, float last) {
        range.first = std::min(range.first, first);
        range.second = std::max(range.second, last);
    };
    for (const QuaternionCurve& record : m_RotationCurves)
        widen(record.curve.GetRange().first, record.curve.GetRange().second);
    for (const Vector3Curve& record : m_PositionCurves)
        widen(record.curve.GetRange().first, record.curve.GetRange().second);
    for (const Vector3Curve& record : m_ScaleCurves)
        widen(record.curve.GetRange().first, record.curve.GetRange().second);
    for (const FloatCurve& record : m_FloatCurves)
        widen(record.curve.GetRange().first, record.curve.GetRange().second);
    // An object reference lasts one frame past its last key: at 60 samples per second, a last key
    // at 1.0 ends at about 1.017. Reading only the first and last key relies on time order, as it
    // does for the events below, which AddEvent and SetEvents keep sorted.
    for (const PPtrCurve& record : m_PPtrCurves)
        if (!record.curve.empty())
            widen(record.curve.front().time, record.curve.back().time + 1.0f / m_SampleRate);
    if (!m_Events.empty())
        widen(m_Events.front().time, m_Events.back().time);
    // Nothing widened the range, so the default replaces it; the stale pair, if stored, would
    // count as not computed and force a scan on every call.
    if (range == kStaleRange)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

float AnimationClip::GetLength()
{
    // The start is subtracted only here. A legacy clip, or one without a constant, gets the stop
    // time: keys from 0.5 to 2 give 2, not 1.5.
    if (!IsLegacy() && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetRange().second;
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // Finds the first event that is not earlier, which needs a sorted list. With events at 1, 2
    // and 3, a new one at 2 goes to index 1, ahead of the one already there.
    auto at = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                               [](const AnimationEvent& each, float time) { return each.time < time; });
    m_Events.insert(at, event);
    NotifyOfChange();
}

void AnimationClip::SetEvents(const std::vector<AnimationEvent>& events)
{
    m_Events = events;
    // The stable sort keeps events of equal time in the order given.
    std::stable_sort(m_Events.begin(), m_Events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    NotifyOfChange();
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const
{
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        compressed[i].CompressQuatCurve(m_RotationCurves[i]);
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // Validity is tested before key 0 is read, and that key is enough while keys are in time
        // order. The margin lets a tiny negative time such as -0.000001 pass without a message.
        if (!warned && curve.IsValid() && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            DebugStringToFile(("Animation Clip " + KavriStr(GetName()) +
                               " contains negative time keys. This may cause your animation to look wrong, as negative "
                               "time keys are not supported in compressed animation clips!")
                                  .c_str(),
                              0, __FILE__, __LINE__, kLog, GetInstanceID());
        }
    }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    // A record that fails gets a warning but keeps its place, so later curves keep their indices
    // and the loop goes on.
    for (size_t i = 0; i < compressed.size(); ++i)
        if (!compressed[i].DecompressQuatCurve(m_RotationCurves[i]))
            WarningStringObject(("AnimationClip '" + KavriStr(GetName()) + "': compressed rotation curve '" +
                                 compressed[i].m_Path + "' holds fewer values or slopes than keys; it has no keys.")
                                    .c_str(),
                                GetInstanceID());
}
