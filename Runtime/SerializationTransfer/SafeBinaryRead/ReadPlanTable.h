#pragma once
// The table of read plans a type tree has published (ReadPlan.h), and the slot the tree keeps it
// in. The table is created by the first plan published against the tree and lives until the slot
// is cleared: when the tree is reset, assigned or destroyed. A copied slot starts empty, because
// plans name the nodes of the tree they were made for.
//
// The table is open addressing over kReadPlanSlotCount slots; each slot is null or holds a plan
// that never changes once published, so readers find plans without locks.
#include <atomic>
#include <cstddef>

struct ReadPlan;

// Twice as many slots as a tree may hold plans, so that probes stay short.
const size_t kReadPlanSlotCount = 512;

struct ReadPlanTable
{
    std::atomic<const ReadPlan*> slots[kReadPlanSlotCount] = {};
    std::atomic<size_t> count{0};
};

class ReadPlanSlot
{
public:
    ReadPlanSlot() = default;
    ReadPlanSlot(const ReadPlanSlot&) {}
    ReadPlanSlot& operator=(const ReadPlanSlot&)
    {
        Clear();
        return *this;
    }
    ~ReadPlanSlot() { Clear(); }

    // Frees the table and every plan in it.
    void Clear();

    std::atomic<ReadPlanTable*> table{nullptr};
};
