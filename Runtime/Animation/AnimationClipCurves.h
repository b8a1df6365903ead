#pragma once
// The curve records of an animation clip: rotation, position and scale curves addressed by a
// transform path, float and object-reference curves addressed by a path, a component class, a
// property name and (for scripts) the script. `hash` is the legacy binding's identifier hash,
// computed on first use; 0 means not yet computed, and it is never stored.
#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/PPtr.h"

// The script class of a script property's curve: an object reference stored under the script
// asset's pointer type (the scripting host defines the class above this library).
class ClipScriptReference : public PPtr<Object>
{
public:
    ClipScriptReference() = default;
    explicit ClipScriptReference(int instanceID) : PPtr<Object>(instanceID) {}
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
};

// A curve of a transform field, addressed by the transform's path.
template<class CurveType> struct TransformCurveRecord
{
    KavriStr path;
    CurveType curve;
    int32_t hash = 0;

    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct QuaternionCurve : TransformCurveRecord<AnimationCurveQuat>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
};

struct Vector3Curve : TransformCurveRecord<AnimationCurveVec3>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
};

// A curve of a component's property, addressed by path, class, attribute and (for scripts) script.
template<class CurveType> struct PropertyCurveRecord
{
    KavriStr path;
    KavriStr attribute; // the animated property: a field name or a dotted path such as m_LocalPosition.x
    int32_t classID = 0;
    ClipScriptReference script; // the script class when classID is 114
    CurveType curve;

    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct FloatCurve : PropertyCurveRecord<AnimationCurve>
{
    int32_t hash = 0;
    static const char* GetTypeString() { return "FloatCurve"; }
};

// A key of an object-reference curve: from `time` on the property holds `value`.
struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve : PropertyCurveRecord<std::vector<PPtrKeyframe>>
{
    static const char* GetTypeString() { return "PPtrCurve"; }
};
