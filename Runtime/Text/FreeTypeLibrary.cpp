/*
 * Runs one shared FreeType library on the engine's own allocator. GetFreeTypeLibrary starts it on
 * first use, and StopFreeType tears it down and clears the started flag, so a later request starts
 * it afresh. The init and done pair works on whichever instance it is given, and the start and
 * stop functions pass it the shared one.
 */
#include "Runtime/Text/FreeTypeLibrary.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
FreeTypeInstance s_FreeType;
bool s_FreeTypeStarted = false;

void* FreeTypeAllocate(FT_Memory, long size)
{
    return KAVRI_MALLOC_ALIGNED_NULL(kMemFont, static_cast<size_t>(size), 16);
}

void FreeTypeFree(FT_Memory, void* block) { KAVRI_FREE(kMemFont, block); }

void* FreeTypeReallocate(FT_Memory, long, long newSize, void* block)
{
    // FreeType's old size goes unused, and null tells it that memory ran out.
    return realloc_internal(block, static_cast<size_t>(newSize), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory,
                            __FILE__, __LINE__);
}
}

int InitFreeTypeWithEngineMemory(FreeTypeInstance& instance)
{
    instance = FreeTypeInstance();
    FT_Memory memory = static_cast<FT_Memory>(KAVRI_MALLOC_ALIGNED_NULL(kMemFont, sizeof(FT_MemoryRec_), 16));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    memory->user = nullptr;
    memory->alloc = &FreeTypeAllocate;
    memory->free = &FreeTypeFree;
    memory->realloc = &FreeTypeReallocate;
    const FT_Error error = FT_New_Library(memory, &instance.library);
    if (error != 0)
    {
        // No library took the record, so it is freed here; instance.memory is still null.
        KAVRI_FREE(kMemFont, memory);
        instance.library = nullptr;
        return error;
    }
    // FT_New_Library registers no modules, so without this call no font driver could open a face.
    FT_Add_Default_Modules(instance.library);
    instance.memory = memory;
    return 0;
}

void DoneFreeTypeWithEngineMemory(FreeTypeInstance& instance)
{
    if (instance.library == nullptr)
        return;
    FT_Done_Library(instance.library);
    // FT_Done_Library frees its blocks through this record's callbacks, so the record goes last.
    KAVRI_FREE(kMemFont, instance.memory);
    instance = FreeTypeInstance();
}

void StartFreeType()
{
    if (s_FreeTypeStarted)
        return;
    if (InitFreeTypeWithEngineMemory(s_FreeType) != 0)
        ErrorString("Could not initialize FreeType");
    s_FreeTypeStarted = true;
}

void StopFreeType()
{
    if (s_FreeTypeStarted)
        DoneFreeTypeWithEngineMemory(s_FreeType);
    s_FreeTypeStarted = false;
}

FT_Library GetFreeTypeLibrary()
{
    if (!s_FreeTypeStarted)
        StartFreeType();
    return s_FreeType.library;
}
