#pragma once
// What CreateTextureCombiners hands out on Direct3D 9: the pass's pixel shader (shared through
// the combiner cache), its stage records (the pass's own array, which outlives this object) and
// an id from a process-wide counter, so that binding the same object again sets no shader.
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

constexpr int kD3D9MaxCombinerStages = 4;

struct TextureCombinersD3D9
{
    IDirect3DPixelShader9* shader = nullptr; // owned by the combiner cache
    const void* stages = nullptr;            // RuntimeTextureStage[stageCount]
    int stageCount = 0;
    int id = 0;
    bool usesLightmapMatrix[kD3D9MaxCombinerStages] = {};
};
