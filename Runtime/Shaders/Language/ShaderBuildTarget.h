#pragma once
// What a shader build is for: the renderer whose GPU sub-programs are kept, the device
// capabilities that decide which passes and sub-shaders survive, and how other shaders are
// found by name (for UsePass and Fallback).
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RuntimeShader;

// The built shader of that name, or null when there is none.
typedef const RuntimeShader* (*ShaderLookupFunction)(const char* name, void* userData);

struct ShaderBuildTarget
{
    int renderer = kGfxRendererNull;
    int d3d11FeatureLevel = 0; // major x 10 + minor on Direct3D 11
    bool supportsDeferred = true;
    bool supportsNativeShadows = false; // hardware shadow-map comparison
    bool hasFixedFunction = true;
    // Grab passes need rendering into textures switched on and render textures of any size.
    bool supportsGrabPasses = true;
    // Blend capabilities a pass's blend state may need.
    bool hasBlendColorFactors = true; // SrcColor, OneMinusSrcColor, DstColor, OneMinusDstColor
    bool hasSeparateAlphaBlend = true;
    bool hasBlendSubtract = true;
    bool hasBlendMinMax = true;
    bool hasBlendLogicOps = false;
    ShaderLookupFunction findShader = nullptr;
    void* findShaderUserData = nullptr;
};

// The current device's renderer and capabilities (defined with the build driver,
// Language/ShaderBuild.cpp). It finds no other shaders: the caller sets the lookup (a shader
// asset's parse finds them among its dependencies and the loaded shaders).
ShaderBuildTarget ShaderBuildTargetForDevice();
