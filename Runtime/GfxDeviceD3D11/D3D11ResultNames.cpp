/*
 * Maps a result code to its symbolic name through a fixed table and prints failures with both the
 * number and the name. A code missing from the table still shows its hex value in the message.
 */
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
struct ResultName
{
    // Compared as a whole unsigned 32-bit value, so a signed HRESULT has to be converted to
    // uint32_t with its bits kept.
    uint32_t code;
    const char* name;
};
const ResultName kResultNames[] = {
    {0x00000000u, "S_OK"},
    {0x00000001u, "S_FALSE"},
    {0x80004001u, "E_NOTIMPL"},
    {0x80004002u, "E_NOINTERFACE"},
    {0x80004005u, "E_FAIL"},
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {0x887A0001u, "DXGI_ERROR_INVALID_CALL"},
    {0x887A0002u, "DXGI_ERROR_NOT_FOUND"},
    {0x887A0003u, "DXGI_ERROR_MORE_DATA"},
    {0x887A0004u, "DXGI_ERROR_UNSUPPORTED"},
    {0x887A0005u, "DXGI_ERROR_DEVICE_REMOVED"},
    {0x887A0006u, "DXGI_ERROR_DEVICE_HUNG"},
    {0x887A0007u, "DXGI_ERROR_DEVICE_RESET"},
    {0x887A000Au, "DXGI_ERROR_WAS_STILL_DRAWING"},
    {0x887A0020u, "DXGI_ERROR_DRIVER_INTERNAL_ERROR"},
    {0x887A0022u, "DXGI_ERROR_NOT_CURRENTLY_AVAILABLE"},
    {0x887C0001u, "D3D11_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS"},
    {0x887C0002u, "D3D11_ERROR_FILE_NOT_FOUND"},
    {0x887C0003u, "D3D11_ERROR_TOO_MANY_UNIQUE_VIEW_OBJECTS"},
};
}

const char* GetD3D11ResultName(uint32_t result)
{
    // A linear search is enough for a table this short. The returned strings are literals, so
    // callers need not free or copy them.
    for (const ResultName& entry : kResultNames)
        if (entry.code == result)
            return entry.name;
    return "unknown result";
}

void PrintD3D11Failure(const char* what, uint32_t result)
{
    printf_console("d3d11: failed to %s (0x%08x) [%s]\n", what, unsigned(result), GetD3D11ResultName(result));
}
