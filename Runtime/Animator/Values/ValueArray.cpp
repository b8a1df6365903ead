#include "Runtime/Animator/Values/ValueArray.h"
#include <cstring>
#include <new>
#include <vector>
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"

namespace
{
struct ValueCounts
{
    uint32_t boolCount = 0, intCount = 0, floatCount = 0, positionCount = 0, quaternionCount = 0, scaleCount = 0;
};

ValueCounts CountValues(const ValueArrayConstant& constant)
{
    ValueCounts counts;
    for (const ValueConstant& entry : constant.m_ValueArray)
    {
        switch (entry.m_Type)
        {
            case kFloatValueType: ++counts.floatCount; break;
            case kIntValueType: ++counts.intCount; break;
            case kBoolValueType:
            case kTriggerValueType: ++counts.boolCount; break;
            case kPositionValueType: ++counts.positionCount; break;
            case kQuaternionValueType: ++counts.quaternionCount; break;
            case kScaleValueType: ++counts.scaleCount; break;
            default: break;
        }
    }
    return counts;
}

template<class T> bool Holds(const BlobArray<T>& array, uint32_t count)
{
    return array.count == count && (count == 0 || !array.data.IsNull());
}

template<class Record> void FreeRecordArrays(Record& record, InstanceMemoryAllocator& allocator)
{
    FreeArray(record.m_BoolValues, allocator);
    FreeArray(record.m_IntValues, allocator);
    FreeArray(record.m_FloatValues, allocator);
    FreeArray(record.m_PositionValues, allocator);
    FreeArray(record.m_QuaternionValues, allocator);
    FreeArray(record.m_ScaleValues, allocator);
}
} // namespace

int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_ValueArray.count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return int32_t(i);
    return -1;
}

bool ValueArrayConstantIsValid(const ValueArrayConstant& constant)
{
    if (constant.m_ValueArray.count != 0 && constant.m_ValueArray.data.IsNull())
        return false;
    const ValueCounts counts = CountValues(constant);
    std::vector<bool> used[6] = {std::vector<bool>(counts.boolCount),       std::vector<bool>(counts.intCount),
                                 std::vector<bool>(counts.floatCount),      std::vector<bool>(counts.positionCount),
                                 std::vector<bool>(counts.quaternionCount), std::vector<bool>(counts.scaleCount)};
    for (const ValueConstant& entry : constant.m_ValueArray)
    {
        std::vector<bool>* slots = nullptr;
        switch (entry.m_Type)
        {
            case kBoolValueType:
            case kTriggerValueType: slots = &used[0]; break;
            case kIntValueType: slots = &used[1]; break;
            case kFloatValueType: slots = &used[2]; break;
            case kPositionValueType: slots = &used[3]; break;
            case kQuaternionValueType: slots = &used[4]; break;
            case kScaleValueType: slots = &used[5]; break;
            default: continue;
        }
        if (entry.m_Index >= slots->size() || (*slots)[entry.m_Index])
            return false;
        (*slots)[entry.m_Index] = true;
    }
    return true;
}

bool ValueArrayFitsConstant(const ValueArray& values, const ValueArrayConstant& constant)
{
    const ValueCounts counts = CountValues(constant);
    return Holds(values.m_BoolValues, counts.boolCount) && Holds(values.m_IntValues, counts.intCount) &&
           Holds(values.m_FloatValues, counts.floatCount) && Holds(values.m_PositionValues, counts.positionCount) &&
           Holds(values.m_QuaternionValues, counts.quaternionCount) && Holds(values.m_ScaleValues, counts.scaleCount);
}

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, InstanceMemoryAllocator& allocator)
{
    ValueArrayConstant* constant = AllocateRecord<ValueArrayConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    if (!AllocateArray(constant->m_ValueArray, count, ValueConstant{0, 0, type, 0}, allocator))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
        constant->m_ValueArray[i].m_Index = i;
    return constant;
}

ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                            InstanceMemoryAllocator& allocator)
{
    if (count > source.m_ValueArray.count)
        count = source.m_ValueArray.count;
    ValueArrayConstant* constant = AllocateRecord<ValueArrayConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    if (!AllocateArray(constant->m_ValueArray, count, ValueConstant{}, allocator))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    if (count != 0)
        memcpy(constant->m_ValueArray.begin(), source.m_ValueArray.begin(), sizeof(ValueConstant) * count);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, InstanceMemoryAllocator& allocator)
{
    if (constant == nullptr)
        return;
    FreeArray(constant->m_ValueArray, allocator);
    allocator.Deallocate(constant);
}

ValueArray* CreateValueArray(const ValueArrayConstant& constant, InstanceMemoryAllocator& allocator)
{
    ValueArray* values = AllocateRecord<ValueArray>(allocator);
    if (values == nullptr)
        return nullptr;
    const ValueCounts counts = CountValues(constant);
    const bool allocated =
        AllocateArray(values->m_BoolValues, counts.boolCount, false, allocator) &&
        AllocateArray(values->m_IntValues, counts.intCount, int32_t(0), allocator) &&
        AllocateArray(values->m_FloatValues, counts.floatCount, 0.0f, allocator) &&
        AllocateArray(values->m_PositionValues, counts.positionCount, float4{}, allocator) &&
        AllocateArray(values->m_QuaternionValues, counts.quaternionCount, float4{0, 0, 0, 1}, allocator) &&
        AllocateArray(values->m_ScaleValues, counts.scaleCount, float4{1, 1, 1, 1}, allocator);
    if (!allocated)
    {
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    return values;
}

void DestroyValueArray(ValueArray* values, InstanceMemoryAllocator& allocator)
{
    if (values == nullptr)
        return;
    FreeRecordArrays(*values, allocator);
    allocator.Deallocate(values);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, InstanceMemoryAllocator& allocator)
{
    ValueArrayMask* mask = AllocateRecord<ValueArrayMask>(allocator);
    if (mask == nullptr)
        return nullptr;
    const ValueCounts counts = CountValues(constant);
    const bool allocated = AllocateArray(mask->m_IntValues, counts.intCount, false, allocator) &&
                           AllocateArray(mask->m_FloatValues, counts.floatCount, false, allocator) &&
                           AllocateArray(mask->m_PositionValues, counts.positionCount, false, allocator) &&
                           AllocateArray(mask->m_QuaternionValues, counts.quaternionCount, false, allocator) &&
                           AllocateArray(mask->m_ScaleValues, counts.scaleCount, false, allocator);
    if (!allocated)
    {
        DestroyValueArrayMask(mask, allocator);
        return nullptr;
    }
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, InstanceMemoryAllocator& allocator)
{
    if (mask == nullptr)
        return;
    FreeRecordArrays(*mask, allocator);
    allocator.Deallocate(mask);
}
