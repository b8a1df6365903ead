#pragma once
// The properties of the pass being applied, as a device reads the fixed-function values a pass
// binds to them (alpha reference, colour, material, fog). The shader layer implements it over
// the pass's property sheet and context (PassPropertyResolver, Runtime/Shaders/FixedFunctionState.h).
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Vector4f;

class GfxPropertyResolver
{
public:
    virtual ~GfxPropertyResolver() = default;

    // The value now: a literal as it is, a name looked up in the pass's sheet and context (a
    // vector's name supplies all four components).
    virtual float Resolve(const ShaderPropertyBoundFloat& value) const = 0;
    virtual Vector4f Resolve(const ShaderPropertyBoundVector& value) const = 0;
    // For a display list: a name the pass's own sheet holds becomes its value (the list replays
    // it as recorded); a name found elsewhere (the global properties, the built-in values) or
    // nowhere stays bound and is looked up again at every call of the list.
    virtual ShaderPropertyBoundFloat Bind(const ShaderPropertyBoundFloat& value) const = 0;
    virtual ShaderPropertyBoundVector Bind(const ShaderPropertyBoundVector& value) const = 0;
};
