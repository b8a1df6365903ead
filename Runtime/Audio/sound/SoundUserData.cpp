/*
 * Tags user data pointers with a hash of the type name so that a callback can check what it was
 * handed, and counts the references to a shared block.
 */
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

uint32_t SoundUserDataGeneric::TagOf(const char* typeName) { return ComputeCRC32(typeName); }

void* SoundUserDataGeneric::Get(void* userData, const char* expectedTypeName)
{
    const SoundUserDataGeneric* data = static_cast<const SoundUserDataGeneric*>(userData);
    if (data == nullptr || data->m_TypeTag != TagOf(expectedTypeName))
        return nullptr;
    return data->m_Object;
}

SharedReference* SharedReference::Create(void* object, MemLabelId label)
{
    SharedReference* block = KAVRI_NEW(SharedReference, label);
    block->count.store(1);
    block->label = label;
    block->object = object;
    return block;
}

void SharedReference::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference has just
    // gone.
    if (count.fetch_sub(1) == 1)
    {
        // Copied out first, because the label lives in the block being freed.
        const MemLabelId blockLabel = label;
        KAVRI_DELETE(this, blockLabel);
    }
}
