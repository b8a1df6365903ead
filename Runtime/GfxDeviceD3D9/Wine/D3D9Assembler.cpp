/*
 * Turns shader assembly text into a D3DX buffer of shader code, through one function fetched at
 * run time from a library. The fetch is tried once per process, and its outcome, good or bad,
 * stays in function statics. A failed assembly ends in one log message that joins the pass name,
 * the assembler's errors and the source text. A returned buffer carries a reference that the
 * caller has to release.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Assembler.h"
#include <cstring>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

namespace
{
typedef HRESULT(WINAPI* D3DXAssembleShaderFunction)(const char* source, UINT length, const D3DXMACRO* defines,
                                                    ID3DXInclude* include, DWORD flags, ID3DXBuffer** shader,
                                                    ID3DXBuffer** errors);

D3DXAssembleShaderFunction LoadAssembler()
{
    static D3DXAssembleShaderFunction s_Assemble = nullptr;
    static bool s_Tried = false;
    if (!s_Tried)
    {
        // Set before the load, so a missing library is looked for and reported once; later calls
        // return the cached null.
        s_Tried = true;
        if (HMODULE library = LoadLibraryA("d3dx9_43.dll"))
            s_Assemble = reinterpret_cast<D3DXAssembleShaderFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "D3DXAssembleShader")));
        if (s_Assemble == nullptr)
            printf_console("d3d: the D3DX9 shader assembler (d3dx9_43.dll) is not available; no shader can be "
                           "assembled\n");
    }
    return s_Assemble;
}
}

ID3DXBuffer* AssembleD3D9Shader(const char* text, const char* passName)
{
    D3DXAssembleShaderFunction assemble = LoadAssembler();
    if (assemble == nullptr || text == nullptr)
        return nullptr;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = assemble(text, UINT(strlen(text)), nullptr, nullptr, D3DXSHADER_SKIPVALIDATION, &code, &errors);
    if (SUCCEEDED(hr) && code != nullptr)
    {
        // A successful assembly can still hand back messages, and their buffer holds a reference
        // of its own.
        if (errors != nullptr)
            errors->Release();
        return code;
    }
    std::string errorText;
    if (errors != nullptr)
    {
        errorText.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        errors->Release();
    }
    if (code != nullptr)
        code->Release();
    std::string message = "Shader error, D3D9 shader assembly failed";
    if (passName != nullptr && passName[0] != '\0')
        message += std::string(" in pass '") + passName + "'";
    // The buffer's size can count a terminating zero, so the text is cut at the first one; without
    // a zero, find gives npos and substr keeps it all.
    message += " with: " + errorText.substr(0, errorText.find('\0')) + "\nShader Assembly: " + text;
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, 1);
    return nullptr;
}
