#include "Runtime/RenderLoops/ForwardPassSorting.h"

#include <cstring>

namespace ForwardLoopImpl
{
void RadixSortPassItems(std::vector<PassSortItem>& items, std::vector<PassSortItem>& scratch)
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
    // Every digit's counts in one read of the keys, then one scatter per varying digit.
    int digits[16];
    int digitCount = 0;
    for (int digit = 0; digit < 16; ++digit)
        if ((((digit >= 8 ? highVaries : lowVaries) >> ((digit & 7) * 8)) & 0xFF) != 0)
            digits[digitCount++] = digit;
    if (digitCount == 0)
        return;
    uint32_t counts[16][256];
    std::memset(counts, 0, sizeof(counts[0]) * size_t(digitCount));
    for (size_t i = 0; i < count; ++i)
        for (int d = 0; d < digitCount; ++d)
        {
            const int digit = digits[d];
            const uint64_t key = digit >= 8 ? items[i].high : items[i].low;
            ++counts[d][(key >> ((digit & 7) * 8)) & 0xFF];
        }
    scratch.resize(count);
    PassSortItem* from = items.data();
    PassSortItem* to = scratch.data();
    for (int d = 0; d < digitCount; ++d)
    {
        const bool high = digits[d] >= 8;
        const int shift = (digits[d] & 7) * 8;
        uint32_t* offsets = counts[d];
        uint32_t sum = 0;
        for (int b = 0; b < 256; ++b)
        {
            const uint32_t n = offsets[b];
            offsets[b] = sum;
            sum += n;
        }
        for (size_t i = 0; i < count; ++i)
            to[offsets[((high ? from[i].high : from[i].low) >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy(from, from + count, items.data());
}
} // namespace ForwardLoopImpl
