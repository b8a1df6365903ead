#include "Runtime/GfxDeviceGLCommon/GLStateTables.h"
#include <GL/gl.h>
#include <GL/glext.h>
#include <cstddef>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// Indexed by the engine's values; slot 0 of the compare functions (kFuncDisabled) is never read.
const uint32_t kGLCompareFunctions[] = {0,          GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint32_t kGLStencilOperations[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                         GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const uint32_t kGLBlendFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_DST_COLOR,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_ONE_MINUS_SRC_ALPHA};
const uint32_t kGLBlendOperations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

template<size_t N> uint32_t LookUpGLName(const uint32_t (&table)[N], int first, int value, uint32_t otherwise)
{
    return value >= first && size_t(value) < N ? table[value] : otherwise;
}
} // namespace

uint32_t GLCompareFunction(int function, uint32_t otherwise)
{
    return LookUpGLName(kGLCompareFunctions, kFuncNever, function, otherwise);
}

uint32_t GLStencilOperation(int operation, uint32_t otherwise)
{
    return LookUpGLName(kGLStencilOperations, kStencilOpKeep, operation, otherwise);
}

uint32_t GLBlendFactor(int factor, uint32_t otherwise)
{
    return LookUpGLName(kGLBlendFactors, kBlendZero, factor, otherwise);
}

uint32_t GLBlendOperation(int operation, uint32_t otherwise)
{
    return LookUpGLName(kGLBlendOperations, kBlendOpAdd, operation, otherwise);
}

GLStencilFaces GLStencilFacesOf(const GfxStencilState& state, uint32_t otherwiseFunction, uint32_t otherwiseOperation)
{
    GLStencilFaces faces;
    faces.front.func = GLCompareFunction(state.stencilFuncFront, otherwiseFunction);
    faces.front.fail = GLStencilOperation(state.stencilFailOpFront, otherwiseOperation);
    faces.front.depthFail = GLStencilOperation(state.stencilZFailOpFront, otherwiseOperation);
    faces.front.pass = GLStencilOperation(state.stencilPassOpFront, otherwiseOperation);
    faces.back.func = GLCompareFunction(state.stencilFuncBack, otherwiseFunction);
    faces.back.fail = GLStencilOperation(state.stencilFailOpBack, otherwiseOperation);
    faces.back.depthFail = GLStencilOperation(state.stencilZFailOpBack, otherwiseOperation);
    faces.back.pass = GLStencilOperation(state.stencilPassOpBack, otherwiseOperation);
    return faces;
}
