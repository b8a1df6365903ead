/*
 * Builds the matrix that takes screen pixels to clip texture coordinates and stores it among the
 * device's built-in matrices.
 */
#include "Runtime/IMGUI/GUIClipTextureMatrix.h"

#include <limits>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
const int kGUIClipTextureMatrixIndex = 12; // "_GUIClipTextureMatrix" among the built-in matrices
} // namespace

Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect)
{
    const float infinity = std::numeric_limits<float>::infinity();
    Matrix4x4f m;
    m.Get(0, 0) = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    m.Get(1, 1) = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    m.Get(2, 2) = 0.0f;
    // Puts the rectangle's near edge at 0.0625. For x 100 and width 200 the scale is 0.004375 and
    // the offset -0.375, so 100 maps to 0.0625 and 300 to 0.9375.
    m.Get(0, 3) = 0.0625f - rect.x * m.Get(0, 0);
    m.Get(1, 3) = 0.0625f - rect.y * m.Get(1, 1);
    m.Get(2, 3) = 1.0f;
    return m;
}

void WriteGUIClipTextureMatrix(const Rectf& rect)
{
    if (IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetMatrix(kGUIClipTextureMatrixIndex, MakeGUIClipTextureMatrix(rect));
}
