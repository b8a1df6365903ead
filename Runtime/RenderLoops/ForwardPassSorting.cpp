#include "Runtime/RenderLoops/ForwardPassSorting.h"

#include <cstring>

namespace ForwardLoopImpl
{
namespace
{
// The number of bits from the lowest to the highest set bit of a mask (0 for none).
int SpanWidth(uint64_t mask) { return mask == 0 ? 0 : 64 - __builtin_clzll(mask) - __builtin_ctzll(mask); }
int SpanShift(uint64_t mask) { return mask == 0 ? 0 : __builtin_ctzll(mask); }

// Stable least-significant-digit-first byte radix sort of items into sorted order; digits[] are the
// bytes to sort by (least significant first), digitOf(item, digit) reads one. Every digit's counts
// come from one read of the items, then one scatter per digit. The result is in items or in
// scratch: the pointer it returns.
template<class Item, class DigitOf>
Item* SortByDigits(Item* items, Item* scratch, size_t count, const int* digits, int digitCount, DigitOf digitOf)
{
    uint32_t counts[16][256];
    std::memset(counts, 0, sizeof(counts[0]) * size_t(digitCount));
    for (size_t i = 0; i < count; ++i)
        for (int d = 0; d < digitCount; ++d)
            ++counts[d][digitOf(items[i], digits[d])];
    Item* from = items;
    Item* to = scratch;
    for (int d = 0; d < digitCount; ++d)
    {
        uint32_t* offsets = counts[d];
        uint32_t sum = 0;
        for (int b = 0; b < 256; ++b)
        {
            const uint32_t n = offsets[b];
            offsets[b] = sum;
            sum += n;
        }
        for (size_t i = 0; i < count; ++i)
            to[offsets[digitOf(from[i], digits[d])]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

// The bytes of a key in which the keys differ (least significant first), given the bits that vary.
int VaryingBytes(uint64_t lowVaries, uint64_t highVaries, int* digits)
{
    int digitCount = 0;
    for (int digit = 0; digit < 16; ++digit)
        if ((((digit >= 8 ? highVaries : lowVaries) >> ((digit & 7) * 8)) & 0xFF) != 0)
            digits[digitCount++] = digit;
    return digitCount;
}

// When the bits in which the keys differ fit in one word (as in most runs: a few draw states,
// then the distance), the sort moves small (key, position) pairs instead of whole items; the
// items are then gathered in that order.
void SortByCompactKeys(std::vector<PassSortItem>& items, std::vector<PassSortItem>& scratch,
                       std::vector<PassSortKey>& keys, uint64_t lowVaries, uint64_t highVaries)
{
    const size_t count = items.size();
    const int lowShift = SpanShift(lowVaries), lowWidth = SpanWidth(lowVaries);
    const int highShift = SpanShift(highVaries);
    const uint64_t lowMask = lowWidth == 64 ? ~uint64_t(0) : (uint64_t(1) << lowWidth) - 1;
    keys.resize(count * 2);
    PassSortKey* compact = keys.data();
    uint64_t keyVaries = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // The varying span of the high word above the varying span of the low one: the keys
        // compare as (high, low) did, since every bit outside the spans is the same in all.
        const uint64_t high = lowWidth == 64 ? 0 : (items[i].high >> highShift) << lowWidth;
        compact[i] = PassSortKey{high | ((items[i].low >> lowShift) & lowMask), uint32_t(i)};
        keyVaries |= compact[i].key ^ compact[0].key;
    }
    int digits[16];
    const int digitCount = VaryingBytes(keyVaries, 0, digits);
    const PassSortKey* sorted =
        SortByDigits(compact, compact + count, count, digits, digitCount,
                     [](const PassSortKey& k, int digit) { return (k.key >> (digit * 8)) & 0xFF; });
    scratch.resize(count);
    for (size_t i = 0; i < count; ++i)
        scratch[i] = items[sorted[i].position];
    items.swap(scratch);
}
} // namespace

void RadixSortPassItems(std::vector<PassSortItem>& items, std::vector<PassSortItem>& scratch,
                        std::vector<PassSortKey>& keys)
{
    const size_t count = items.size();
    if (count < 2)
        return;
    uint64_t lowAnd = ~uint64_t(0), lowOr = 0, highAnd = ~uint64_t(0), highOr = 0;
    for (const PassSortItem& item : items)
    {
        lowAnd &= item.low;
        lowOr |= item.low;
        highAnd &= item.high;
        highOr |= item.high;
    }
    const uint64_t lowVaries = lowAnd ^ lowOr, highVaries = highAnd ^ highOr;
    if (lowVaries == 0 && highVaries == 0)
        return;
    if (highVaries == 0 || SpanWidth(highVaries) + SpanWidth(lowVaries) <= 64)
    {
        SortByCompactKeys(items, scratch, keys, lowVaries, highVaries);
        return;
    }
    int digits[16];
    const int digitCount = VaryingBytes(lowVaries, highVaries, digits);
    scratch.resize(count);
    const PassSortItem* sorted =
        SortByDigits(items.data(), scratch.data(), count, digits, digitCount, [](const PassSortItem& item, int digit) {
            return ((digit >= 8 ? item.high : item.low) >> ((digit & 7) * 8)) & 0xFF;
        });
    if (sorted != items.data())
        std::copy(sorted, sorted + count, items.data());
}
} // namespace ForwardLoopImpl
