#pragma once
// The cache of generated fixed-function vertex shaders: one per key for the device's life.
#include <cstdint>
#include <string>
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

struct D3D9FixedFunctionVertexShader
{
    IDirect3DVertexShader9* shader = nullptr; // null when assembly or creation failed
    uint32_t usedConstants = 0;
    std::string text;
};

// The shader of the key, built on first use (a failure is kept too: the key then draws with no
// vertex shader).
const D3D9FixedFunctionVertexShader& GetFixedFunctionVertexShader(IDirect3DDevice9& device, uint32_t word0,
                                                                  uint32_t word1);
// How many keys the cache holds.
size_t GetFixedFunctionVertexShaderCount();
// Releases every cached shader (device destruction).
void ReleaseFixedFunctionVertexShaders();

// The pixel shader of up to four combiner stages (count 0: the default stage), shared by every
// pass with the same words: eight lists by stage count and vertex colours. Null when assembly or
// creation failed (kept, so the words are not tried again).
IDirect3DPixelShader9* GetTextureCombinerPixelShader(IDirect3DDevice9& device, int stageCount,
                                                     const uint32_t* colorWords, const uint32_t* alphaWords,
                                                     bool hasVertexColor, bool addSpecular);
size_t GetTextureCombinerPixelShaderCount();
void ReleaseTextureCombinerPixelShaders();
