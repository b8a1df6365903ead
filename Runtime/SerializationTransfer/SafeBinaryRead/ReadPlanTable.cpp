/*
 * Frees a tree's read plans together with the table that holds them.
 */
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlanTable.h"

#include "Runtime/Foundation/Memory/MemoryMacros.h"

void ReadPlanSlot::Clear()
{
    // Taking the pointer out first makes a second Clear find null and return.
    ReadPlanTable* cleared = table.exchange(nullptr, std::memory_order_acq_rel);
    if (cleared == nullptr)
        return;
    for (std::atomic<const ReadPlan*>& slot : cleared->slots)
        if (const ReadPlan* plan = slot.load(std::memory_order_relaxed))
            KAVRI_FREE(kMemSerialization, const_cast<ReadPlan*>(plan));
    KAVRI_DELETE(cleared, kMemSerialization);
}
