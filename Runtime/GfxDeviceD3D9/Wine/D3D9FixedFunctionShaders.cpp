#include "Runtime/GfxDeviceD3D9/Wine/D3D9FixedFunctionShaders.h"
#include <map>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/D3D9FixedFunctionVertexProgram.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Assembler.h"

namespace
{
// Ordered by word 1, then word 0.
std::map<uint64_t, D3D9FixedFunctionVertexShader>& VertexShaderCache()
{
    static std::map<uint64_t, D3D9FixedFunctionVertexShader> s_Cache;
    return s_Cache;
}
}

const D3D9FixedFunctionVertexShader& GetFixedFunctionVertexShader(IDirect3DDevice9& device, uint32_t word0,
                                                                  uint32_t word1)
{
    const uint64_t key = (uint64_t(word1) << 32) | word0;
    auto& cache = VertexShaderCache();
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    D3D9FixedFunctionVertexProgram program = BuildFixedFunctionVertexProgram(word0, word1);
    D3D9FixedFunctionVertexShader entry;
    entry.usedConstants = program.usedConstants;
    entry.text = std::move(program.text);
    if (ID3DXBuffer* code = AssembleD3D9Shader(entry.text.c_str(), "fixed function"))
    {
        const HRESULT hr =
            device.CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &entry.shader);
        if (FAILED(hr))
        {
            printf_console("D3D shader create error for shader %s [%s]\n", entry.text.c_str(),
                           GetD3D9ErrorString(uint32_t(hr)));
            entry.shader = nullptr;
        }
        code->Release();
    }
    return cache.emplace(key, std::move(entry)).first->second;
}

size_t GetFixedFunctionVertexShaderCount() { return VertexShaderCache().size(); }

void ReleaseFixedFunctionVertexShaders()
{
    for (auto& [key, entry] : VertexShaderCache())
        if (entry.shader != nullptr)
            entry.shader->Release();
    VertexShaderCache().clear();
}
