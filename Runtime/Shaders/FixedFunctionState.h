#pragma once
// The fixed-function state a pass applies (alpha reference, colour, material, fog) with values
// that may come from material properties. Each routine resolves the values and sets them on
// the device, or, while the device records a display list, hands the unresolved bindings to
// the device's recording form so that replay reads the properties afresh.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
}
class Vector4f;

float EvaluatePropertyFloat(const ShaderPropertyBoundFloat& value, const Tintral::PropertySheet& properties,
                            const Tintral::ShaderPassContext& context);
// A vector name supplies all four components; otherwise each component is evaluated (w, z, y,
// then x).
Vector4f EvaluatePropertyVector(const ShaderPropertyBoundVector& value, const Tintral::PropertySheet& properties,
                                const Tintral::ShaderPassContext& context);

void SetBlendStateOrRecord(GfxDevice& device, const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                           const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context);
void SetColorOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& color,
                      const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context);
void SetMaterialOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& ambient,
                         const ShaderPropertyBoundVector& diffuse, const ShaderPropertyBoundVector& specular,
                         const ShaderPropertyBoundVector& emission, const ShaderPropertyBoundFloat& shininess,
                         const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context);
void EnableFogOrRecord(GfxDevice& device, int fogMode, const ShaderPropertyBoundFloat& start,
                       const ShaderPropertyBoundFloat& end, const ShaderPropertyBoundFloat& density,
                       const ShaderPropertyBoundVector& color, const Tintral::PropertySheet& properties,
                       const Tintral::ShaderPassContext& context);
