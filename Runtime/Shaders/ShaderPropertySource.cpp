/*
 * Supplies the identity scale and offset, leaving texture coordinates unchanged.
 */
#include "Runtime/Shaders/ShaderPropertySource.h"
#include "Runtime/Foundation/Math/Vector4.h"

Vector4f ShaderPropertySource::GetTextureScaleOffset(Tintral::FastPropertyName) const
{
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}
