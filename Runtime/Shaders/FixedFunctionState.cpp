#include "Runtime/Shaders/FixedFunctionState.h"
#include <cstring>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
void StoreVector(const Vector4f& v, float out[4]) { std::memcpy(out, v.GetPtr(), sizeof(float) * 4); }

// For a display list: a value the recording's own sheet holds is replayed as recorded, so it is
// written as a literal; a name found elsewhere (the global properties, the built-in values) or
// nowhere stays named and is looked up again at every replay.
ShaderPropertyBoundFloat ResolveSheetFloat(const ShaderPropertyBoundFloat& value,
                                           const Tintral::PropertySheet& properties,
                                           const Tintral::ShaderPassContext& context)
{
    if (value.name == -1)
        return value;
    ShaderPropertyFound found;
    const float resolved =
        Tintral::FindFloatPropertyValue(&properties, context, Tintral::FastPropertyName::FromIndex(value.name), &found);
    if (found != kPropertyFoundInSheet)
        return value;
    ShaderPropertyBoundFloat literal;
    literal.value = resolved;
    return literal;
}

ShaderPropertyBoundVector ResolveSheetVector(const ShaderPropertyBoundVector& value,
                                             const Tintral::PropertySheet& properties,
                                             const Tintral::ShaderPassContext& context)
{
    ShaderPropertyBoundVector result = value;
    if (value.vectorName != -1)
    {
        ShaderPropertyFound found;
        const Vector4f resolved = Tintral::FindVectorPropertyValue(
            &properties, context, Tintral::FastPropertyName::FromIndex(value.vectorName), &found);
        if (found != kPropertyFoundInSheet)
            return value;
        result = ShaderPropertyBoundVector();
        result.x.value = resolved.x;
        result.y.value = resolved.y;
        result.z.value = resolved.z;
        result.w.value = resolved.w;
        return result;
    }
    result.x = ResolveSheetFloat(value.x, properties, context);
    result.y = ResolveSheetFloat(value.y, properties, context);
    result.z = ResolveSheetFloat(value.z, properties, context);
    result.w = ResolveSheetFloat(value.w, properties, context);
    return result;
}
} // namespace

float EvaluatePropertyFloat(const ShaderPropertyBoundFloat& value, const Tintral::PropertySheet& properties,
                            const Tintral::ShaderPassContext& context)
{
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

void SetBlendStateOrRecord(GfxDevice& device, const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                           const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context)
{
    if (device.IsRecording())
        device.RecordSetBlendState(state, ResolveSheetFloat(alphaRef, properties, context), properties);
    else
        device.SetBlendState(state, EvaluatePropertyFloat(alphaRef, properties, context));
}

void SetColorOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& color,
                      const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context)
{
    if (device.IsRecording())
    {
        device.RecordSetColor(ResolveSheetVector(color, properties, context), properties);
        return;
    }
    float value[4];
    StoreVector(EvaluatePropertyVector(color, properties, context), value);
    device.SetColor(value);
}

void SetMaterialOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& ambient,
                         const ShaderPropertyBoundVector& diffuse, const ShaderPropertyBoundVector& specular,
                         const ShaderPropertyBoundVector& emission, const ShaderPropertyBoundFloat& shininess,
                         const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context)
{
    if (device.IsRecording())
    {
        device.RecordSetMaterial(
            ResolveSheetVector(ambient, properties, context), ResolveSheetVector(diffuse, properties, context),
            ResolveSheetVector(specular, properties, context), ResolveSheetVector(emission, properties, context),
            ResolveSheetFloat(shininess, properties, context), properties);
        return;
    }
    GfxMaterialParams params;
    StoreVector(EvaluatePropertyVector(ambient, properties, context), params.ambient);
    StoreVector(EvaluatePropertyVector(diffuse, properties, context), params.diffuse);
    StoreVector(EvaluatePropertyVector(specular, properties, context), params.specular);
    StoreVector(EvaluatePropertyVector(emission, properties, context), params.emissive);
    params.shininess = EvaluatePropertyFloat(shininess, properties, context);
    device.SetMaterial(params);
}

void EnableFogOrRecord(GfxDevice& device, int fogMode, const ShaderPropertyBoundFloat& start,
                       const ShaderPropertyBoundFloat& end, const ShaderPropertyBoundFloat& density,
                       const ShaderPropertyBoundVector& color, const Tintral::PropertySheet& properties,
                       const Tintral::ShaderPassContext& context)
{
    if (device.IsRecording())
    {
        device.RecordEnableFog(fogMode, ResolveSheetFloat(start, properties, context),
                               ResolveSheetFloat(end, properties, context),
                               ResolveSheetFloat(density, properties, context),
                               ResolveSheetVector(color, properties, context), properties);
        return;
    }
    GfxFogParams fog;
    fog.mode = fogMode;
    StoreVector(EvaluatePropertyVector(color, properties, context), fog.color);
    fog.start = EvaluatePropertyFloat(start, properties, context);
    fog.end = EvaluatePropertyFloat(end, properties, context);
    fog.density = EvaluatePropertyFloat(density, properties, context);
    device.EnableFog(fog);
}
