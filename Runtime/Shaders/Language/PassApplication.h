#pragma once
// Applying a runtime pass to the device when a material draws with it: the pass's programs
// with their parameter values, or (without a vertex program) the fixed-function fog,
// lighting, material, colour and texture stages; then the blend, depth, raster and stencil
// state objects, made once per state key and device and reused. The key is 0 (the material's
// key) for passes whose settings read only declared float properties, a hash of the values
// (HashStatePropertyValues) for the others; entries made on another device are dropped, never
// reused.
//
// Every property reference of the pass is resolved through the material's sheet, the pass
// context's global sheet and the device's built-in values (PropertySheet.h).
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Language/PassRenderState.h"

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class RuntimePass;
struct RuntimeProgram;
struct ShaderKeywordSet;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
}

// The index of the state's cache entry for the key, making its four device states when the
// key is new (references evaluated against the sheet and context, values clamped). Entries made
// on another device are dropped first.
size_t GetDeviceStates(PassRenderState& state, uint32_t key, const Tintral::PropertySheet* sheet,
                       const Tintral::ShaderPassContext& context);

// 0 for an empty list; otherwise MurmurHash2A (seed 0x9747B28C) of each name's float value, in
// list order.
uint32_t HashStatePropertyValues(const std::vector<int32_t>& ids, const Tintral::PropertySheet* sheet,
                                 const Tintral::ShaderPassContext& context);

// The variant of a program for the keyword set: the one with the most keywords that are all
// enabled in the set (the first of equals); -1 when no variant fits.
int SelectProgramVariant(const RuntimeProgram& program, const ShaderKeywordSet& keywords);

// The device programs chosen for a pass, one slot per ShaderStage (null: none), their
// parameters (null: no values) and the vertex program's channel assignments.
struct PassGpuPrograms
{
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const ChannelAssigns* vertexChannels = nullptr;
};

// Fog mode for passes that ask for the global one (fog mode -1); set by the render settings.
void SetShaderGlobalFogMode(int mode);
int GetShaderGlobalFogMode();
// On by default; render loops that drive the stencil themselves turn it off, and passes then
// only set the stencil reference.
void SetShaderStencilSwitch(bool on);
bool GetShaderStencilSwitch();

// Hands the programs to the device (null programs: none, which is how a fixed-function pass
// unbinds them). A device that is not threadable takes them with the sheet
// (GfxDevice::SetShadersMainThread); a threadable one, and the client in front of one, takes
// each stage's values packed here from the sheet and the context
// (GpuProgramParameters::PrepareValues, GfxDevice::SetShadersThreadable).
void ApplyGpuProgramsOnDevice(GfxDevice& device, const PassGpuPrograms* programs, const Tintral::PropertySheet* sheet,
                              const Tintral::ShaderPassContext& context);

// Applies the pass to the current device. The state key is the material's (a hash of the values
// of the shader's state properties, 0 for the defaults); a pass whose settings read other
// properties hashes its own. Returns the vertex program's channel assignments, or null for a
// fixed-function draw (the pass's own channels then describe the vertex inputs).
const ChannelAssigns* ApplyPass(RuntimePass& pass, uint32_t stateKey, const Tintral::PropertySheet* sheet,
                                const Tintral::ShaderPassContext& context, const PassGpuPrograms* programs);
