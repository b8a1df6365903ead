#pragma once
// The kinds of single values a serialized script field (or an element of an array or list
// field) can hold, told from its type code and class, and the command functions that transfer
// each kind in each transfer kind.
#include <cstddef>
#include <cstdint>
#include "Runtime/Mono/Serialization/SerializationCommand.h"

struct ScriptDataClasses;

enum class ScriptValueKind : uint8_t
{
    kNone,
    kUInt8, // byte, bool (meta flag 0x100), enums over byte
    kSInt8,
    kUInt16, // ushort, char (meta flag 0x2000000)
    kSInt16,
    kInt32, // int, enums over int
    kUInt32,
    kSInt64,
    kUInt64,
    kFloat,
    kDouble,
    kString,
    kVector2,
    kVector3,
    kVector4,
    kQuaternion,
    kRect,
    kMatrix4x4,
    kBounds,
    kColor,
    kColor32,
    kLayerMask,
    kReference, // an engine object: a persistent pointer
    // Engine classes wrapping a native value (WrappedValueCommands.h).
    kAnimationCurve,
    kGradient,
    kRectOffset,
    kGUIStyle // holds the persistent pointers of its textures and font
};

// The kind of a value of the type code and class; ORs the kind's meta flags into metaFlags.
// An enum over another type than byte or int is kNone with unsupportedEnum set.
ScriptValueKind ClassifyScriptValue(int32_t typeCode, MonoClass* klass, const ScriptDataClasses& classes,
                                    uint32_t& metaFlags, bool& unsupportedEnum);
inline bool ScriptValueHoldsReferences(ScriptValueKind kind)
{
    return kind == ScriptValueKind::kReference || kind == ScriptValueKind::kGUIStyle;
}
// Bytes of one element of the kind in a managed array.
size_t ScriptValueElementSize(ScriptValueKind kind);

// The command of a single field of the kind, and the element function of an array or list of
// it (run under the array drivers), for the transfer kind Kind.
template<class Kind> SerializationCommandFunction GetScriptFieldFunction(ScriptValueKind kind);
template<class Kind> SerializationCommandFunction GetScriptElementFunction(ScriptValueKind kind);
