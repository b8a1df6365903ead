#include "Runtime/Shaders/FixedFunctionState.h"
#include <cstring>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySource.h"

namespace
{
void StoreVector(const Vector4f& v, float out[4]) { std::memcpy(out, v.GetPtr(), sizeof(float) * 4); }
}

float EvaluatePropertyFloat(const ShaderPropertyBoundFloat& value, const ShaderPropertySource& properties)
{
    if (value.name == -1)
        return value.value;
    ShaderPropertyFound found;
    return *properties.FindFloat(Tintral::FastPropertyName::FromIndex(value.name), found);
}

Vector4f EvaluatePropertyVector(const ShaderPropertyBoundVector& value, const ShaderPropertySource& properties)
{
    if (value.vectorName != -1)
    {
        ShaderPropertyFound found;
        return *properties.FindVector(Tintral::FastPropertyName::FromIndex(value.vectorName), found);
    }
    Vector4f result;
    result.w = EvaluatePropertyFloat(value.w, properties);
    result.z = EvaluatePropertyFloat(value.z, properties);
    result.y = EvaluatePropertyFloat(value.y, properties);
    result.x = EvaluatePropertyFloat(value.x, properties);
    return result;
}

void SetBlendStateOrRecord(GfxDevice& device, const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                           const ShaderPropertySource& properties)
{
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, properties);
    else
        device.SetBlendState(state, EvaluatePropertyFloat(alphaRef, properties));
}

void SetColorOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& color, const ShaderPropertySource& properties)
{
    if (device.IsRecording())
    {
        device.RecordSetColor(color, properties);
        return;
    }
    float value[4];
    StoreVector(EvaluatePropertyVector(color, properties), value);
    device.SetColor(value);
}

void SetMaterialOrRecord(GfxDevice& device, const ShaderPropertyBoundVector& ambient,
                         const ShaderPropertyBoundVector& diffuse, const ShaderPropertyBoundVector& specular,
                         const ShaderPropertyBoundVector& emission, const ShaderPropertyBoundFloat& shininess,
                         const ShaderPropertySource& properties)
{
    if (device.IsRecording())
    {
        device.RecordSetMaterial(ambient, diffuse, specular, emission, shininess, properties);
        return;
    }
    GfxMaterialParams params;
    StoreVector(EvaluatePropertyVector(ambient, properties), params.ambient);
    StoreVector(EvaluatePropertyVector(diffuse, properties), params.diffuse);
    StoreVector(EvaluatePropertyVector(specular, properties), params.specular);
    StoreVector(EvaluatePropertyVector(emission, properties), params.emissive);
    params.shininess = EvaluatePropertyFloat(shininess, properties);
    device.SetMaterial(params);
}

void EnableFogOrRecord(GfxDevice& device, int fogMode, const ShaderPropertyBoundFloat& start,
                       const ShaderPropertyBoundFloat& end, const ShaderPropertyBoundFloat& density,
                       const ShaderPropertyBoundVector& color, const ShaderPropertySource& properties)
{
    if (device.IsRecording())
    {
        device.RecordEnableFog(fogMode, start, end, density, color, properties);
        return;
    }
    GfxFogParams fog;
    fog.mode = fogMode;
    StoreVector(EvaluatePropertyVector(color, properties), fog.color);
    fog.start = EvaluatePropertyFloat(start, properties);
    fog.end = EvaluatePropertyFloat(end, properties);
    fog.density = EvaluatePropertyFloat(density, properties);
    device.EnableFog(fog);
}
