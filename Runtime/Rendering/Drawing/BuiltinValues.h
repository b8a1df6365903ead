#pragma once
// Writing the device's built-in shader values by name: the name is interned once by the caller
// (a static BuiltinName) and its index addresses the device's built-in block directly.
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"

// An interned built-in property name (a vector or a matrix of the device's block).
struct BuiltinName
{
    explicit BuiltinName(const char* text) : name(text) {}
    Tintral::FastPropertyName name;
};

inline void SetBuiltinVector(GfxDevice& device, const BuiltinName& name, const Vector4f& value)
{
    if (name.name.IsBuiltinVector())
        device.GetBuiltinParamValues().SetVector(name.name.BuiltinIndex(), value);
}

inline void SetBuiltinMatrix(GfxDevice& device, const BuiltinName& name, const Matrix4x4f& value)
{
    if (name.name.IsBuiltinMatrix())
        device.GetBuiltinParamValues().SetMatrix(name.name.BuiltinIndex(), value);
}

inline Vector4f GetBuiltinVector(const GfxDevice& device, const BuiltinName& name)
{
    return name.name.IsBuiltinVector() ? device.GetBuiltinParamValues().GetVector(name.name.BuiltinIndex())
                                       : Vector4f(0, 0, 0, 0);
}
