#pragma once
// The animation module's interface for custom bindings: a subsystem that owns animatable values
// the generic binding does not reach (materials of a renderer, blend-shape weights, a sprite)
// implements IAnimationBinding and registers it with the module (IAnimation, reached through
// GetIAnimation; null while the module is absent) for its class and a custom binding type.
//
// A curve's attribute text becomes a GenericBinding once (GenerateBinding); binding it to a
// target object gives a BoundCurve (BindValue), which the module hands back to the value
// readers and writers for every evaluation.
#include <cstdint>
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Foundation/Containers/KavriString.h"

class Object;

// A curve's binding before it meets its target.
struct GenericBinding
{
    uint32_t path = 0;      // hash of the transform path
    uint32_t attribute = 0; // what the custom binding made of the attribute text
    int32_t classID = 0;
    uint8_t customType = 0;
    bool isPPtrCurve = false;
};

// A binding resolved against its target.
struct BoundCurve
{
    Object* targetObject = nullptr;
    uint32_t boundIndex = 0; // what the custom binding's BindValue wrote
    int customType = 0;
};

// The type codes BindValue returns besides class IDs (for object-reference bindings) and -1.
enum AnimationBindingValueType
{
    kAnimationBindingBool = 100001,
    kAnimationBindingFloat = 100002
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;

    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // False when the attribute is not one of this binding's.
    virtual bool GenerateBinding(const KavriStr& attribute, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    // -1 when the target has no such value; else the value's type code (a class ID for an
    // object reference), with boundIndex written.
    virtual int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const = 0;
    virtual KavriStr SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const
    {
        return KavriStr();
    }
    virtual KavriStr CurveAttributeToSerializedPath(const BoundCurve& bound) const { return KavriStr(); }
};
