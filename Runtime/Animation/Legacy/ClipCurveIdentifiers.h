#pragma once
// The legacy binding's identifiers of a clip's curves: rotation, position and scale curves name
// the transform fields of their path, float and object-reference curves their class, attribute
// and script. The hash of a transform or float curve is computed once and kept in the clip's
// curve record.
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace LegacyClipCurves
{
constexpr int kAnimatedTransformClassID = ClassID(Transform);

template<class Record>
inline LegacyCurveIdentifier IdentifierOf(Record& record, int classID, const char* attribute, int script)
{
    LegacyCurveIdentifier identifier;
    identifier.path = record.path.c_str();
    identifier.classID = classID;
    identifier.attribute = attribute;
    identifier.script = script;
    if (record.hash == 0)
        record.hash = int32_t(HashLegacyCurveIdentifier(identifier.path, attribute));
    identifier.hash = uint32_t(record.hash);
    return identifier;
}

// The value of an object-reference curve: the last key at or before the time (the first key's
// before it); 0 without keys. A walk rather than a search: loaded keys are not known to be in
// order, and a walk stays well-defined whatever their order.
inline int32_t EvaluatePPtrCurve(const std::vector<PPtrKeyframe>& keys, float time)
{
    if (keys.empty())
        return 0;
    size_t at = 0;
    for (size_t i = 1; i < keys.size() && keys[i].time <= time; ++i)
        at = i;
    return keys[at].value.GetInstanceID();
}

// An object-reference curve's identifier (its record keeps no hash).
inline LegacyCurveIdentifier IdentifierOf(const PPtrCurve& record)
{
    LegacyCurveIdentifier identifier;
    identifier.path = record.path.c_str();
    identifier.classID = record.classID;
    identifier.attribute = record.attribute.c_str();
    identifier.script = record.script.GetInstanceID();
    identifier.hash = HashLegacyCurveIdentifier(identifier.path, identifier.attribute);
    identifier.isPPtrCurve = true;
    return identifier;
}

// Calls visit(identifier, curve pointer, key count, float curve?) for every curve of the clip;
// object-reference curves (std::vector<PPtrKeyframe>) come last, with identifier.isPPtrCurve set.
template<class Visit> void ForEachClipCurve(AnimationClip& clip, Visit&& visit)
{
    for (QuaternionCurve& record : clip.GetRotationCurves())
        visit(IdentifierOf(record, kAnimatedTransformClassID, "m_LocalRotation", 0), &record.curve,
              record.curve.GetKeyCount(), false);
    for (Vector3Curve& record : clip.GetPositionCurves())
        visit(IdentifierOf(record, kAnimatedTransformClassID, "m_LocalPosition", 0), &record.curve,
              record.curve.GetKeyCount(), false);
    for (Vector3Curve& record : clip.GetScaleCurves())
        visit(IdentifierOf(record, kAnimatedTransformClassID, "m_LocalScale", 0), &record.curve,
              record.curve.GetKeyCount(), false);
    for (FloatCurve& record : clip.GetFloatCurves())
        visit(IdentifierOf(record, record.classID, record.attribute.c_str(), record.script.GetInstanceID()),
              &record.curve, record.curve.GetKeyCount(), true);
    for (const PPtrCurve& record : clip.GetPPtrCurves())
        visit(IdentifierOf(record), &record.curve, int(record.curve.size()), false);
}

} // namespace LegacyClipCurves
