#pragma once
// Creation of device programs from the compiled program texts of a shader pass. A pass holds
// one text per API; the text's prefix says which renderer it is for ("!!GLSL", "vs_3_0",
// "ps_5_0", ...).
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

class GfxDevice;
class GpuProgram;

// What creation fills besides the program; owned here until the pass takes it.
struct GpuProgramCreation
{
    GpuProgramParameters parameters;
    ChannelAssigns channels;
    ShaderPropertyNameSet* ownerNames = nullptr; // the pass's program property names, when known
    const char* debugName = nullptr;             // the shader being built, for messages
};

// A back-end's constructor of programs from the texts of its renderer ("!!GLSL" for OpenGL,
// "!!GLES" and "!!GLES3" for OpenGL ES, ...); null when it cannot read the text.
typedef GpuProgram* (*GpuProgramReader)(const char* source, GpuProgramCreation& output);

enum GpuProgramUsability
{
    kGpuProgramUsable = 0,
    kGpuProgramOtherRenderer = 1, // skip it
    kGpuProgramObsoleteOpenGL = 2 // an OpenGL assembly program on OpenGL
};

// d3d11FeatureLevel: major x 10 + minor on Direct3D 11, otherwise unused.
GpuProgramUsability CheckGpuProgramUsability(const char* source, int renderer, int d3d11FeatureLevel);

// What a back-end's GfxDevice::CreateGpuProgram calls with its own reader. Null for "!!error"
// texts (printed), empty texts and unknown prefixes (logged); a placeholder that is never usable
// for a text of another renderer or platform, or one the reader refuses (or without a reader).
GpuProgram* CreateGpuProgramForRenderer(const char* source, int renderer, int d3d11FeatureLevel,
                                        GpuProgramCreation& output, GpuProgramReader reader = nullptr);

// The contents of every "#ifdef <name>" block (nested "#if" blocks counted), concatenated;
// the text outside them goes to rest when given, with a block's "#else" branch kept there under
// "#ifndef <name>". Only a '#' that starts its line is a directive (not one in a comment).
KavriStr ExtractIfdefSections(const KavriStr& name, const KavriStr& source, KavriStr* rest);
bool IsShaderParameterArray(const char* name, int length, int arraySize, bool* endsWithArrayZero);
// "VERTEX" ... "TANGENT", ASCII case ignored; kShaderChannelNone when unknown.
ShaderChannel ShaderChannelFromName(const KavriStr& name);
