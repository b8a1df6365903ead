/*
 * Turns a Direct3D 9 result code into readable text by a linear search through a fixed table.
 * Codes in the table return string literals, which stay valid for the whole run; other codes are
 * formatted into a buffer owned by the calling thread.
 */
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include <cstdio>

namespace
{
// One table row: the full 32-bit result, matched exactly, and its text.
struct D3D9ResultName
{
    uint32_t code;
    const char* text;
};

// Searched in this order.
const D3D9ResultName kD3D9ResultNames[] = {
    {0x0876086Fu, "no mipmap autogen"},
    {0x88760818u, "wrong texture format"},
    {0x88760819u, "unsupported color op"},
    {0x8876081Au, "unsupported color arg"},
    {0x8876081Bu, "unsupported alpha op"},
    {0x8876081Cu, "unsupported alpha arg"},
    {0x8876081Du, "too many texture operations"},
    {0x8876081Eu, "conflicting texture filters"},
    {0x8876081Fu, "unsupported factor value"},
    {0x88760821u, "conflicting render states"},
    {0x88760822u, "unsupported texture filter"},
    {0x88760826u, "conflicting texture palettes"},
    {0x88760827u, "internal driver error"},
    {0x88760866u, "requested item not found"},
    {0x88760867u, "more data than fits into buffer"},
    {0x88760868u, "device lost"},
    {0x88760869u, "device not reset"},
    {0x8876086Au, "queried technique not available"},
    {0x8876017Cu, "out of VRAM"},
    {0x8876086Bu, "invalid device"},
    {0x8876086Cu, "invalid call"},
    {0x8876086Du, "driver invalid call"},
    {0x8876021Cu, "was still drawing"},
    {0x00000000u, "S_OK"},
    {0x80004005u, "E_FAIL"},
    {0x80070057u, "E_INVALIDARG"},
    {0x8007000Eu, "out of memory"},
};

// Per thread, so that two threads naming unknown codes at once do not write over each other.
thread_local char t_UnknownResultText[48];
}

const char* GetD3D9ErrorString(uint32_t result)
{
    for (const D3D9ResultName& entry : kD3D9ResultNames)
        if (entry.code == result)
            return entry.text;
    // The longest text is 22 characters plus 8 hex digits and the terminator, 31 bytes, so it fits
    // the 48. Code 0x1234 gives "unknown error, code 0x1234". A second unknown code on this thread
    // overwrites the first text, so a caller that needs both must copy.
    snprintf(t_UnknownResultText, sizeof(t_UnknownResultText), "unknown error, code 0x%X", result);
    return t_UnknownResultText;
}
