#pragma once
// The legacy binding's identifiers of a clip's curves: rotation, position and scale curves name
// the transform fields of their path, float curves their class, attribute and script. The hash is
// computed once and kept in the clip's curve record.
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

// Calls visit(identifier, curve pointer, key count, float curve?) for every curve of the clip.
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
}

} // namespace LegacyClipCurves
