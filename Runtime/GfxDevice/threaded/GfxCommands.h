#pragma once
// The identifiers of the graphics commands that the device client writes and the device worker
// reads, one per entry of the list of device operations (GfxDeviceOperations.inc): the
// operation's name, kGfxCmd_<Name>. Each identifier is followed on the stream by its payload, a
// fixed sequence of items (GfxCommandStream.h); the numbers between 10001 and 10165 missing from
// the list were never assigned and must not occur on a stream.
#include <array>
#include <cstdint>

enum GfxCommand : uint32_t
{
    // No command: what the reader returns when a bounded stream (a played display list, a
    // read-only buffer) ends before the next listed identifier. Never written.
    kGfxCmdStreamEnded = 0,
#define KAVRI_GFX_OP(Name, Id, ...) kGfxCmd_##Name = Id,
#define KAVRI_GFX_COMMAND(Name, Id) kGfxCmd_##Name = Id,
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
};

enum
{
    kGfxCommandFirst = 10001,
    kGfxCommandLast = 10165,
    kGfxCommandCount = 0
#define KAVRI_GFX_OP(Name, Id, ...) +1
#define KAVRI_GFX_COMMAND(Name, Id) +1
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
};
static_assert(kGfxCommandCount == 145, "the assigned identifiers between the first and the last");

// One flag per identifier from kGfxCommandFirst to kGfxCommandLast: set for the assigned ones.
extern const std::array<bool, kGfxCommandLast - kGfxCommandFirst + 1> kGfxCommandListed;

// True for the assigned identifiers; false for the gaps and for anything outside the range.
// Asked of every command the worker reads, so a look-up in the table above.
inline bool IsGfxCommandListed(uint32_t identifier)
{
    const uint32_t index = identifier - uint32_t(kGfxCommandFirst);
    return index <= uint32_t(kGfxCommandLast - kGfxCommandFirst) && kGfxCommandListed[index];
}
