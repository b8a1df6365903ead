#pragma once
// The engine values script fields are stored as. A managed math struct has the memory layout
// of its engine value, so fields are transferred in place as that value. Two forms exist only
// for script data: the matrix streamed row by row (its memory is column by column) and the
// persistent pointer of a reference field.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/Serialization/ScriptFieldKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"

// 16 floats, column by column (row r, column c at word r + 4c); stored and described row by
// row as "e00", "e01", ... "e33".
struct ScriptMatrix4x4
{
    float m[16];
};

template<> struct SerializeTraits<ScriptMatrix4x4>
{
    typedef ScriptMatrix4x4 value_type;
    static const char* GetTypeString(const void* = nullptr) { return "Matrix4x4f"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return sizeof(ScriptMatrix4x4); }

    template<class TransferFunction> static void Transfer(ScriptMatrix4x4& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.m[row + 4 * column], kNames[row * 4 + column]);
        }
    }
};

// A reference field's object as its instance ID; stored as a persistent pointer ("m_FileID",
// "m_PathID"). The type-tree reader matches it under "PPtr<$>" as a composite, so a stored
// pointer of any class name is read.
struct ScriptPPtr
{
    int32_t instanceID;
};

template<> struct SerializeTraits<ScriptPPtr>
{
    typedef ScriptPPtr value_type;
    static const char* GetTypeString(const void* = nullptr) { return "PPtr<$>"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 12; }

    template<class TransferFunction> static void Transfer(ScriptPPtr& data, TransferFunction& transfer)
    {
        TransferPPtr(data.instanceID, transfer);
    }
};

template<ScriptValueKind kKind> struct ScriptValueTypeOf;
#define KAVRI_SCRIPT_VALUE_TYPE(kind, type) \
    template<> struct ScriptValueTypeOf<ScriptValueKind::kind> \
    { \
        typedef type Type; \
    };
KAVRI_SCRIPT_VALUE_TYPE(kUInt8, uint8_t)
KAVRI_SCRIPT_VALUE_TYPE(kSInt8, int8_t)
KAVRI_SCRIPT_VALUE_TYPE(kUInt16, uint16_t)
KAVRI_SCRIPT_VALUE_TYPE(kSInt16, int16_t)
KAVRI_SCRIPT_VALUE_TYPE(kInt32, int32_t)
KAVRI_SCRIPT_VALUE_TYPE(kUInt32, uint32_t)
KAVRI_SCRIPT_VALUE_TYPE(kSInt64, int64_t)
KAVRI_SCRIPT_VALUE_TYPE(kUInt64, uint64_t)
KAVRI_SCRIPT_VALUE_TYPE(kFloat, float)
KAVRI_SCRIPT_VALUE_TYPE(kDouble, double)
KAVRI_SCRIPT_VALUE_TYPE(kString, KavriStr)
KAVRI_SCRIPT_VALUE_TYPE(kVector2, Vector2f)
KAVRI_SCRIPT_VALUE_TYPE(kVector3, Vector3f)
KAVRI_SCRIPT_VALUE_TYPE(kVector4, Vector4f)
KAVRI_SCRIPT_VALUE_TYPE(kQuaternion, Quaternionf)
KAVRI_SCRIPT_VALUE_TYPE(kRect, Rectf)
KAVRI_SCRIPT_VALUE_TYPE(kMatrix4x4, ScriptMatrix4x4)
KAVRI_SCRIPT_VALUE_TYPE(kBounds, AABB)
KAVRI_SCRIPT_VALUE_TYPE(kColor, ColorRGBAf)
KAVRI_SCRIPT_VALUE_TYPE(kColor32, ColorRGBA32)
KAVRI_SCRIPT_VALUE_TYPE(kLayerMask, BitField)
KAVRI_SCRIPT_VALUE_TYPE(kReference, ScriptPPtr)
#undef KAVRI_SCRIPT_VALUE_TYPE

// Calls MACRO(kind) for every kind with a value type, for building the per-kind tables.
// clang-format off
#define KAVRI_FOR_EACH_SCRIPT_VALUE_KIND(MACRO) \
    MACRO(kUInt8) MACRO(kSInt8) MACRO(kUInt16) MACRO(kSInt16) MACRO(kInt32) MACRO(kUInt32) \
    MACRO(kSInt64) MACRO(kUInt64) MACRO(kFloat) MACRO(kDouble) MACRO(kString) MACRO(kVector2) \
    MACRO(kVector3) MACRO(kVector4) MACRO(kQuaternion) MACRO(kRect) MACRO(kMatrix4x4) \
    MACRO(kBounds) MACRO(kColor) MACRO(kColor32) MACRO(kLayerMask) MACRO(kReference)
// clang-format on
