/*
 * Turns shader assembly text into a Direct3D 9 vertex or pixel shader. CreateD3D9GpuProgram
 * accepts a source by its leading version token and passes it to the D3D9GpuProgram constructor,
 * which assembles it, creates the shader on the current device and sets m_Status to 0 only once
 * all of that has worked. The destructor releases the shader that was made.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9GpuPrograms.h"
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Assembler.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"

namespace
{
bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }
}

D3D9GpuProgram::D3D9GpuProgram(const char* text, const char* passName)
{
    m_Vertex = StartsWith(text, "vs_");
    const bool model3 = StartsWith(text, "vs_3_0") || StartsWith(text, "ps_3_0");
    m_Level = model3 ? 2 : 0;
    IDirect3DDevice9* dev = GetD3D9Runtime().device;
    // Each early return leaves both shader pointers null and m_Status untouched; a model 3 text
    // needs shaderCaps of at least 30.
    if (dev == nullptr || (model3 && GetGraphicsCaps().shaderCaps < 30))
        return;
    ID3DXBuffer* code = AssembleD3D9Shader(text, passName != nullptr ? passName : "");
    if (code == nullptr)
        return;
    const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
    const HRESULT hr =
        m_Vertex ? dev->CreateVertexShader(words, &m_VertexShader) : dev->CreatePixelShader(words, &m_PixelShader);
    // The buffer is needed only during creation, so it is released before the result is examined,
    // on success and failure alike.
    code->Release();
    if (FAILED(hr))
    {
        printf_console("D3D shader create error for shader %s [%s]\n", text, GetD3D9ErrorString(uint32_t(hr)));
        m_VertexShader = nullptr;
        m_PixelShader = nullptr;
        return;
    }
    m_Status = 0;
}

D3D9GpuProgram::~D3D9GpuProgram()
{
    if (m_VertexShader != nullptr)
        m_VertexShader->Release();
    if (m_PixelShader != nullptr)
        m_PixelShader->Release();
}

GpuProgram* CreateD3D9GpuProgram(const char* source, GpuProgramCreation& output)
{
    static const char* const kPrefixes[] = {"vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0"};
    // Only the very start of the text is compared, so a source with a leading space gives null.
    for (const char* prefix : kPrefixes)
        if (StartsWith(source, prefix))
            return KAVRI_NEW(D3D9GpuProgram, kMemShader)(source, output.debugName);
    return nullptr;
}
