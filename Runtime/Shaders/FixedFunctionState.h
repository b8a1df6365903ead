#pragma once
// The fixed-function state a pass applies (alpha reference, colour, material, fog) with values
// that may come from material properties. Each routine resolves the values and sets them on
// the device, or, while the device records a display list, hands the unresolved bindings to
// the device's recording form so that replay reads the properties afresh.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ShaderPropertySource;
class Vector4f;

float EvaluatePropertyFloat(const ShaderPropertyBoundFloat& value, const ShaderPropertySource& properties);
// A vector name supplies all four components; otherwise each component is evaluated (w, z, y,
// then x).
Vector4f EvaluatePropertyVector(const ShaderPropertyBoundVector& value, const ShaderPropertySource& properties);

void SetBlendStateOrRecord(GfxDevice& device, const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                           const ShaderPropertySource& properties);
void SetColorOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& color,
                      const ShaderPropertySource& properties);
void SetMaterialOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& ambient,
                         const ShaderPropertyBoundVector& diffuse, const ShaderPropertyBoundVector& specular,
                         const ShaderPropertyBoundVector& emission, const ShaderPropertyBoundFloat& shininess,
                         const ShaderPropertySource& properties);
void EnableFogOrRecord(GfxDevice& device, int fogMode, const ShaderPropertyBoundFloat& start,
                       const ShaderPropertyBoundFloat& end, const ShaderPropertyBoundFloat& density,
                       const ShaderPropertyBoundVector& color, const ShaderPropertySource& properties);
