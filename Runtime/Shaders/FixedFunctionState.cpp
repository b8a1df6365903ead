/*
 * Turns a pass's property bindings into numbers, or into bindings that can be evaluated later. The
 * free functions do the evaluation, and the Resolve overloads hand them the sheet and context the
 * resolver refers to. The Bind overloads go only part of the way: they fix what the pass's own
 * sheet holds and leave other names for a later lookup.
 */
#include "Runtime/Shaders/FixedFunctionState.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Shaders/PropertySheet.h"

float EvaluatePropertyFloat(const ShaderPropertyBoundFloat& value, const Tintral::PropertySheet& properties,
                            const Tintral::ShaderPassContext& context)
{
    // -1 marks a literal, for which no lookup takes place.
    if (value.name == -1)
        return value.value;
    return Tintral::FindFloatPropertyValue(&properties, context, Tintral::FastPropertyName::FromIndex(value.name));
}

Vector4f EvaluatePropertyVector(const ShaderPropertyBoundVector& value, const Tintral::PropertySheet& properties,
                                const Tintral::ShaderPassContext& context)
{
    if (value.vectorName != -1)
    {
        return Tintral::FindVectorPropertyValue(&properties, context,
                                                Tintral::FastPropertyName::FromIndex(value.vectorName));
    }
    Vector4f result;
    result.w = EvaluatePropertyFloat(value.w, properties, context);
    result.z = EvaluatePropertyFloat(value.z, properties, context);
    result.y = EvaluatePropertyFloat(value.y, properties, context);
    result.x = EvaluatePropertyFloat(value.x, properties, context);
    return result;
}

float PassPropertyResolver::Resolve(const ShaderPropertyBoundFloat& value) const
{
    return EvaluatePropertyFloat(value, m_Properties, m_Context);
}

Vector4f PassPropertyResolver::Resolve(const ShaderPropertyBoundVector& value) const
{
    return EvaluatePropertyVector(value, m_Properties, m_Context);
}

// A value the pass's own sheet holds is replayed as recorded, so it becomes a literal; a name
// found elsewhere (the global properties, the built-in values) or nowhere stays named.
ShaderPropertyBoundFloat PassPropertyResolver::Bind(const ShaderPropertyBoundFloat& value) const
{
    if (value.name == -1)
        return value;
    ShaderPropertyFound found;
    const float resolved = Tintral::FindFloatPropertyValue(&m_Properties, m_Context,
                                                           Tintral::FastPropertyName::FromIndex(value.name), &found);
    if (found != kPropertyFoundInSheet)
        return value;
    // Built fresh, not copied from value, so the resolved name is not carried along with the
    // number.
    ShaderPropertyBoundFloat literal;
    literal.value = resolved;
    return literal;
}

ShaderPropertyBoundVector PassPropertyResolver::Bind(const ShaderPropertyBoundVector& value) const
{
    ShaderPropertyBoundVector result = value;
    if (value.vectorName != -1)
    {
        ShaderPropertyFound found;
        const Vector4f resolved = Tintral::FindVectorPropertyValue(
            &m_Properties, m_Context, Tintral::FastPropertyName::FromIndex(value.vectorName), &found);
        // The binding goes back whole: while a vector name is set, evaluation ignores the
        // components.
        if (found != kPropertyFoundInSheet)
            return value;
        // Drops the vector name, which would otherwise win over the components in
        // EvaluatePropertyVector. A sheet vector (1, 0.5, 0, 1) becomes the literals x = 1, y =
        // 0.5, z = 0, w = 1.
        result = ShaderPropertyBoundVector();
        result.x.value = resolved.x;
        result.y.value = resolved.y;
        result.z.value = resolved.z;
        result.w.value = resolved.w;
        return result;
    }
    // Each component is decided alone, so the result can mix literals with names.
    result.x = Bind(value.x);
    result.y = Bind(value.y);
    result.z = Bind(value.z);
    result.w = Bind(value.w);
    return result;
}
