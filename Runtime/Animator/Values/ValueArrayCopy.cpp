// The copies and mask operations of ValueArrayOps.h.
#include <algorithm>
#include <cstring>
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"
#include "Runtime/Animator/Values/ValueArrayVisit.h"

namespace
{
template<class Combine> void CombineMasks(ValueArrayMask& destination, const ValueArrayMask& source, Combine combine)
{
    ForEachMaskedType(destination, source, source,
                      [&](BlobArray<bool>& to, const BlobArray<bool>& from, const BlobArray<bool>&) {
                          // Plain pointers: a store through an offset pointer makes the compiler
                          // read the pointer again for the next element.
                          bool* t = to.begin();
                          const bool* f = from.begin();
                          for (uint32_t i = 0, n = to.count; i < n; ++i)
                              t[i] = combine(t[i], f[i]);
                      });
}

void CopySelected(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask, bool selected)
{
    ForEachMaskedType(destination, source, mask, [selected](auto& to, const auto& from, const BlobArray<bool>& flags) {
        auto* t = to.begin();
        const auto* f = from.begin();
        const bool* m = flags.begin();
        // A select rather than a branch: the compiler can then vectorize the loop.
        for (uint32_t i = 0, n = to.count; i < n; ++i)
            t[i] = m[i] == selected ? f[i] : t[i];
    });
}

template<class T> void CopyPrefixOfDestination(const BlobArray<T>& from, BlobArray<T>& to)
{
    if (to.count != 0)
        std::copy_n(from.begin(), to.count, to.begin());
}

bool AllTrue(const BlobArray<bool>& flags)
{
    static_assert(sizeof(bool) == 1, "masks are tested byte by byte");
    return flags.count == 0 || memchr(flags.begin(), 0, flags.count) == nullptr;
}

template<class T> void CopyPrefix(const BlobArray<T>& from, BlobArray<T>& to)
{
    std::copy_n(from.begin(), std::min(from.count, to.count), to.begin());
}

// Copies the value of source entry s into destination entry d when their types agree.
void CopyEntry(const ValueConstant& s, const ValueArray& source, const ValueConstant& d, ValueArray& destination)
{
    if (s.m_Type != d.m_Type)
        return;
    switch (s.m_Type)
    {
        case kFloatValueType: destination.m_FloatValues[d.m_Index] = source.m_FloatValues[s.m_Index]; break;
        case kIntValueType: destination.m_IntValues[d.m_Index] = source.m_IntValues[s.m_Index]; break;
        case kBoolValueType:
        case kTriggerValueType: destination.m_BoolValues[d.m_Index] = source.m_BoolValues[s.m_Index]; break;
        case kPositionValueType: destination.m_PositionValues[d.m_Index] = source.m_PositionValues[s.m_Index]; break;
        case kQuaternionValueType:
            destination.m_QuaternionValues[d.m_Index] = source.m_QuaternionValues[s.m_Index];
            break;
        case kScaleValueType: destination.m_ScaleValues[d.m_Index] = source.m_ScaleValues[s.m_Index]; break;
        default: break;
    }
}
} // namespace

void ValueArrayMaskSetAll(ValueArrayMask& mask, bool value)
{
    ForEachMaskedType(mask, mask, mask,
                      [value](BlobArray<bool>& flags, const BlobArray<bool>&, const BlobArray<bool>&) {
                          if (flags.count != 0)
                              std::fill_n(flags.begin(), flags.count, value);
                      });
}

void ValueArrayMaskCopy(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool, bool from) { return from; });
}

void ValueArrayMaskOr(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool to, bool from) { return to || from; });
}

void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool to, bool from) { return to && from; });
}

void ValueArrayMaskInvert(ValueArrayMask& mask)
{
    CombineMasks(mask, mask, [](bool to, bool) { return !to; });
}

void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(source.m_BoolValues, destination.m_BoolValues);
    CopyPrefix(source.m_IntValues, destination.m_IntValues);
    CopyPrefix(source.m_FloatValues, destination.m_FloatValues);
    CopyPrefix(source.m_PositionValues, destination.m_PositionValues);
    CopyPrefix(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyPrefix(source.m_ScaleValues, destination.m_ScaleValues);
}

void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopySelected(source, destination, mask, true);
}

void ValueArrayCopyUnmasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopySelected(source, destination, mask, false);
}

void ValueArrayCopyAll(const ValueArray& source, ValueArray& destination)
{
    ForEachMaskedType(destination, source, source,
                      [](auto& to, const auto& from, const auto&) { CopyPrefixOfDestination(from, to); });
}

void ValueArraySelect(const ValueArray& whereTrue, const ValueArray& whereFalse, ValueArray& destination,
                      const ValueArrayMask& mask)
{
    auto select = [&](auto ValueArray::*array, BlobArray<bool> ValueArrayMask::*flags) {
        auto* t = (destination.*array).begin();
        const auto* a = (whereTrue.*array).begin();
        const auto* b = (whereFalse.*array).begin();
        const bool* m = (mask.*flags).begin();
        for (uint32_t i = 0, n = (destination.*array).count; i < n; ++i)
            t[i] = m[i] ? a[i] : b[i];
    };
    select(&ValueArray::m_PositionValues, &ValueArrayMask::m_PositionValues);
    select(&ValueArray::m_QuaternionValues, &ValueArrayMask::m_QuaternionValues);
    select(&ValueArray::m_ScaleValues, &ValueArrayMask::m_ScaleValues);
    select(&ValueArray::m_FloatValues, &ValueArrayMask::m_FloatValues);
    select(&ValueArray::m_IntValues, &ValueArrayMask::m_IntValues);
}

bool ValueArrayMaskAllTrue(const ValueArrayMask& mask)
{
    return AllTrue(mask.m_PositionValues) && AllTrue(mask.m_QuaternionValues) && AllTrue(mask.m_ScaleValues) &&
           AllTrue(mask.m_FloatValues) && AllTrue(mask.m_IntValues);
}

void ValueArrayMaskCopyInverted(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool, bool from) { return !from; });
}

void ValueArrayCopyFromMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    for (uint32_t i = 0; i < destinationConstant.m_ValueArray.count; ++i)
        if (map[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[uint32_t(map[i])], source, destinationConstant.m_ValueArray[i],
                      destination);
}

void ValueArrayCopyToMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                         const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    for (uint32_t i = 0; i < sourceConstant.m_ValueArray.count; ++i)
        if (map[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[i], source, destinationConstant.m_ValueArray[uint32_t(map[i])],
                      destination);
}
