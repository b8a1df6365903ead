#include "Runtime/RenderLoops/ForwardPassSorting.h"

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
    scratch.resize(count);
    PassSortItem* from = items.data();
    PassSortItem* to = scratch.data();
    for (int digit = 0; digit < 16; ++digit)
    {
        const bool high = digit >= 8;
        const int shift = (digit & 7) * 8;
        if ((((high ? highVaries : lowVaries) >> shift) & 0xFF) == 0)
            continue;
        uint32_t offsets[256] = {};
        for (size_t i = 0; i < count; ++i)
            ++offsets[((high ? from[i].high : from[i].low) >> shift) & 0xFF];
        uint32_t sum = 0;
        for (uint32_t& offset : offsets)
        {
            const uint32_t n = offset;
            offset = sum;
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
