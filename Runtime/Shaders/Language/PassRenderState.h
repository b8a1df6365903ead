#pragma once
// A pass's render state: every value a literal or a property reference, so one pass serves
// every material. The device descriptions are made from it with the references evaluated and
// each value clamped to its enumeration's range.
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Language/ParsedShader.h"

class ShaderPropertySource;
struct ShaderBuildTarget;

// Sorted property IDs a pass reads, with the bytes their values take (built-in names, at or
// above 0x40000000, are never entered).
struct PropertySizeSet
{
    std::vector<int32_t> ids;
    int bytes = 0;

    // Enters the ID and adds the size the first time only; ignores -1 and built-in IDs.
    void Add(int32_t id, int size);
    // 16 bytes for a vector bound as a whole, else 4 per bound component.
    void AddVector(const BoundVector& vector);
};

// Stencil group in device order: comparison, pass, fail, depth-fail.
struct PassStencilGroup
{
    BoundFloat compare, pass, fail, zfail;
};

struct PassRenderState
{
    BoundFloat alphaRef, shininess;
    BoundVector color, diffuse, ambient, specular, emission;
    BoundFloat stencilRef;
    bool lighting = false;
    bool separateSpecular = false;
    BoundFloat fogStart, fogEnd, fogDensity;
    BoundVector fogColor;
    int fogMode = 0; // -1 the global fog mode
    int colorMaterialMode = 0;
    BoundFloat srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha, blendOp, blendOpAlpha;
    BoundFloat colorMask, alphaTest, alphaToMask, depthWrite, depthTest;
    BoundFloat cull, offsetUnits, offsetFactor;
    BoundFloat stencilReadMask, stencilWriteMask;
    PassStencilGroup stencil[3]; // both faces, front, back
    int gpuProgramID = -1;
};

// The state of a grab pass (and the start of every conversion): literal zeros but the stencil
// comparisons 8, masks 255, fog end and density 1 and the colours (0, 0, 0, 1).
PassRenderState MakeDefaultPassRenderState();

// Copies the parsed state, entering the fixed-function values' property references into the
// size set. A shadow caster written with Offset 1, 1 gets no offset.
PassRenderState ConvertPassState(const ParsedState& parsed, PropertySizeSet& properties);

struct PassDeviceDescriptions
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
};

// References are read from the source (null: every reference reads 0).
PassDeviceDescriptions MakeDeviceDescriptions(const PassRenderState& state, const ShaderPropertySource* properties);

bool IsBlendStateSupported(const GfxBlendState& blend, const ShaderBuildTarget& target);

// Property IDs read by the device settings (blend, masks, tests, cull, offsets, stencil).
void CollectStatePropertyIDs(const PassRenderState& state, std::vector<int32_t>& ids);
