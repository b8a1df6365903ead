/*
 * Creates one API shader from a program text: the first letter picks the stage, the text is
 * decoded to bytecode for the device's feature level, and the matching create call runs. Vertex
 * programs also look up their signature in the process-wide store, which GetInputLayoutD3D11 later
 * needs. Only a run that gets through all steps sets the status to 0.
 */
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Programs.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D11/D3D11Bytecode.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11InputLayouts.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"

namespace
{
struct StagePrefix
{
    char letter;
    int stage;
    const char* namePrefix;
};
const StagePrefix kStagePrefixes[] = {{'v', kShaderStageVertex, "VS"},
                                      {'p', kShaderStageFragment, "PS"},
                                      {'g', kShaderStageGeometry, "GS"},
                                      {'h', kShaderStageHull, "HS"},
                                      {'d', kShaderStageDomain, "DS"}};
}

D3D11ShaderSignatures& GetD3D11ShaderSignatures()
{
    // Built on first use and shared, so programs with equal signatures hold the same pointer and
    // can share input layouts.
    static D3D11ShaderSignatures s_Signatures;
    return s_Signatures;
}

ShaderProgramD3D11::~ShaderProgramD3D11()
{
    // Only the shader reference is given back; the signature belongs to the shared store.
    if (shader != nullptr)
        shader->Release();
}

void ShaderProgramD3D11::Create(const char* text)
{
    ID3D11Device* device = GetD3D11Device();
    const StagePrefix* prefix = nullptr;
    // Only the first letter is compared, so "vs" and any other text starting with 'v' select the
    // vertex stage. A null text matches nothing.
    for (const StagePrefix& candidate : kStagePrefixes)
        if (text != nullptr && text[0] == candidate.letter)
            prefix = &candidate;
    if (device == nullptr || prefix == nullptr)
    {
        printf_console("D3D shader create error for shader %s\n", text != nullptr ? text : "");
        return;
    }
    stage = prefix->stage;
    std::vector<uint8_t> bytes;
    // Decoding depends on the device's feature level, so the runtime must be initialized first.
    shaderModel = DecodeProgramBytecode(text, GetD3D11Runtime().featureLevelIndex, bytes);
    HRESULT hr = E_INVALIDARG;
    switch (stage)
    {
        case kShaderStageVertex:
        {
            // May be null when the bytecode holds no input signature; GetInputLayoutD3D11 then
            // returns null for this program.
            inputSignature = GetD3D11ShaderSignatures().Get(bytes.data(), bytes.size());
            // The create call needs a pointer of the exact interface type, while the member holds
            // the common base, hence the local in each case.
            ID3D11VertexShader* vertex = nullptr;
            hr = device->CreateVertexShader(bytes.data(), bytes.size(), nullptr, &vertex);
            shader = vertex;
            break;
        }
        case kShaderStageFragment:
        {
            ID3D11PixelShader* pixel = nullptr;
            hr = device->CreatePixelShader(bytes.data(), bytes.size(), nullptr, &pixel);
            shader = pixel;
            break;
        }
        case kShaderStageGeometry:
        {
            ID3D11GeometryShader* geometry = nullptr;
            hr = device->CreateGeometryShader(bytes.data(), bytes.size(), nullptr, &geometry);
            shader = geometry;
            break;
        }
        case kShaderStageHull:
        {
            ID3D11HullShader* hull = nullptr;
            hr = device->CreateHullShader(bytes.data(), bytes.size(), nullptr, &hull);
            shader = hull;
            break;
        }
        // The stage comes from the prefix table, so only the domain stage is left here.
        default:
        {
            ID3D11DomainShader* domain = nullptr;
            hr = device->CreateDomainShader(bytes.data(), bytes.size(), nullptr, &domain);
            shader = domain;
            break;
        }
    }
    // Empty bytecode counts as a failure whatever the API returned.
    if (FAILED(hr) || bytes.empty())
    {
        if (stage == kShaderStageVertex || stage == kShaderStageFragment)
            printf_console("D3D shader create error for shader [0x%08x] %s\n", unsigned(hr), text);
        else
            printf_console("D3D shader create error for shader %s\n", text);
        // The shader can be set here if the call succeeded on empty bytecode; clearing the pointer
        // keeps the destructor from releasing it again.
        if (shader != nullptr)
            shader->Release();
        shader = nullptr;
        return;
    }
    char name[32];
    // The number is the length of the text, so a vertex program of 1200 characters is named
    // "VS-1200".
    snprintf(name, sizeof(name), "%s-%d", prefix->namePrefix, int(strlen(text)));
    SetDebugNameD3D11(shader, name);
    m_Status = 0;
}
