#include "Runtime/Shaders/FixedFunctionState.h"
#include <cstring>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
void StoreVector(const Vector4f& v, float out[4]) { std::memcpy(out, v.GetPtr(), sizeof(float) * 4); }
}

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
        device.RecordSetBlendState(state, alphaRef, properties);
    else
        device.SetBlendState(state, EvaluatePropertyFloat(alphaRef, properties, context));
}

void SetColorOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& color,
                      const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context)
{
    if (device.IsRecording())
    {
        device.RecordSetColor(color, properties);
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
        device.RecordSetMaterial(ambient, diffuse, specular, emission, shininess, properties);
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
        device.RecordEnableFog(fogMode, start, end, density, color, properties);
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
