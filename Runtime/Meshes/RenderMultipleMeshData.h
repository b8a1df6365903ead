#pragma once
// A run of render-queue entries that the render loop hands to one renderer class at once
// (BaseRenderer::RenderMultiple): each entry's world matrix, renderer, sub-set index and the
// TransformType bits of the matrix, and whether the run may be merged into dynamic batches.
#include <cstdint>
#include "Runtime/Foundation/Math/Matrix4x4.h"

class BaseRenderer;

struct RenderMultipleMeshItem
{
    Matrix4x4f matrix;
    BaseRenderer* renderer = nullptr;
    int subsetIndex = 0;
    int transformType = 0;
};

struct RenderMultipleMeshData
{
    const RenderMultipleMeshItem* items = nullptr;
    int count = 0;
    bool allowDynamicBatching = true;
};
