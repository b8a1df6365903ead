#pragma once
// Typed value sets of the evaluation: a ValueArrayConstant (ClipData.h) says which value has
// which identifier, type code and slot; a ValueArray holds one set of values in six arrays by
// type; a ValueArrayMask selects values (one bool per position, rotation, scale, float and
// integer value; its boolean array is always empty, so booleans and triggers take no part in
// masked operations).
//
// Type codes: 1 float, 3 integer, 4 boolean, 9 trigger (a boolean), 6 position, 7 rotation,
// 8 scale, 10 unset; other codes belong to no array and are skipped. Within each array the
// entries of one type hold the slots 0, 1, 2 ... in any order (ValueArrayConstantIsValid).
//
// Arrays and masks are sized once from their constant and never resized; those made from one
// constant have equal counts, which the copy and blend operations (ValueArrayOps.h) assume.
// Defaults: booleans false, integers and floats 0, positions (0, 0, 0, 0), rotations
// (0, 0, 0, 1), scales (1, 1, 1, 1).
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/Animation/ClipData.h"

class InstanceMemoryAllocator;

enum ValueType : uint32_t
{
    kFloatValueType = 1,
    kIntValueType = 3,
    kBoolValueType = 4,
    kPositionValueType = 6,
    kQuaternionValueType = 7,
    kScaleValueType = 8,
    kTriggerValueType = 9,
    kUnsetValueType = 10,
};

// Stored (a controller's default parameter values) as "ValueArray": six "vector"s in member
// order, aligned to 4 bytes after the booleans. Readers allocate from the AnimationMemoryList
// that the transfer's user data points at.
struct ValueArray
{
    static const char* GetTypeString() { return "ValueArray"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    BlobArray<bool> m_BoolValues;
    BlobArray<int32_t> m_IntValues;
    BlobArray<float> m_FloatValues;
    BlobArray<float4> m_PositionValues;
    BlobArray<float4> m_QuaternionValues;
    BlobArray<float4> m_ScaleValues;
};

struct ValueArrayMask
{
    BlobArray<bool> m_BoolValues; // always empty
    BlobArray<bool> m_IntValues;
    BlobArray<bool> m_FloatValues;
    BlobArray<bool> m_PositionValues;
    BlobArray<bool> m_QuaternionValues;
    BlobArray<bool> m_ScaleValues;
};

// Index of the first entry with the identifier; −1 when none or when constant is null.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);
// Whether every entry's slot lies inside the array its type gives (counted from the constant),
// with no slot used twice: what the value operations rely on for a constant read from data.
bool ValueArrayConstantIsValid(const ValueArrayConstant& constant);
// Whether values has exactly the arrays (counts, storage) CreateValueArray would make from
// constant, as a controller's stored default values must.
bool ValueArrayFitsConstant(const ValueArray& values, const ValueArrayConstant& constant);

// count entries of one type with slots 0 .. count − 1 (identifiers 0), or a byte copy of the
// first count entries of source (count at most the source's). Null when the allocator fails.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, InstanceMemoryAllocator& allocator);
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                            InstanceMemoryAllocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, InstanceMemoryAllocator& allocator);

// A value array sized by the constant, with the defaults; null when the allocator fails.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, InstanceMemoryAllocator& allocator);
void DestroyValueArray(ValueArray* values, InstanceMemoryAllocator& allocator);
// A mask sized by the constant's non-boolean values, all false; null when the allocator fails.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, InstanceMemoryAllocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, InstanceMemoryAllocator& allocator);
