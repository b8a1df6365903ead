#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Shaders/FixedFunctionState.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/GpuProgramPatchInfo.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
int s_GlobalFogMode = 0;
bool s_StencilSwitch = true;

Tintral::FastPropertyName NameOf(int32_t index)
{
    Tintral::FastPropertyName name;
    name.index = index;
    return name;
}

int BitCount(uint32_t word) { return __builtin_popcount(word); }

// Every keyword of the variant is enabled in the set; -1 when not, else how many it has.
int MatchedKeywordCount(const ShaderKeywordSet& variant, const ShaderKeywordSet& enabled)
{
    int count = 0;
    for (int i = 0; i < 4; ++i)
    {
        if ((variant.words[i] & ~enabled.words[i]) != 0)
            return -1;
        count += BitCount(variant.words[i]);
    }
    return count;
}

void ApplyFixedFunction(GfxDevice& device, const PassRenderState& state, const PassPropertyResolver& properties)
{
    const int fogMode = state.fogMode == -1 ? s_GlobalFogMode : state.fogMode;
    if (fogMode != 0)
        device.EnableFogFromProperties(fogMode, state.fogStart, state.fogEnd, state.fogDensity, state.fogColor,
                                       properties);
    else
        device.DisableFog();
    device.SetFFLighting(state.lighting, state.separateSpecular, state.colorMaterialMode);
    if (state.lighting)
        device.SetMaterialFromProperties(state.ambient, state.diffuse, state.specular, state.emission, state.shininess,
                                         properties);
    device.SetColorFromProperties(state.color, properties);
}

// Binds the texture of every stage to its unit, then hands the stages' combiners (how each
// stage mixes its texture, the previous stage, the constant and the primary colour) to the
// device, which also turns off the units past the last stage; without them a unit keeps
// whatever mixing the device had. The combiners are made once per pass and device and kept:
// making them cannot be recorded into a display list, so only the pass's first set-up on a
// recording device is applied afresh.
void ApplyTextureStages(GfxDevice& device, RuntimePass& pass, const Tintral::PropertySheet* sheet,
                        const Tintral::PropertySheet& values, const Tintral::ShaderPassContext& context)
{
    for (size_t unit = 0; unit < pass.stages.size(); ++unit)
    {
        const RuntimeTextureStage& stage = pass.stages[unit];
        if (stage.texture == -1)
            continue;
        TextureBinding binding;
        Tintral::FindTextureBinding(sheet, context, NameOf(stage.texture), kTexDimAny, binding);
        device.SetTexture(kShaderStageFragment, int(unit), int(unit), binding.texture,
                          TextureDimension(binding.GetDimension()), binding.mipBias);
    }
    if (pass.stages.empty())
    {
        // No stages: every unit off. The sheet is not read; a threaded device keeps its address
        // (in recorded lists too), so it is one that lives as long as the process.
        static const Tintral::PropertySheet s_NoStageValues;
        device.SetTextureCombiners(nullptr, s_NoStageValues);
        return;
    }
    if (pass.MakeCombiners(device, sheet))
        device.SetTextureCombiners(pass.combiners.handle, values);
}
}

void SetShaderGlobalFogMode(int mode) { s_GlobalFogMode = mode; }

int GetShaderGlobalFogMode() { return s_GlobalFogMode; }

void SetShaderStencilSwitch(bool on) { s_StencilSwitch = on; }

bool GetShaderStencilSwitch() { return s_StencilSwitch; }

size_t GetDeviceStates(PassRenderState& state, uint32_t key, const Tintral::PropertySheet* sheet,
                       const Tintral::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    PassDeviceStateCache& cache = state.deviceStates;
    if (cache.device != &device)
    {
        // States of another device mean nothing to this one.
        cache.entries.clear();
        cache.device = &device;
    }
    for (size_t i = 0; i < cache.entries.size(); ++i)
        if (cache.entries[i].key == key)
            return i;
    const PassDeviceDescriptions descriptions = MakeDeviceDescriptions(state, sheet, &context);
    PassDeviceStateEntry entry;
    entry.key = key;
    entry.blend = device.CreateBlendState(descriptions.blend);
    entry.depth = device.CreateDepthState(descriptions.depth);
    entry.raster = device.CreateRasterState(descriptions.raster);
    entry.stencil = device.CreateStencilState(descriptions.stencil);
    cache.entries.push_back(entry);
    return cache.entries.size() - 1;
}

uint32_t HashStatePropertyValues(const std::vector<int32_t>& ids, const Tintral::PropertySheet* sheet,
                                 const Tintral::ShaderPassContext& context)
{
    if (ids.empty())
        return 0;
    float small[16];
    std::vector<float> large;
    float* values = small;
    if (ids.size() > 16)
    {
        large.resize(ids.size());
        values = large.data();
    }
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = Tintral::FindFloatPropertyValue(sheet, context, NameOf(ids[i]));
    return MurmurHash2A(values, ids.size() * sizeof(float), 0x9747B28Cu);
}

int SelectProgramVariant(const RuntimeProgram& program, const ShaderKeywordSet& keywords)
{
    int best = -1;
    int bestCount = -1;
    for (size_t i = 0; i < program.variants.size(); ++i)
    {
        const int count = MatchedKeywordCount(program.variants[i].parsed.keywords, keywords);
        if (count > bestCount)
        {
            best = int(i);
            bestCount = count;
        }
    }
    return best;
}

namespace
{
// The patch sites of a stage's values for a display list. Every value found outside the pass's
// sheet (the global properties, the built-in values) or nowhere is looked up by its name at each
// call of the list, never read through the address it was found at: a sheet may move its values
// when it grows. Textures (bindings, and the identifiers of texture parameters) are looked up by
// name and dimension the same way, after the fallback of the sheet's unassigned entry of the
// name: the sheet's look-up reached its default texture through that entry.
void ToDisplayListPatches(const GpuProgramPatchInfo& info, GfxPatchTables& patches)
{
    const std::vector<GpuProgramPatchInfo::Patch>* kinds[] = {&info.floats, &info.vectors, &info.matrices};
    const int kindIds[] = {kGfxPatchFloat, kGfxPatchVector, kGfxPatchMatrix};
    for (int k = 0; k < 3; ++k)
        for (const GpuProgramPatchInfo::Patch& patch : *kinds[k])
            patches.tables[kindIds[k]].push_back(GfxPatch{patch.name.index, 0, patch.offset});
    for (const GpuProgramPatchInfo::Patch& patch : info.textures)
        patches.tables[kGfxPatchTexture].push_back(
            GfxPatch{patch.name.index, 0, patch.offset, kTexDimAny, patch.fallback});
    for (const GpuProgramPatchInfo::Patch& patch : info.handles)
        patches.tables[kGfxPatchHandle].push_back(
            GfxPatch{patch.name.index, 0, patch.offset, kTexDimAny, patch.fallback});
}
} // namespace

void ApplyGpuProgramsOnDevice(GfxDevice& device, const PassGpuPrograms* programs, const Tintral::PropertySheet* sheet,
                              const Tintral::ShaderPassContext& context)
{
    static GpuProgram* const kNoPrograms[kShaderStageCount] = {};
    if (!device.IsThreadable())
    {
        // Without programs there are no parameters to read values for: the sheet is not handed
        // on, so that a fixed-function set-up can be recorded into a display list.
        device.SetShadersMainThread(programs ? programs->programs : kNoPrograms, programs ? sheet : nullptr);
        return;
    }
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* buffers[kShaderStageCount] = {};
    uint32_t sizes[kShaderStageCount] = {};
    size_t total = 0;
    if (programs != nullptr)
        for (int stage = 0; stage < kShaderStageCount; ++stage)
            if (programs->programs[stage] != nullptr && programs->parameters[stage] != nullptr)
            {
                parameters[stage] = programs->parameters[stage];
                const_cast<GpuProgramParameters*>(parameters[stage])->EnsureReady();
                sizes[stage] = parameters[stage]->GetValuesSize();
                total += sizes[stage];
            }
    GpuProgram* const* stagePrograms = programs ? programs->programs : kNoPrograms;
    if (total == 0)
        return device.SetShadersThreadable(stagePrograms, parameters, buffers, sizes);
    // One temporary block holds every stage's values, each stage's part 16-byte aligned.
    dynamic_array<uint8_t> block(kMemTempAlloc);
    block.resize_uninitialized(total + 16 * kShaderStageCount);
    uint8_t* out = block.data();
    const bool recording = device.IsRecording();
    GfxPatchTables stagePatches[kShaderStageCount];
    const GfxPatchTables* patches[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (sizes[stage] == 0)
            continue;
        buffers[stage] = out;
        GpuProgramPatchInfo info;
        bool failed = false;
        const uint8_t* end =
            parameters[stage]->PrepareValues(sheet, context, out, out, recording ? &info : nullptr, &failed);
        sizes[stage] = uint32_t(end - out);
        out += (sizes[stage] + 15) & ~15u;
        if (recording && !failed)
        {
            ToDisplayListPatches(info, stagePatches[stage]);
            patches[stage] = &stagePatches[stage];
        }
    }
    if (recording)
        device.SetShadersThreadableRecorded(stagePrograms, parameters, buffers, sizes, patches);
    else
        device.SetShadersThreadable(stagePrograms, parameters, buffers, sizes);
}

const ChannelAssigns* ApplyPass(RuntimePass& pass, uint32_t stateKey, const Tintral::PropertySheet* sheet,
                                const Tintral::ShaderPassContext& context, const PassGpuPrograms* programs)
{
    GfxDevice& device = GetGfxDevice();
    PassRenderState& state = pass.state;
    static const Tintral::PropertySheet s_EmptySheet;
    const Tintral::PropertySheet& values = sheet ? *sheet : s_EmptySheet;

    const PassPropertyResolver properties(values, context);

    ApplyGpuProgramsOnDevice(device, programs, sheet, context);
    const bool hasVertexProgram = programs && programs->programs[kShaderStageVertex];
    const ChannelAssigns* channels = hasVertexProgram ? programs->vertexChannels : nullptr;
    if (!hasVertexProgram)
    {
        ApplyFixedFunction(device, state, properties);
        ApplyTextureStages(device, pass, sheet, values, context);
    }

    const uint32_t key =
        state.usesOtherProperties ? HashStatePropertyValues(state.statePropertyIDs, sheet, context) : stateKey;
    const PassDeviceStateEntry entry = state.deviceStates.entries[GetDeviceStates(state, key, sheet, context)];
    device.SetBlendStateFromProperties(entry.blend, state.alphaRef, properties);
    device.SetDepthState(entry.depth);
    device.SetRasterState(entry.raster);
    const int stencilRef = int(EvaluatePropertyFloat(state.stencilRef, values, context));
    if (s_StencilSwitch)
        device.SetStencilState(entry.stencil, stencilRef);
    else
        device.SetInactiveStencilRef(stencilRef);
    return channels;
}
