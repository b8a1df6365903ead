#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include <cstring>

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    // Everything zero, matrices included; the light positions point down +x by default.
    for (Matrix4x4f& m : matrices)
        std::memset(m.GetPtr(), 0, sizeof(float) * 16);
    for (int i = 0; i < 8; ++i)
        vectors[kShaderVecLightPosition0 + i].x = 1.0f;
}
