#pragma once
// GPU programs from the Direct3D 11 texts of shader passes: one API shader of the stage the text
// names ("vs", "ps", "gs", "hs", "ds"), the vertex stage with its stored input signature.
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"

class ShaderProgramD3D11 : public GpuProgram
{
public:
    ~ShaderProgramD3D11() override;
    int stage = 0;       // ShaderStage
    int shaderModel = 0; // 0 level 9.1, 2 level 9.3, 4, 5
    ID3D11DeviceChild* shader = nullptr;
    const std::vector<uint8_t>* inputSignature = nullptr; // vertex stage only

    // Decodes and creates the program of a text; unsupported (after the console line) when the
    // text names no stage or the API refuses its bytecode.
    void Create(const char* text);
};

// The process-wide store of vertex input signatures (D3D11InputLayouts.h) the programs use.
class D3D11ShaderSignatures;
D3D11ShaderSignatures& GetD3D11ShaderSignatures();
