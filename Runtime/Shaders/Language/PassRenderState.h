#pragma once
// A pass's render state: every value a literal or a property reference, so one pass serves
// every material. The device descriptions are made from it with the references evaluated and
// each value clamped to its enumeration's range.
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Language/ParsedShader.h"

namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
}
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

// The device state objects made for one key: 0 for the state's values as read from the sheet
// the state was first applied with; a hash of the property values for passes whose settings
// read properties the shader's defaults do not hold. Made once per key and device, reused.
struct PassDeviceStateEntry
{
    uint32_t key = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

struct PassDeviceStateCache
{
    const void* device = nullptr; // the device the entries belong to
    std::vector<PassDeviceStateEntry> entries;
};

struct PassRenderState
{
    PassDeviceStateCache deviceStates;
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
    // Property IDs the device settings read (CollectStatePropertyIDs), and whether one of them
    // is not a float property the shader declares (then the device states depend on values).
    std::vector<int32_t> statePropertyIDs;
    bool usesOtherProperties = false;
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

// References are read from the sheet (may be null), then the context's global sheet and the
// built-in values; without a context every reference reads 0. Values are clamped to their
// enumerations' ranges; stencil settings for both faces go to the faces the cull mode draws.
PassDeviceDescriptions MakeDeviceDescriptions(const PassRenderState& state, const Tintral::PropertySheet* sheet,
                                              const Tintral::ShaderPassContext* context);

bool IsBlendStateSupported(const GfxBlendState& blend, const ShaderBuildTarget& target);

// Property IDs read by the device settings (blend, masks, tests, cull, offsets, stencil).
void CollectStatePropertyIDs(const PassRenderState& state, std::vector<int32_t>& ids);
