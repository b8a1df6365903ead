#pragma once
// The fixed-function values a pass binds to material properties (alpha reference, colour,
// material, fog, stencil reference): their evaluation, and the pass's properties as the device
// reads them (PassPropertyResolver). The device resolves the values and sets them, or, while the
// device client records a display list, keeps the bindings so that each call of the list reads
// the properties afresh (GfxDevice::SetColorFromProperties and its siblings).
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxPropertyResolver.h"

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

// A pass's property sheet and context, for the device. Both must outlive the device call.
class PassPropertyResolver : public GfxPropertyResolver
{
public:
    PassPropertyResolver(const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context)
        : m_Properties(properties), m_Context(context)
    {
    }

    float Resolve(const ShaderPropertyBoundFloat& value) const override;
    Vector4f Resolve(const ShaderPropertyBoundVector& value) const override;
    ShaderPropertyBoundFloat Bind(const ShaderPropertyBoundFloat& value) const override;
    ShaderPropertyBoundVector Bind(const ShaderPropertyBoundVector& value) const override;

private:
    const Tintral::PropertySheet& m_Properties;
    const Tintral::ShaderPassContext& m_Context;
};
