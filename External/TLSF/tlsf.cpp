// Two-level segregated-fit allocator.
//
// Free blocks are filed in size classes: the first level is the power of two of the size, the
// second level splits each power of two into 32 equal ranges (sizes below 128 bytes share one
// first-level row of exact classes). A bitmap per level says which lists hold blocks, so finding
// a class with a block at least as large as a request is two bit scans, and every operation runs
// in constant time.
//
// Memory layout of a block (one machine word = W bytes):
//
//   [prevPhys][size|flags][ payload ........................ ][next block's size|flags] ...
//    ^ header                ^ user pointer (header + 2W)      ^ next header is at the
//                                                                payload's last word
//
// A used block costs one word (its size). prevPhys is only meaningful while the previous block
// is free, so it lives in the last word of the previous block's payload; the free-list links
// live in the first two payload words of a free block. Hence a free block needs at least 3W of
// payload: the two links plus the word that the following header's prevPhys occupies.
//
// A pool begins with the control structure; after it comes the first block (whose prevPhys
// word is padding: the first block has no predecessor) and at its end a zero-sized used
// sentinel that stops coalescing. The control structure is padded so that the first payload is
// 16-byte aligned when the memory is.
#include "External/TLSF/tlsf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t kWord = sizeof(size_t);
static_assert(sizeof(void*) == kWord, "block links and sizes share the same words");

constexpr unsigned kAlignLog2 = kWord == 8 ? 3 : 2;
constexpr size_t kAlign = size_t(1) << kAlignLog2;

constexpr unsigned kSlLog2 = 5; // 32 second-level lists
constexpr unsigned kSlCount = 1u << kSlLog2;
constexpr unsigned kFlShift = 7; // first-level split at 128 bytes
constexpr size_t kSmallBlock = size_t(1) << kFlShift;
constexpr unsigned kFlMax = 30; // blocks of at most 2^30 bytes
// Row 0 holds the small sizes; rows 1.. hold [2^(kFlShift + row - 1), 2^(kFlShift + row)).
constexpr unsigned kFlCount = kFlMax - kFlShift + 2;
static_assert(kFlCount <= 32, "first-level bitmap is 32 bits");

// Size word flags (sizes are multiples of kAlign, so the low bits are free).
constexpr size_t kFreeBit = 1;     // this block is free
constexpr size_t kPrevFreeBit = 2; // the previous physical block is free
constexpr size_t kFlagMask = kAlign - 1;

struct BlockHeader
{
    BlockHeader* prevPhys; // valid only while kPrevFreeBit is set; last word of the previous payload
    size_t sizeFlags;      // payload bytes | flags
    BlockHeader* nextFree; // free blocks only: next block of the same list (null at the end)
    BlockHeader* prevFree; // free blocks only: previous block of the same list (null at the head)
};

constexpr size_t kPayloadOffset = 2 * kWord; // header start to user pointer
constexpr size_t kBlockOverhead = kWord;     // a used block's cost beyond its payload
constexpr size_t kBlockMin = sizeof(BlockHeader) - kWord;
constexpr size_t kBlockMax = size_t(1) << kFlMax;
constexpr size_t kPoolOverhead = 2 * kWord; // first block's size word and the sentinel's
// An aligned allocation that cannot start at its block's payload splits off a leading free
// block; that block needs its own size word and a minimum payload.
constexpr size_t kLeadingGapMin = kBlockOverhead + kBlockMin;
// In a pool of a multiple of 16 bytes in 16-byte aligned memory (a "natural" pool) every block
// keeps its size plus overhead a multiple of 16, so every payload is 16-byte aligned: the
// 16-byte alignment that almost every request asks for then costs no leading gap and no larger
// search. Splitting and merging keep the property (sums and differences of such sizes).
constexpr size_t kNaturalAlign = 16;
static_assert(kLeadingGapMin % kNaturalAlign == 0, "leading gaps keep the payloads aligned");

struct Control
{
    size_t naturalAlign;         // kNaturalAlign when every payload is so aligned, else kAlign
    uint32_t flBitmap;           // bit fl set: slBitmap[fl] != 0
    uint32_t slBitmap[kFlCount]; // bit sl set: heads[fl][sl] != null
    char* poolStart;             // first byte after the control structure
    size_t poolBytes;            // usable pool bytes (a multiple of kAlign)
    BlockHeader* heads[kFlCount][kSlCount];
};

// The first block's header starts one word before the pool; its payload lands on a multiple of
// 16 from the start of the memory.
constexpr size_t kControlSize = ((sizeof(Control) + 2 * kWord + 15) & ~size_t(15)) - kWord;
static_assert(kControlSize - kWord >= sizeof(Control), "the first header must not overlap the control structure");

// ---- block helpers -------------------------------------------------------------------------

inline size_t BlockSize(const BlockHeader* b) { return b->sizeFlags & ~kFlagMask; }
inline void SetBlockSize(BlockHeader* b, size_t size) { b->sizeFlags = size | (b->sizeFlags & kFlagMask); }
inline bool IsFree(const BlockHeader* b) { return (b->sizeFlags & kFreeBit) != 0; }
inline bool IsPrevFree(const BlockHeader* b) { return (b->sizeFlags & kPrevFreeBit) != 0; }

inline BlockHeader* FromPointer(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kPayloadOffset);
}
inline void* ToPointer(BlockHeader* b) { return reinterpret_cast<char*>(b) + kPayloadOffset; }
inline BlockHeader* Offset(void* base, ptrdiff_t bytes)
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(base) + bytes);
}
// The following header starts at the last word of this block's payload.
inline BlockHeader* NextPhysical(BlockHeader* b) { return Offset(b, ptrdiff_t(kWord + BlockSize(b))); }

// Marks b free and tells its physical successor so (with the back link coalescing needs).
inline void MarkFree(BlockHeader* b)
{
    b->sizeFlags |= kFreeBit;
    BlockHeader* next = NextPhysical(b);
    next->prevPhys = b;
    next->sizeFlags |= kPrevFreeBit;
}

inline void MarkUsed(BlockHeader* b)
{
    b->sizeFlags &= ~kFreeBit;
    NextPhysical(b)->sizeFlags &= ~kPrevFreeBit;
}

inline size_t AlignUp(size_t x, size_t align) { return (x + align - 1) & ~(align - 1); }
inline bool IsPowerOfTwo(size_t x) { return x != 0 && (x & (x - 1)) == 0; }

inline unsigned HighestBit(size_t x) // x != 0
{
    return unsigned(sizeof(unsigned long long) * 8 - 1) - unsigned(__builtin_clzll(static_cast<unsigned long long>(x)));
}

// ---- size classes --------------------------------------------------------------------------

// The class a free block of this size is filed in.
inline void MapInsert(size_t size, unsigned& fl, unsigned& sl)
{
    if (size < kSmallBlock)
    {
        fl = 0;
        sl = unsigned(size >> (kFlShift - kSlLog2));
        return;
    }
    const unsigned top = HighestBit(size);
    fl = top - kFlShift + 1;
    sl = unsigned(size >> (top - kSlLog2)) - kSlCount;
}

// The first class whose every block holds at least size bytes (so no list walk is needed).
// size <= kBlockMax, so the rounding cannot leave the table.
inline void MapSearch(size_t size, unsigned& fl, unsigned& sl)
{
    if (size >= kSmallBlock)
        size += (size_t(1) << (HighestBit(size) - kSlLog2)) - 1;
    MapInsert(size, fl, sl);
}

// Rounds a request to a block size: a multiple of the granularity, at least the minimum, and in
// a natural pool with its overhead a multiple of kNaturalAlign. Zero when the request cannot be
// a block.
inline size_t AdjustRequest(size_t bytes, size_t naturalAlign)
{
    if (bytes > kBlockMax)
        return 0;
    const size_t size = naturalAlign == kNaturalAlign ? AlignUp(bytes + kBlockOverhead, kNaturalAlign) - kBlockOverhead
                                                      : AlignUp(bytes, kAlign);
    if (size > kBlockMax)
        return 0;
    return size < kBlockMin ? kBlockMin : size;
}
static_assert((kBlockMin + kBlockOverhead) % kNaturalAlign == 0, "the smallest block keeps natural pools aligned");

// ---- free lists ----------------------------------------------------------------------------

inline void InsertFree(Control* c, BlockHeader* b)
{
    unsigned fl, sl;
    MapInsert(BlockSize(b), fl, sl);
    BlockHeader* head = c->heads[fl][sl];
    b->nextFree = head;
    b->prevFree = nullptr;
    if (head)
        head->prevFree = b;
    c->heads[fl][sl] = b;
    c->slBitmap[fl] |= 1u << sl;
    c->flBitmap |= 1u << fl;
}

// Takes b off its list, the list of class (fl, sl).
inline void RemoveFreeFrom(Control* c, BlockHeader* b, unsigned fl, unsigned sl)
{
    BlockHeader* next = b->nextFree;
    BlockHeader* prev = b->prevFree;
    if (next)
        next->prevFree = prev;
    if (prev)
        prev->nextFree = next;
    else
    {
        c->heads[fl][sl] = next;
        if (!next)
        {
            c->slBitmap[fl] &= ~(1u << sl);
            if (c->slBitmap[fl] == 0)
                c->flBitmap &= ~(1u << fl);
        }
    }
}

inline void RemoveFree(Control* c, BlockHeader* b)
{
    unsigned fl, sl;
    MapInsert(BlockSize(b), fl, sl);
    RemoveFreeFrom(c, b, fl, sl);
}

// Takes a free block of at least size bytes off its list; null when there is none.
BlockHeader* TakeFree(Control* c, size_t size)
{
    unsigned fl, sl;
    MapSearch(size, fl, sl);
    uint32_t slMap = c->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        if (fl + 1 >= kFlCount)
            return nullptr;
        const uint32_t flMap = c->flBitmap & (~0u << (fl + 1));
        if (flMap == 0)
            return nullptr;
        fl = unsigned(__builtin_ctz(flMap));
        slMap = c->slBitmap[fl];
    }
    sl = unsigned(__builtin_ctz(slMap));
    BlockHeader* b = c->heads[fl][sl];
    // The head of a list: its class is known, and it has no predecessor.
    RemoveFreeFrom(c, b, fl, sl);
    return b;
}

// ---- splitting and merging -----------------------------------------------------------------

// Shrinks block b (off every list, about to be or already in use) to size bytes when the rest
// can form a block of its own; the rest becomes free and merges with a free successor.
void TrimTail(Control* c, BlockHeader* b, size_t size)
{
    const size_t total = BlockSize(b);
    if (total < size + kBlockOverhead + kBlockMin)
        return;
    SetBlockSize(b, size);
    BlockHeader* rest = NextPhysical(b);
    rest->sizeFlags = total - size - kBlockOverhead; // flags: used, previous used (b stays used)
    BlockHeader* after = NextPhysical(rest);
    if (IsFree(after))
    {
        RemoveFree(c, after);
        SetBlockSize(rest, BlockSize(rest) + kBlockOverhead + BlockSize(after));
    }
    MarkFree(rest);
    InsertFree(c, rest);
}

// The size to cut an aligned allocation at. Requests with an alignment above the granularity
// usually come in runs of the same alignment; when the free rest's payload would miss that
// alignment by less than a leading gap costs, the allocation absorbs the difference instead,
// so the next such request fits the rest without splitting off a small leading block.
inline size_t CutSize(const Control* c, const BlockHeader* b, size_t size, size_t align)
{
    if (align <= c->naturalAlign)
        return size;
    const uintptr_t restPayload = reinterpret_cast<uintptr_t>(b) + kPayloadOffset + size + kBlockOverhead;
    const size_t pad = AlignUp(restPayload, align) - restPayload;
    return pad < kLeadingGapMin ? size + pad : size;
}

// Turns a block taken off a free list into an allocation of size bytes at the given alignment
// (the block must have been sized for the worst-case leading gap).
void* UseBlock(Control* c, BlockHeader* b, size_t align, size_t size)
{
    if (align > c->naturalAlign)
    {
        const uintptr_t payload = reinterpret_cast<uintptr_t>(ToPointer(b));
        uintptr_t aligned = AlignUp(payload, align);
        if (aligned != payload && aligned - payload < kLeadingGapMin)
            aligned = AlignUp(payload + kLeadingGapMin, align);
        const size_t gap = aligned - payload;
        if (gap != 0)
        {
            // The leading gap becomes a free block of its own. Its predecessor is used (b was
            // free and free blocks never touch), so it cannot merge backwards.
            BlockHeader* moved = Offset(b, ptrdiff_t(gap));
            moved->sizeFlags = BlockSize(b) - gap; // flags set below
            SetBlockSize(b, gap - kBlockOverhead);
            MarkFree(b);
            InsertFree(c, b);
            b = moved;
        }
    }
    TrimTail(c, b, CutSize(c, b, size, align));
    MarkUsed(b);
    return ToPointer(b);
}

Control* ToControl(tlsf_t tlsf) { return static_cast<Control*>(tlsf); }
Control* PoolControl(pool_t pool) { return reinterpret_cast<Control*>(static_cast<char*>(pool) - kControlSize); }
BlockHeader* FirstBlock(Control* c) { return Offset(c->poolStart, -ptrdiff_t(kWord)); }

// ---- consistency ---------------------------------------------------------------------------

// A header whose first `words` words lie inside the pool (a wild pointer must not be read).
// The first block's header begins one word before the pool.
bool HeaderInPool(const Control* c, const BlockHeader* b, size_t words = 2)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(b);
    const uintptr_t first = reinterpret_cast<uintptr_t>(c->poolStart) - kWord;
    if (p < first || (p & (kAlign - 1)) != 0)
        return false;
    return p - first + words * kWord <= c->poolBytes + kWord;
}

// Walks the pool in address order; counts problems and, optionally, free blocks.
int CheckChain(Control* c, size_t* freeBlocks)
{
    int problems = 0;
    size_t frees = 0;
    BlockHeader* prev = nullptr;
    BlockHeader* sentinel = Offset(c->poolStart, ptrdiff_t(c->poolBytes) - ptrdiff_t(kPayloadOffset));
    for (BlockHeader* b = FirstBlock(c);; b = NextPhysical(b))
    {
        if (!HeaderInPool(c, b))
            return problems + 1; // a size ran past the pool: nothing further can be trusted
        const bool prevFree = prev && IsFree(prev);
        if (IsPrevFree(b) != prevFree)
            ++problems;
        else if (prevFree && b->prevPhys != prev)
            ++problems;
        const size_t size = BlockSize(b);
        if (size == 0)
        {
            if (b != sentinel || IsFree(b))
                ++problems;
            break;
        }
        if (size < kBlockMin || size > kBlockMax)
            return problems + 1;
        if (IsFree(b))
        {
            ++frees;
            if (prevFree)
                ++problems; // two free neighbours should have been merged
        }
        prev = b;
    }
    if (freeBlocks)
        *freeBlocks = frees;
    return problems;
}
} // namespace

// ---- public interface ----------------------------------------------------------------------

size_t tlsf_size() { return kControlSize; }
size_t tlsf_pool_overhead() { return kPoolOverhead; }
size_t tlsf_alloc_overhead() { return kBlockOverhead; }
size_t tlsf_align_size() { return kAlign; }
size_t tlsf_block_size_min() { return kBlockMin; }
size_t tlsf_block_size_max() { return kBlockMax; }
size_t tlsf_pool_bytes_min() { return kControlSize + kPoolOverhead + kBlockMin; }
size_t tlsf_pool_bytes_max() { return kControlSize + kPoolOverhead + kBlockMax; }

tlsf_t tlsf_create_with_pool(void* mem, size_t bytes)
{
    if (!mem)
        return nullptr;
    if ((reinterpret_cast<uintptr_t>(mem) & (kAlign - 1)) != 0)
    {
        std::printf("tlsf_create: Memory must be aligned to %u bytes.\n", unsigned(kAlign));
        return nullptr;
    }
    if (bytes < tlsf_pool_bytes_min() || bytes > tlsf_pool_bytes_max())
    {
        std::printf("tlsf_create: Pool size must be between %u and %u bytes.\n", unsigned(tlsf_pool_bytes_min()),
                    unsigned(tlsf_pool_bytes_max()));
        return nullptr;
    }

    Control* c = static_cast<Control*>(mem);
    std::memset(c, 0, sizeof(Control));
    c->poolStart = static_cast<char*>(mem) + kControlSize;
    c->poolBytes = (bytes - kControlSize) & ~(kAlign - 1);
    // Natural when the first payload is aligned and the first block's size plus overhead is a
    // multiple of kNaturalAlign (the control structure is padded so that both hold exactly when
    // the memory is 16-byte aligned and its size a multiple of 16).
    const uintptr_t firstPayload = reinterpret_cast<uintptr_t>(c->poolStart) + kWord;
    const size_t firstBlock = c->poolBytes - kPoolOverhead;
    c->naturalAlign = firstPayload % kNaturalAlign == 0 && (firstBlock + kBlockOverhead) % kNaturalAlign == 0
                          ? kNaturalAlign
                          : kAlign;

    BlockHeader* first = FirstBlock(c);
    first->sizeFlags = c->poolBytes - kPoolOverhead; // used, no free predecessor
    BlockHeader* sentinel = NextPhysical(first);
    sentinel->sizeFlags = 0;
    MarkFree(first);
    InsertFree(c, first);
    return c;
}

pool_t tlsf_get_pool(tlsf_t tlsf) { return static_cast<char*>(tlsf) + kControlSize; }

void* tlsf_malloc(tlsf_t tlsf, size_t bytes) { return tlsf_memalign(tlsf, 0, bytes); }

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes)
{
    if (align != 0 && !IsPowerOfTwo(align))
        return nullptr;
    Control* c = ToControl(tlsf);
    const size_t size = AdjustRequest(bytes, c->naturalAlign);
    if (size == 0)
        return nullptr;
    size_t search = size;
    if (align > c->naturalAlign)
    {
        // Room for the worst leading gap: up to align - kAlign, or a minimum free block plus that.
        if (align > kBlockMax)
            return nullptr;
        search = size + align + kLeadingGapMin;
        if (search > kBlockMax)
            return nullptr;
    }
    BlockHeader* b = TakeFree(c, search);
    if (!b)
        return nullptr;
    return UseBlock(c, b, align, size);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (!ptr)
        return;
    Control* c = ToControl(tlsf);
    BlockHeader* b = FromPointer(ptr);
    if (IsFree(b))
        return; // freed twice with its header still intact: leave the lists alone
    if (IsPrevFree(b))
    {
        BlockHeader* prev = b->prevPhys;
        RemoveFree(c, prev);
        SetBlockSize(prev, BlockSize(prev) + kBlockOverhead + BlockSize(b));
        b = prev;
    }
    BlockHeader* next = NextPhysical(b);
    if (IsFree(next))
    {
        RemoveFree(c, next);
        SetBlockSize(b, BlockSize(b) + kBlockOverhead + BlockSize(next));
    }
    MarkFree(b);
    InsertFree(c, b);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t align, size_t bytes)
{
    if (!ptr)
        return tlsf_memalign(tlsf, align, bytes);
    if (bytes == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (align != 0 && !IsPowerOfTwo(align))
        return nullptr;
    Control* c = ToControl(tlsf);
    const size_t size = AdjustRequest(bytes, c->naturalAlign);
    if (size == 0)
        return nullptr;

    BlockHeader* b = FromPointer(ptr);
    const size_t current = BlockSize(b);
    const bool aligned = align <= c->naturalAlign || (reinterpret_cast<uintptr_t>(ptr) & (align - 1)) == 0;
    if (aligned)
    {
        if (size <= current)
        {
            TrimTail(c, b, CutSize(c, b, size, align));
            return ptr;
        }
        BlockHeader* next = NextPhysical(b);
        if (IsFree(next) && current + kBlockOverhead + BlockSize(next) >= size)
        {
            RemoveFree(c, next);
            SetBlockSize(b, current + kBlockOverhead + BlockSize(next));
            NextPhysical(b)->sizeFlags &= ~kPrevFreeBit;
            TrimTail(c, b, CutSize(c, b, size, align));
            return ptr;
        }
    }

    void* moved = tlsf_memalign(tlsf, align, bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, ptr, current < bytes ? current : bytes);
    tlsf_free(tlsf, ptr);
    return moved;
}

size_t tlsf_block_size(void* ptr) { return ptr ? BlockSize(FromPointer(ptr)) : 0; }

void tlsf_walk_pool(pool_t pool, tlsf_walker walker, void* user)
{
    if (!walker)
        return;
    Control* c = PoolControl(pool);
    for (BlockHeader* b = FirstBlock(c); HeaderInPool(c, b) && BlockSize(b) != 0; b = NextPhysical(b))
        walker(ToPointer(b), BlockSize(b), IsFree(b) ? 0 : 1, user);
}

int tlsf_check_pool(pool_t pool) { return CheckChain(PoolControl(pool), nullptr); }

int tlsf_check(tlsf_t tlsf)
{
    Control* c = ToControl(tlsf);
    int problems = 0;
    size_t listed = 0;
    const size_t listCap = c->poolBytes / (kBlockOverhead + kBlockMin) + 1;

    if ((c->flBitmap >> kFlCount) != 0)
        ++problems;
    for (unsigned fl = 0; fl < kFlCount; ++fl)
    {
        if (((c->flBitmap >> fl) & 1u) != (c->slBitmap[fl] != 0 ? 1u : 0u))
            ++problems;
        for (unsigned sl = 0; sl < kSlCount; ++sl)
        {
            BlockHeader* head = c->heads[fl][sl];
            if (((c->slBitmap[fl] >> sl) & 1u) != (head ? 1u : 0u))
                ++problems;
            BlockHeader* expectedPrev = nullptr;
            for (BlockHeader* b = head; b; b = b->nextFree)
            {
                // A broken link stops the walk of this list: what follows cannot be trusted.
                if (!HeaderInPool(c, b, 4) || b->prevFree != expectedPrev || ++listed > listCap)
                {
                    ++problems;
                    break;
                }
                expectedPrev = b;
                const size_t size = BlockSize(b);
                if (!IsFree(b) || IsPrevFree(b) || size < kBlockMin || size > kBlockMax)
                {
                    ++problems;
                    continue;
                }
                unsigned f, s;
                MapInsert(size, f, s);
                if (f != fl || s != sl)
                    ++problems;
                BlockHeader* next = NextPhysical(b);
                if (!HeaderInPool(c, next))
                    ++problems;
                else if (IsFree(next) || !IsPrevFree(next) || next->prevPhys != b)
                    ++problems;
            }
        }
    }

    size_t freeBlocks = 0;
    const int chainProblems = CheckChain(c, &freeBlocks);
    problems += chainProblems;
    if (chainProblems == 0 && freeBlocks != listed)
        ++problems; // a free block missing from the lists, or listed twice
    return problems;
}
