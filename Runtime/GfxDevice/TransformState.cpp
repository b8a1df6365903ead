/*
 * Keeps the world-view product up to date through dirty bits, so it is multiplied out only after a
 * change; the view matrix itself lives in the built-in shader values.
 */
#include "Runtime/GfxDevice/TransformState.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

void TransformState::Invalidate(BuiltinShaderParamValues& values)
{
    worldViewMatrix.SetIdentity();
    worldMatrix.SetIdentity();
    values.SetMatrix(kShaderMatView, Matrix4x4f());
    // The original projection matrix keeps its value and is just marked dirty.
    dirtyFlags = kWorldDirty | kViewDirty | kProjectionDirty;
}

void TransformState::SetWorldMatrix(const Matrix4x4f& matrix)
{
    worldMatrix = matrix;
    dirtyFlags |= kWorldDirty;
}

void TransformState::SetViewMatrix(const Matrix4x4f& matrix, BuiltinShaderParamValues& values)
{
    values.SetMatrix(kShaderMatView, matrix);
    worldMatrix.SetIdentity();
    dirtyFlags |= kWorldDirty | kViewDirty;
}

void TransformState::UpdateWorldViewMatrix(const BuiltinShaderParamValues& values)
{
    if (!(dirtyFlags & (kWorldDirty | kViewDirty)))
        return;
    MultiplyMatrices4x4(values.GetMatrix(kShaderMatView), worldMatrix, worldViewMatrix);
    // The projection bit stays set, since this product does not depend on it.
    dirtyFlags &= ~uint32_t(kWorldDirty | kViewDirty);
}
