#pragma once
// Where GPU program parameters find property values: a material's property sheet, then the
// global shader properties and the device's built-in values. Property sheets and texture
// environments implement it; tests use a small fake.
#include <cstdint>
#include "Runtime/Shaders/FastPropertyName.h"

class Matrix4x4f;
class Vector4f;

// Where a value was found (decides whether a display-list recording needs a patch).
enum ShaderPropertyFound
{
    kPropertyFoundInSheet = 0,
    kPropertyFoundGlobal = 1,
    kPropertyFoundBuiltin = 2,
    kPropertyUnnamed = 3,
    kPropertyNotFound = 4 // the default value was used
};

// The device binding of a texture environment: texture, mip bias, dimension (12 bytes).
struct TextureBinding
{
    uint32_t texture = 0;
    float mipBias = 0.0f;
    int32_t dimension = 0;
};
static_assert(sizeof(TextureBinding) == 12, "texture bindings are packed into value buffers");

class ShaderPropertySource
{
public:
    virtual ~ShaderPropertySource() = default;
    // Never null: a property found nowhere gives a constant zero (identity for matrices).
    virtual const float* FindFloat(Tintral::FastPropertyName name, ShaderPropertyFound& outFound) const = 0;
    virtual const Vector4f* FindVector(Tintral::FastPropertyName name, ShaderPropertyFound& outFound) const = 0;
    virtual const Matrix4x4f* FindMatrix(Tintral::FastPropertyName name, ShaderPropertyFound& outFound) const = 0;
    // False when no texture environment binds the name.
    virtual bool FindTexture(Tintral::FastPropertyName name, TextureBinding& outBinding,
                             ShaderPropertyFound& outFound) const = 0;
    // The scale (already times the texture's own UV scale) and offset of the texture bound to
    // the name, as (scale x, scale y, offset x, offset y). Sources without them answer (1, 1, 0, 0).
    virtual Vector4f GetTextureScaleOffset(Tintral::FastPropertyName name) const;
};
