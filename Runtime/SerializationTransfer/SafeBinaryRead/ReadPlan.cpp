/*
 * Keeps the read plans of a type tree in a fixed-size hash table that many threads search and fill
 * without locks. PublishReadPlan creates the table on first use, claims room in its count, copies
 * the steps into a new block and puts that in the first empty slot of the pair's probe order;
 * FindReadPlan follows the same order from the same hash. IsImmutableText decides whether names
 * may later be compared by pointer alone, and a global generation number marks recorded lookups as
 * outdated when the conversion tables change.
 */
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlan.h"

#include <link.h>
#include <cstring>
#include <functional>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/CommonString.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlanTable.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
// With at most 256 plans in 512 slots a probe meets an empty slot early, which is what ends a
// search for an absent pair.
static_assert(kReadPlanSlotCount >= 2 * kMaxReadPlansPerTree, "room to probe");

size_t ReadPlanSlotIndex(uint32_t node, const void* body)
{
    const uint64_t key = uint64_t(node) * 0x9E3779B97F4A7C15ull ^ (uint64_t(reinterpret_cast<uintptr_t>(body)) >> 3);
    // The xor with the shifted value brings high bits down into the low ones, which are all that
    // the mask keeps. The mask works as a remainder because the slot count is a power of two.
    return size_t(key ^ (key >> 29)) & (kReadPlanSlotCount - 1);
}

// The read-only loaded segments of the program and the libraries loaded with it, taken once.
struct ImmutableRanges
{
    static const size_t kMaxRanges = 64;
    uintptr_t begin[kMaxRanges];
    uintptr_t end[kMaxRanges];
    size_t count = 0;

    ImmutableRanges()
    {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* context) -> int {
                ImmutableRanges& ranges = *static_cast<ImmutableRanges*>(context);
                // Segments past the 64th are dropped. Text in them is then reported as changeable,
                // which only costs a lookup by name.
                for (ElfW(Half) i = 0; i < info->dlpi_phnum && ranges.count < kMaxRanges; ++i)
                {
                    const ElfW(Phdr)& header = info->dlpi_phdr[i];
                    if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0)
                        continue;
                    ranges.begin[ranges.count] = uintptr_t(info->dlpi_addr + header.p_vaddr);
                    ranges.end[ranges.count] = ranges.begin[ranges.count] + uintptr_t(header.p_memsz);
                    ++ranges.count;
                }
                return 0;
            },
            this);
    }

    bool Contains(const char* text) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(text);
        for (size_t i = 0; i < count; ++i)
            if (address >= begin[i] && address < end[i])
                return true;
        return false;
    }
};

std::atomic<uint64_t> g_TablesGeneration{1};
} // namespace

const ReadPlan* FindReadPlan(const TypeTree& tree, uint32_t node, const void* body)
{
    const ReadPlanTable* table = tree.m_ReadPlans.table.load(std::memory_order_acquire);
    if (table == nullptr)
        return nullptr;
    for (size_t probe = 0, slot = ReadPlanSlotIndex(node, body); probe < kReadPlanSlotCount;
         ++probe, slot = (slot + 1) & (kReadPlanSlotCount - 1))
    {
        const ReadPlan* plan = table->slots[slot].load(std::memory_order_acquire);
        // Plans are not removed one at a time, so an empty slot proves that the pair was not
        // placed further along.
        if (plan == nullptr)
            return nullptr;
        if (plan->node == node && plan->body == body)
            return plan;
    }
    return nullptr;
}

const ReadPlan* PublishReadPlan(const TypeTree& tree, uint32_t node, const void* body, const ReadPlanStep* steps,
                                size_t stepCount)
{
    ReadPlanTable* table = tree.m_ReadPlans.table.load(std::memory_order_acquire);
    if (table == nullptr)
    {
        ReadPlanTable* created = KAVRI_NEW(ReadPlanTable, kMemSerialization)();
        // On failure the exchange loads the winner's table into table, so both branches go on with
        // the shared one.
        if (tree.m_ReadPlans.table.compare_exchange_strong(table, created, std::memory_order_acq_rel,
                                                           std::memory_order_acquire))
            table = created;
        else
            KAVRI_DELETE(created, kMemSerialization); // another reader's table came first
    }
    // Claims room first, so that the bound holds however many readers publish at once.
    if (table->count.fetch_add(1, std::memory_order_relaxed) >= kMaxReadPlansPerTree)
    {
        table->count.fetch_sub(1, std::memory_order_relaxed);
        // A full table may still hold this pair from another reader, so it is searched before
        // giving up.
        return FindReadPlan(tree, node, body);
    }

    const size_t bytes = offsetof(ReadPlan, steps) + sizeof(ReadPlanStep) * (stepCount > 0 ? stepCount : 1);
    ReadPlan* plan = static_cast<ReadPlan*>(KAVRI_MALLOC(kMemSerialization, bytes));
    plan->node = node;
    plan->body = body;
    plan->stepCount = uint32_t(stepCount);
    if (stepCount > 0)
        memcpy(plan->steps, steps, sizeof(ReadPlanStep) * stepCount);

    for (size_t probe = 0, slot = ReadPlanSlotIndex(node, body); probe < kReadPlanSlotCount;
         ++probe, slot = (slot + 1) & (kReadPlanSlotCount - 1))
    {
        const ReadPlan* existing = nullptr;
        if (table->slots[slot].compare_exchange_strong(existing, plan, std::memory_order_acq_rel,
                                                       std::memory_order_acquire))
            return plan;
        // The failed exchange has loaded the slot's plan into existing, so it is not null here.
        if (existing->node == node && existing->body == body)
        {
            // Another reader published the same pair first: its plan is the one every reader uses.
            KAVRI_FREE(kMemSerialization, plan);
            table->count.fetch_sub(1, std::memory_order_relaxed);
            return existing;
        }
    }
    KAVRI_FREE(kMemSerialization, plan);
    table->count.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
}

size_t GetReadPlanCount(const TypeTree& tree)
{
    const ReadPlanTable* table = tree.m_ReadPlans.table.load(std::memory_order_acquire);
    return table != nullptr ? table->count.load(std::memory_order_relaxed) : 0;
}

bool IsImmutableText(const char* text)
{
    if (text == nullptr)
        return true;
    if (CommonString::Contains(text))
        return true;
    // Built once, at the first call that gets this far; the ranges are not refreshed for libraries
    // loaded later.
    static const ImmutableRanges ranges;
    return ranges.Contains(text);
}

uint64_t GetSafeBinaryReadTablesGeneration() { return g_TablesGeneration.load(std::memory_order_acquire); }

void BumpSafeBinaryReadTablesGeneration() { g_TablesGeneration.fetch_add(1, std::memory_order_acq_rel); }
