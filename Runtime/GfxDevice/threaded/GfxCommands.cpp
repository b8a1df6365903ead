#include "Runtime/GfxDevice/threaded/GfxCommands.h"

namespace
{
// Identifiers in the range that were never assigned.
bool IsGfxCommandGap(uint32_t identifier)
{
    switch (identifier)
    {
        case 10002:
        case 10008:
        case 10103:
        case 10156:
        case 10157: return true;
        default: return (identifier >= 10120 && identifier <= 10125) || (identifier >= 10128 && identifier <= 10136);
    }
}
} // namespace

bool IsGfxCommandListed(uint32_t identifier)
{
    return identifier >= kGfxCommandFirst && identifier <= kGfxCommandLast && !IsGfxCommandGap(identifier);
}
