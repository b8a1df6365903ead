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

struct QuaternionCurve
{
    KavriStr path;
    AnimationCurveQuat curve;
    int32_t hash = 0;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct Vector3Curve
{
    KavriStr path;
    AnimationCurveVec3 curve;
    int32_t hash = 0;

    static const char* GetTypeString() { return "Vector3Curve"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    KavriStr path;
    KavriStr attribute; // the animated property: a field name or a dotted path such as m_LocalPosition.x
    int32_t classID = 0;
    ClipScriptReference script; // the script class when classID is 114
    AnimationCurve curve;
    int32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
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

struct PPtrCurve
{
    KavriStr path;
    KavriStr attribute;
    int32_t classID = 0;
    ClipScriptReference script;
    std::vector<PPtrKeyframe> curve;

    static const char* GetTypeString() { return "PPtrCurve"; }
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
