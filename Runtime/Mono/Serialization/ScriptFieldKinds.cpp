/*
 * Sorts a managed value into a ScriptValueKind from its type code and class, and tells how many
 * bytes a kind takes in a managed array. Classification runs through ordered tests where the first
 * match wins: primitives by type code, math classes by identity, enums by underlying type, wrapped
 * classes by identity, and finally derivation from the engine object class. The classes compared
 * against come from the ScriptDataClasses table passed in. A value that passes no test is kNone.
 */
#include "Runtime/Mono/Serialization/ScriptFieldKinds.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/Serialization/ScriptDataClasses.h"
#include "Runtime/Mono/Serialization/ScriptValueTypes.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

using namespace MonoApi;

namespace
{
// Bool shares a kind with byte, and char with ushort; only the meta flags set by the caller keep
// them apart. kNone tells the caller to go on and look at the class.
ScriptValueKind ClassifyPrimitive(int32_t typeCode)
{
    switch (typeCode)
    {
        case kScriptTypeBool:
        case kScriptTypeUInt8: return ScriptValueKind::kUInt8;
        case kScriptTypeSInt8: return ScriptValueKind::kSInt8;
        case kScriptTypeChar:
        case kScriptTypeUInt16: return ScriptValueKind::kUInt16;
        case kScriptTypeSInt16: return ScriptValueKind::kSInt16;
        case kScriptTypeInt32: return ScriptValueKind::kInt32;
        case kScriptTypeUInt32: return ScriptValueKind::kUInt32;
        case kScriptTypeSInt64: return ScriptValueKind::kSInt64;
        case kScriptTypeUInt64: return ScriptValueKind::kUInt64;
        case kScriptTypeFloat: return ScriptValueKind::kFloat;
        case kScriptTypeDouble: return ScriptValueKind::kDouble;
        case kScriptTypeString: return ScriptValueKind::kString;
        default: return ScriptValueKind::kNone;
    }
}
} // namespace

// Flags are only added to metaFlags, so what the caller put there stays, while unsupportedEnum is
// reset on each call.
ScriptValueKind ClassifyScriptValue(int32_t typeCode, MonoClass* klass, const ScriptDataClasses& classes,
                                    uint32_t& metaFlags, bool& unsupportedEnum)
{
    unsupportedEnum = false;
    // This has to come before the return for primitives: a bool leaves as kUInt8, and without the
    // flag nothing would tell it from a byte.
    if (typeCode == kScriptTypeBool)
        metaFlags |= kMetaBooleanByte;
    else if (typeCode == kScriptTypeChar)
        metaFlags |= 0x2000000u;
    if (const ScriptValueKind primitive = ClassifyPrimitive(typeCode); primitive != ScriptValueKind::kNone)
        return primitive;
    // Primitives and strings are settled without a class; the tests from here on need one.
    if (klass == nullptr)
        return ScriptValueKind::kNone;

    // Built on each call from the table passed in, since a static copy would go on comparing
    // against the classes of an assembly image that has been reloaded.
    const struct
    {
        MonoClass* klass;
        ScriptValueKind kind;
    } kMathClasses[] = {
        {classes.vector3, ScriptValueKind::kVector3},       {classes.vector2, ScriptValueKind::kVector2},
        {classes.vector4, ScriptValueKind::kVector4},       {classes.rect, ScriptValueKind::kRect},
        {classes.quaternion, ScriptValueKind::kQuaternion}, {classes.matrix4x4, ScriptValueKind::kMatrix4x4},
        {classes.bounds, ScriptValueKind::kBounds},         {classes.color, ScriptValueKind::kColor},
        {classes.color32, ScriptValueKind::kColor32},       {classes.layerMask, ScriptValueKind::kLayerMask},
    };
    for (const auto& math : kMathClasses)
    {
        if (math.klass != nullptr && math.klass == klass)
            return math.kind;
    }

    // An enum is stored as its underlying type: one over byte becomes kUInt8, one over int kInt32.
    // One over short gives kNone with unsupportedEnum set, which lets the caller tell it from a
    // type that is no serialized value at all.
    if (typeCode == kScriptTypeValueType && mono_class_is_enum(klass))
    {
        switch (mono_type_get_type(mono_class_enum_basetype(klass)))
        {
            case kScriptTypeUInt8: return ScriptValueKind::kUInt8;
            case kScriptTypeInt32: return ScriptValueKind::kInt32;
            default: unsupportedEnum = true; return ScriptValueKind::kNone;
        }
    }

    const struct
    {
        MonoClass* klass;
        ScriptValueKind kind;
    } kWrappedClasses[] = {
        {classes.animationCurve, ScriptValueKind::kAnimationCurve},
        {classes.gradient, ScriptValueKind::kGradient},
        {classes.rectOffset, ScriptValueKind::kRectOffset},
        {classes.guiStyle, ScriptValueKind::kGUIStyle},
    };
    // The comparison is by identity, so a class derived from a wrapped class does not match here.
    for (const auto& wrapped : kWrappedClasses)
    {
        if (wrapped.klass != nullptr && wrapped.klass == klass)
            return wrapped.kind;
    }

    // The engine object class itself passes as well as classes derived from it. Without that class
    // in the table, no value is classified as a reference.
    if (typeCode == kScriptTypeClass && classes.engineObject != nullptr &&
        mono_class_is_subclass_of(klass, classes.engineObject, 1))
        return ScriptValueKind::kReference;
    return ScriptValueKind::kNone;
}

// Value kinds have the size of their engine value, so element 3 of a kVector3 array starts at byte
// 3 * 12 = 36. Strings, references and wrapped classes are managed objects, and the array holds a
// pointer to each, not the native form that is transferred.
size_t ScriptValueElementSize(ScriptValueKind kind)
{
    switch (kind)
    {
        case ScriptValueKind::kNone: return 0;
        case ScriptValueKind::kUInt8:
        case ScriptValueKind::kSInt8: return 1;
        case ScriptValueKind::kUInt16:
        case ScriptValueKind::kSInt16: return 2;
        case ScriptValueKind::kInt32:
        case ScriptValueKind::kUInt32:
        case ScriptValueKind::kFloat:
        case ScriptValueKind::kColor32:
        case ScriptValueKind::kLayerMask: return 4;
        case ScriptValueKind::kSInt64:
        case ScriptValueKind::kUInt64:
        case ScriptValueKind::kDouble:
        case ScriptValueKind::kVector2: return 8;
        case ScriptValueKind::kVector3: return 12;
        case ScriptValueKind::kVector4:
        case ScriptValueKind::kQuaternion:
        case ScriptValueKind::kRect:
        case ScriptValueKind::kColor: return 16;
        case ScriptValueKind::kBounds: return 24;
        case ScriptValueKind::kMatrix4x4: return 64;
        case ScriptValueKind::kString:
        case ScriptValueKind::kReference:
        case ScriptValueKind::kAnimationCurve:
        case ScriptValueKind::kGradient:
        case ScriptValueKind::kRectOffset:
        case ScriptValueKind::kGUIStyle: return sizeof(void*);
    }
    // Reached only by a number that is no enumerator; it gets the same size as kNone.
    return 0;
}
