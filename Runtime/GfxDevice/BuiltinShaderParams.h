#pragma once
// The current value of every built-in shader property, addressed by built-in index rather than
// by name. The index orders are those of the built-in property names (Shaders layer); the few
// indices the device writes itself are named here.
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum
{
    kBuiltinVectorCount = 180,
    kBuiltinMatrixCount = 16,
    kBuiltinTexEnvCount = 24
};

enum BuiltinVectorParam
{
    kShaderVecLightColor0 = 0,     // 0..7
    kShaderVecLightPosition0 = 8,  // 8..15
    kShaderVecSpotDirection0 = 16, // 16..23
    kShaderVecLightAtten0 = 24,    // 24..31
    kShaderVecProjectionParams = 36,
    kShaderVecLODFade = 58,
    kShaderVecLightmapST = 59
};

enum BuiltinMatrixParam
{
    kShaderMatView = 0,    // "kavri_MatrixV"
    kShaderMatProj = 1,    // "glstate_matrix_projection"
    kShaderMatViewProj = 2 // "kavri_MatrixVP"
};

// A built-in texture binding: texture, dimension, texel size, scale and offset.
struct BuiltinTexEnv
{
    TextureID texture = 0;
    int32_t dimension = kTexDimAny;
    float texelSize[2] = {1.0f, 1.0f};
    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
};

struct BuiltinShaderParamValues
{
    BuiltinShaderParamValues();

    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTexEnv texEnvs[kBuiltinTexEnvCount];

    const Vector4f& GetVector(int index) const { return vectors[index]; }
    void SetVector(int index, const Vector4f& v) { vectors[index] = v; }
    const Matrix4x4f& GetMatrix(int index) const { return matrices[index]; }
    void SetMatrix(int index, const Matrix4x4f& m) { matrices[index] = m; }
};
