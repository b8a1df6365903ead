#include "Runtime/UI/CanvasBatchData.h"

void CanvasBatchData::AddElement(CanvasRendererSlot& slot)
{
    // A slot belongs to one batch data: another canvas that held it lets it go first, so no slot
    // list keeps a pointer to a slot that moved on (and may be destroyed with its renderer).
    if (slot.batchData != nullptr && slot.batchData != this)
        slot.batchData->RemoveSlot(slot);
    slot.batchData = this;
    slot.elementIndex = AddUnownedElement();
    slot.slotIndex = int(slots.size());
    slots.push_back(&slot);
}

int CanvasBatchData::AddUnownedElement()
{
    elements.emplace_back();
    batchesDirty = elementListDirty = true;
    return int(elements.size()) - 1;
}

void CanvasBatchData::RemoveSlot(CanvasRendererSlot& slot)
{
    if (slot.batchData == this && slot.slotIndex >= 0 && size_t(slot.slotIndex) < slots.size())
        slots[slot.slotIndex] = nullptr;
    if (slot.batchData == this)
        slot.Reset();
    batchesDirty = elementListDirty = true;
}

void CanvasBatchData::Clear()
{
    for (CanvasRendererSlot* slot : slots)
        if (slot != nullptr && slot->batchData == this)
            slot->Reset();
    slots.clear();
    elements.clear();
}

void CanvasBatchData::Free()
{
    Clear();
    slots.shrink_to_fit();
    elements.shrink_to_fit();
}
