#pragma once
// The transform state several back-ends embed: world matrix, the projection as the caller gave
// it, and the world-view matrix recomputed only when the world or view changed.
#include <cstdint>
#include "Runtime/Foundation/Math/Matrix4x4.h"

struct BuiltinShaderParamValues;

struct TransformState
{
    enum DirtyFlags : uint32_t
    {
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjectionDirty = 4
    };

    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrixOriginal;
    Matrix4x4f worldViewMatrix;
    uint32_t dirtyFlags = kWorldDirty | kViewDirty | kProjectionDirty;

    void Invalidate(BuiltinShaderParamValues& values);
    void SetWorldMatrix(const Matrix4x4f& matrix);
    // The view matrix goes into the built-in "kavri_MatrixV"; the world resets to identity.
    void SetViewMatrix(const Matrix4x4f& matrix, BuiltinShaderParamValues& values);
    // Recomputes world-view (view x world) when the world or the view changed.
    void UpdateWorldViewMatrix(const BuiltinShaderParamValues& values);
};
