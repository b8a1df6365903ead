#pragma once
// Direct3D 9 GPU programs: a shader pass's "vs_2_0"/"vs_3_0" or "ps_2_0"/"ps_3_0" assembly text,
// assembled by the D3DX9 assembler into an API vertex or pixel shader.
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

struct GpuProgramCreation;

class D3D9GpuProgram : public GpuProgram
{
public:
    // The pass name is for messages. A text that does not assemble or create, or a shader model
    // 3 text on an adapter below it, makes an unusable program.
    D3D9GpuProgram(const char* text, const char* passName);
    ~D3D9GpuProgram() override;

    bool IsVertex() const { return m_Vertex; }
    IDirect3DVertexShader9* GetVertexShader() const { return m_VertexShader; }
    IDirect3DPixelShader9* GetPixelShader() const { return m_PixelShader; }
    // 2 for shader model 3 texts, else 0.
    int GetLevel() const { return m_Level; }

private:
    bool m_Vertex = false;
    int m_Level = 0;
    IDirect3DVertexShader9* m_VertexShader = nullptr;
    IDirect3DPixelShader9* m_PixelShader = nullptr;
};

// The reader the device hands the shader layer: a program for a Direct3D 9 text, null for others.
GpuProgram* CreateD3D9GpuProgram(const char* source, GpuProgramCreation& output);
