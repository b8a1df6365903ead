/*
 * Keeps two process-wide caches of generated shaders: vertex shaders in a map under a 64-bit key,
 * and combiner pixel shaders found by a linear search in one of eight lists. A miss builds
 * assembly text, assembles it, creates the device shader and stores the entry. The caches own the
 * references, and callers borrow the pointers without releasing them. No key names the device, so
 * both release functions have to run before a different device uses the caches.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9FixedFunctionShaders.h"
#include <algorithm>
#include <map>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/D3D9FixedFunctionVertexProgram.h"
#include "Runtime/GfxDeviceD3D9/D3D9TextureCombinerProgram.h"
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

// Stage count and vertex colours are not stored, because the list that holds the entry already
// implies them.
struct CombinerShaderEntry
{
    uint32_t colorWords[4];
    uint32_t alphaWords[4];
    bool addSpecular;
    IDirect3DPixelShader9* shader;
};

// Index: (stage count - 1) * 2 + vertex colours.
std::vector<CombinerShaderEntry>* CombinerShaderLists()
{
    // Four stage counts with two variants each: three stages with vertex colours give (3 - 1) * 2
    // + 1 = 5, and the highest index is 7.
    static std::vector<CombinerShaderEntry> s_Lists[8];
    return s_Lists;
}
}

// The returned reference stays valid while other keys are added, because map nodes do not move; it
// ends with ReleaseFixedFunctionVertexShaders.
const D3D9FixedFunctionVertexShader& GetFixedFunctionVertexShader(IDirect3DDevice9& device, uint32_t word0,
                                                                  uint32_t word1)
{
    // word1 = 1 and word0 = 2 give 0x0000000100000002. The cast comes before the shift, since
    // shifting a 32-bit value by 32 is undefined.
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
        // The device keeps its own copy of the code, so the buffer can go whether or not creation
        // worked.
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
    // The entries have to go together with their references, or a later lookup would find a
    // released shader.
    VertexShaderCache().clear();
}

IDirect3DPixelShader9* GetTextureCombinerPixelShader(IDirect3DDevice9& device, int stageCount,
                                                     const uint32_t* colorWords, const uint32_t* alphaWords,
                                                     bool hasVertexColor, bool addSpecular)
{
    const uint32_t defaultWords[1] = {kD3D9DefaultCombinerWord};
    // Both arrays are replaced, so with a count of 0 the caller's pointers are not read.
    if (stageCount <= 0)
    {
        stageCount = 1;
        colorWords = alphaWords = defaultWords;
    }
    // The word arrays and the list index are sized for four stages; further ones are left out of
    // both the key and the program.
    if (stageCount > 4)
        stageCount = 4;
    CombinerShaderEntry entry = {};
    for (int stage = 0; stage < stageCount; ++stage)
    {
        entry.colorWords[stage] = colorWords[stage];
        entry.alphaWords[stage] = alphaWords[stage];
    }
    entry.addSpecular = addSpecular;
    std::vector<CombinerShaderEntry>& list = CombinerShaderLists()[(stageCount - 1) * 2 + (hasVertexColor ? 1 : 0)];
    // Only the first stageCount words are compared, which is enough because the entries of one
    // list share that count.
    for (const CombinerShaderEntry& cached : list)
        if (cached.addSpecular == addSpecular &&
            std::equal(cached.colorWords, cached.colorWords + stageCount, entry.colorWords) &&
            std::equal(cached.alphaWords, cached.alphaWords + stageCount, entry.alphaWords))
            return cached.shader;
    const std::string text =
        BuildTextureCombinerProgram(stageCount, colorWords, alphaWords, hasVertexColor, addSpecular);
    if (ID3DXBuffer* code = AssembleD3D9Shader(text.c_str(), "fixed function combiners"))
    {
        const HRESULT hr = device.CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &entry.shader);
        if (FAILED(hr))
        {
            const std::string message = "D3D9 Combiners: failed to create pixel shader representation: " + text + " [" +
                                        GetD3D9ErrorString(uint32_t(hr)) + "]";
            DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, 1);
            entry.shader = nullptr;
        }
        code->Release();
    }
    list.push_back(entry);
    return entry.shader;
}

// Counts entries, so word sets whose shader could not be made are included.
size_t GetTextureCombinerPixelShaderCount()
{
    size_t count = 0;
    for (int i = 0; i < 8; ++i)
        count += CombinerShaderLists()[i].size();
    return count;
}

void ReleaseTextureCombinerPixelShaders()
{
    for (int i = 0; i < 8; ++i)
    {
        for (CombinerShaderEntry& entry : CombinerShaderLists()[i])
            if (entry.shader != nullptr)
                entry.shader->Release();
        CombinerShaderLists()[i].clear();
    }
}
