#include "Runtime/GfxDevice/threaded/GfxCommands.h"

bool IsGfxCommandListed(uint32_t identifier)
{
    switch (identifier)
    {
#define KAVRI_GFX_OP(Name, Id, ...) case Id:
#define KAVRI_GFX_COMMAND(Name, Id) case Id:
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
        return true;
        default: return false;
    }
}
