#pragma once
// What the Direct3D 11 device draws a pass without programs with: the key that describes the
// fixed-function state (lighting, lights, texture stages and their combiners, alpha test, fog),
// its ordering in the device's program-pair cache, and the vertex and pixel programs written for
// a key as bytecode, with the built-in values each program reads from its constant buffer.
#include <cstdint>
#include <vector>
#include "Runtime/Shaders/GpuProgramParameters.h"

class ChannelAssigns;

struct FixedFunctionKey
{
    uint32_t texCoordSources = 0; // 4 bits per stage; low 3: the vertex coordinate set 0..3 feeding it
    uint32_t colorCombiners[4] = {};
    uint32_t alphaCombiners[4] = {};
    uint32_t cubeMask = 0;   // bit n: stage n samples a cube texture
    uint32_t volumeMask = 0; // bit n: stage n samples a 3D texture
    uint32_t stageFlags = 0;
    int32_t stageCount = 0;   // 0..4
    int32_t alphaTest = 0;    // compare function; 0 and 8 no test
    uint8_t uniformColor = 1; // the mesh has no colour: the fixed colour replaces it
    uint8_t lighting = 0;
    uint8_t specular = 0;
    int32_t lightCount = 0;    // 0..8
    int32_t colorMaterial = 0; // 1 emission, 2 ambient and diffuse
    int32_t fogMode = 0;       // 0 off, 1 linear, 2 exponential, 3 exponential squared
};

// The cache's order: keys that differ only in stage flags or in the combiners of unused stages
// are equal.
bool LessFixedFunctionKey(const FixedFunctionKey& a, const FixedFunctionKey& b);
struct FixedFunctionKeyLess
{
    bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const { return LessFixedFunctionKey(a, b); }
};

// The texture-coordinate sources and the uniform-colour flag from the channels a draw binds
// (input slot 1 colour, 4 + i texture coordinate i); `maxTexCoords` inputs are looked at.
void UpdateFixedFunctionKeyFromChannels(FixedFunctionKey& key, const ChannelAssigns& channels, int maxTexCoords);

// Built-in vectors the fixed-function programs read (indices into the device's built-in values).
enum FixedFunctionVector
{
    kFFVecLightColor0 = 0,
    kFFVecLightPosition0 = 8,
    kFFVecSpotDirection0 = 16,
    kFFVecLightAtten0 = 24,
    kFFVecAmbient = 32,
    kFFVecColor = 155,
    kFFVecStageColor0 = 156,
    kFFVecStageScaleOffset0 = 160,
    kFFVecMaterialEmission = 164,
    kFFVecMaterialAmbient = 165,
    kFFVecMaterialDiffuse = 166,
    kFFVecMaterialSpecular = 167,
    kFFVecAlphaReference = 169,
    kFFVecFogColor = 170,
    kFFVecFogParams = 171,
    kFFVecScaledLightColor0 = 172
};

// A built-in vector copied into a program's constant buffer before a draw.
struct FixedFunctionBinding
{
    int vector;
    int offset; // bytes
    int size;   // bytes
};

// One generated program: its container, its constant buffer (slot 0) and what fills it.
struct FixedFunctionStageProgram
{
    std::vector<uint8_t> bytecode;
    const char* bufferName = nullptr;
    int bufferSize = 0;
    std::vector<FixedFunctionBinding> bindings;
    BuiltinMatrixParamIndices matrices; // vertex program: slots 0, 1 and 5 in buffer 0
};

constexpr int kFFVertexBufferSize = 880;
constexpr int kFFPixelBufferSize = 160;

void GenerateFixedFunctionVertexShader(const FixedFunctionKey& key, FixedFunctionStageProgram& program);
void GenerateFixedFunctionPixelShader(const FixedFunctionKey& key, FixedFunctionStageProgram& program);
