// Fixed-function passes on the Direct3D 11 device: the state that selects and feeds the
// generated shader pairs, the pair cache, and the copy of built-in values into the pairs'
// constant buffers before a draw.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11InputLayouts.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Programs.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"
#include "Runtime/GfxDeviceGLCommon/GLTextureCombiners.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"

namespace
{
// Limits what SetTextureCombinersThreadable passes on. A combiner object may hold more stages than
// this, and the rest are not drawn: an object with 6 stages sets a stage count of 4.
constexpr int kMaxFixedFunctionStages = 4;

Vector4f VectorOf(const float v[4]) { return Vector4f(v[0], v[1], v[2], v[3]); }
}

// Changes only the key, so the effect shows at the next pair lookup. Separate specular is recorded
// only while lighting is on, so unlit passes do not differ by a setting that has no use there.
void GfxDeviceD3D11::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    m_FixedFunctionKey.lighting = on ? 1 : 0;
    m_FixedFunctionKey.specular = on && separateSpecular ? 1 : 0;
    m_FixedFunctionKey.colorMaterial = colorMaterial;
}

// Stores the material as shader vectors. The alpha of ambient and emission is fixed at 1, while
// diffuse keeps its own. The fourth component of specular carries the shininess, clamped to 0 to 1
// and scaled to 128, so 0.5 is stored as 64.
void GfxDeviceD3D11::SetMaterial(const GfxMaterialParams& params)
{
    m_BuiltinParams.SetVector(kFFVecMaterialAmbient,
                              Vector4f(params.ambient[0], params.ambient[1], params.ambient[2], 1.0f));
    m_BuiltinParams.SetVector(kFFVecMaterialDiffuse, VectorOf(params.diffuse));
    m_BuiltinParams.SetVector(kFFVecMaterialSpecular,
                              Vector4f(params.specular[0], params.specular[1], params.specular[2],
                                       std::clamp(params.shininess, 0.0f, 1.0f) * 128.0f));
    m_BuiltinParams.SetVector(kFFVecMaterialEmission,
                              Vector4f(params.emissive[0], params.emissive[1], params.emissive[2], 1.0f));
}

void GfxDeviceD3D11::SetColor(const float color[4]) { m_BuiltinParams.SetVector(kFFVecColor, VectorOf(color)); }

void GfxDeviceD3D11::SetAmbient(const float ambient[4]) { m_BuiltinParams.SetVector(kFFVecAmbient, VectorOf(ambient)); }

void GfxDeviceD3D11::SetLight(int light, const GfxVertexLight& data)
{
    // Lights past the device's limit or past the eight vector slots are ignored. The same bound of
    // 8 is used in DisableLights and ApplyFixedFunctionParams.
    if (light >= 0 && light < GetGraphicsCaps().maxLights && light < 8)
        SetVertexLightParams(light, data);
}

// Sets the light count as well as clearing the rest, so startLight is the number of lights that
// stay on. With a limit of 8, a start of 3 gives a count of 3 and resets lights 3 to 7. A start
// beyond the limit clears nothing.
void GfxDeviceD3D11::DisableLights(int startLight)
{
    const int maxLights = std::min(GetGraphicsCaps().maxLights, 8);
    const int first = std::clamp(startLight, 0, maxLights);
    m_FixedFunctionKey.lightCount = first;
    for (int light = first; light < maxLights; ++light)
    {
        // The colour is black, so a shader that still reads the slot adds no light; the position
        // is a unit vector along z, never a zero-length direction.
        m_BuiltinParams.SetVector(kFFVecLightColor0 + light, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        m_BuiltinParams.SetVector(kFFVecLightPosition0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

// Stores the settings in full but the mode in effect separately. The two can differ, so the draw
// code tests m_FogMode, not m_Fog.mode.
void GfxDeviceD3D11::EnableFog(const GfxFogParams& fog)
{
    m_Fog = fog;
    // Devices below feature level 10.0 draw fixed-function passes without fog.
    m_FogMode = GetD3D11Runtime().featureLevelIndex < 3 ? 0 : fog.mode;
}

void GfxDeviceD3D11::DisableFog()
{
    m_FogMode = 0;
    m_Fog.mode = 0;
    m_Fog.density = 0.0f;
}

bool GfxDeviceD3D11::AcceptsTextureCombiners(int stageCount, const void* stages, const Tintral::PropertySheet*) const
{
    // Zero stages are accepted even with a null array, while a positive count needs one. The limit
    // is the device's texture units, which may exceed the stages a pair can use.
    return stageCount >= 0 && stageCount <= GetGraphicsCaps().maxTexUnits && (stageCount == 0 || stages != nullptr);
}

TextureCombinersHandle GfxDeviceD3D11::CreateTextureCombiners(int stageCount, const void* stages,
                                                              const Tintral::PropertySheet* properties, bool, bool)
{
    // A refused description gives a null handle, which SetTextureCombiners takes as no texture
    // stages.
    if (!AcceptsTextureCombiners(stageCount, stages, properties))
        return nullptr;
    return NewGLTextureCombiners(stageCount, stages);
}

void GfxDeviceD3D11::DeleteTextureCombiners(TextureCombinersHandle& combiners) { DeleteGLTextureCombiners(combiners); }

// Resolves the stages against the property sheet and hands plain values to the threadable variant.
// The arrays live on this stack frame, so that call must copy what it keeps.
void GfxDeviceD3D11::SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties)
{
    if (combiners == nullptr)
    {
        SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
        return;
    }
    const GLTextureCombiners& object = *static_cast<const GLTextureCombiners*>(combiners);
    GfxTextureBinding bindings[kGLMaxCombinerStages];
    float scaleOffsets[kGLMaxCombinerStages][4] = {};
    float colors[kGLMaxCombinerStages][4] = {};
    ResolveGLCombinerStages(static_cast<const RuntimeTextureStage*>(object.stages), object.stageCount, properties,
                            bindings, scaleOffsets, colors);
    SetTextureCombinersThreadable(combiners, bindings, scaleOffsets, colors);
}

// Fills the stage part of the key and the per-stage vectors, and binds the textures. A null handle
// gives a count of 0, so the loop never touches the other arrays, which may then be null;
// otherwise they need an entry for each stage used.
void GfxDeviceD3D11::SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GfxTextureBinding* bindings,
                                                   const float (*scaleOffsets)[4], const float (*colors)[4])
{
    const auto* object = static_cast<const GLTextureCombiners*>(combiners);
    const auto* records = object != nullptr ? static_cast<const RuntimeTextureStage*>(object->stages) : nullptr;
    const int count = object != nullptr ? std::clamp(object->stageCount, 0, kMaxFixedFunctionStages) : 0;
    FixedFunctionKey& key = m_FixedFunctionKey;
    key.stageCount = count;
    // Flags and masks are built up by OR below, so they start from zero, or bits from the previous
    // combiners would select the wrong pair.
    key.stageFlags = 0;
    key.cubeMask = key.volumeMask = 0;
    for (int i = 0; i < count; ++i)
    {
        // Only the low four bits of the field are taken as the dimension.
        const TextureDimension dimension = TextureDimension(bindings[i].dimension & 15);
        SetTexture(kShaderStageFragment, i, i, bindings[i].texture, dimension, bindings[i].mipBias);
        // One bit per stage: a cube texture on stage 2 sets cubeMask to 4. Dimensions other than
        // cube and 3D leave both bits clear.
        if (dimension == kTexDimCube)
            key.cubeMask |= 1u << i;
        else if (dimension == kTexDim3D)
            key.volumeMask |= 1u << i;
        m_BuiltinParams.SetVector(kFFVecStageScaleOffset0 + i, VectorOf(scaleOffsets[i]));
        m_BuiltinParams.SetVector(kFFVecStageColor0 + i, VectorOf(colors[i]));
        key.colorCombiners[i] = records[i].colorCombiner;
        key.alphaCombiners[i] = records[i].alphaCombiner;
        if (records[i].hasConstantColor)
            key.stageFlags |= 1u << i;
    }
}

// Returns the cached pair for a key or generates and creates it on first use. The result may have
// null shaders when creation failed. The reference stays valid until ReleaseFixedFunctionPrograms,
// since the map stores pointers to separately allocated pairs.
FixedFunctionProgramD3D11& GfxDeviceD3D11::LookupFixedFunctionProgram(const FixedFunctionKey& key)
{
    auto found = m_FixedFunctionPrograms.find(key);
    if (found != m_FixedFunctionPrograms.end())
        return *found->second;
    FixedFunctionProgramD3D11* pair = KAVRI_NEW(FixedFunctionProgramD3D11, kMemShader)();
    // The pair is cached before it is known to work, so a failing key is reported once and not
    // regenerated on each draw.
    m_FixedFunctionPrograms.emplace(key, pair);
    ++m_Counters.fixedFunctionPairsBuilt;
    GenerateFixedFunctionVertexShader(key, pair->stages[0]);
    GenerateFixedFunctionPixelShader(key, pair->stages[1]);
    std::vector<uint8_t>& vertex = pair->stages[0].bytecode;
    std::vector<uint8_t>& pixel = pair->stages[1].bytecode;
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || vertex.empty() || pixel.empty())
    {
        ErrorString("Failed to create fixed function shader pair");
        return *pair;
    }
    HRESULT hr = device->CreateVertexShader(vertex.data(), vertex.size(), nullptr, &pair->vertexShader);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create fixed function vertex shader", uint32_t(hr));
        pair->vertexShader = nullptr;
    }
    hr = device->CreatePixelShader(pixel.data(), pixel.size(), nullptr, &pair->pixelShader);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create fixed function pixel shader", uint32_t(hr));
        pair->pixelShader = nullptr;
    }
    if (pair->vertexShader != nullptr && pair->pixelShader != nullptr)
    {
        char name[64];
        snprintf(name, sizeof(name), "FixedFunctionVS-%d", int(vertex.size()));
        SetDebugNameD3D11(pair->vertexShader, name);
        snprintf(name, sizeof(name), "FixedFunctionPS-%d", int(pixel.size()));
        SetDebugNameD3D11(pair->pixelShader, name);
        // The signature is read from the vertex bytecode, so this has to happen before the
        // bytecode is dropped below.
        pair->inputSignature = GetD3D11ShaderSignatures().Get(vertex.data(), vertex.size());
    }
    else
    {
        ErrorString("Failed to create fixed function shader pair");
        // A pair is used whole or not at all: when one shader failed, the other is released too
        // and both pointers become null.
        if (pair->vertexShader != nullptr)
            pair->vertexShader->Release();
        if (pair->pixelShader != nullptr)
            pair->pixelShader->Release();
        pair->vertexShader = nullptr;
        pair->pixelShader = nullptr;
    }
    // Swapping with an empty vector gives the memory back, which clear would not. The bindings and
    // matrix slots in the stages stay, as ApplyFixedFunctionParams needs them.
    std::vector<uint8_t>().swap(vertex);
    std::vector<uint8_t>().swap(pixel);
    return *pair;
}

// Computes derived values, then copies what the pair's shaders read into the CPU copies of their
// constant buffers. It fills m_FixedFunctionConstants, so BeforeDrawCall runs it ahead of the
// matrix write and the upload.
void GfxDeviceD3D11::ApplyFixedFunctionParams(FixedFunctionProgramD3D11& pair)
{
    BuiltinShaderParamValues& values = m_BuiltinParams;
    if (m_FogMode != 0)
    {
        const float range = m_Fog.end - m_Fog.start;
        // A range near zero would make the divisions blow up, so the linear terms become 0 then.
        // With start 10 and end 110 they are -0.01 and 1.1, and -0.01 * d + 1.1 falls from 1 at
        // distance 10 to 0 at 110.
        const bool linear = m_FogMode == 1 && std::fabs(range) > 0.0001f;
        values.SetVector(kFFVecFogParams, Vector4f(m_Fog.density * 1.2011224f, m_Fog.density * 1.4426950f,
                                                   linear ? -1.0f / range : 0.0f, linear ? m_Fog.end / range : 0.0f));
        values.SetVector(kFFVecFogColor, VectorOf(m_Fog.color));
    }
    if (m_FixedFunctionKey.lighting)
        for (int i = 0; i < m_FixedFunctionKey.lightCount && i < 8; ++i)
        {
            const Vector4f& color = values.GetVector(kFFVecLightColor0 + i);
            // The halved colour goes to its own slot. Halving in place would darken the lights
            // further with every draw.
            values.SetVector(kFFVecScaledLightColor0 + i,
                             Vector4f(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, color.w * 0.5f));
        }
    m_CurrentSignature = pair.inputSignature;
    for (StageConstants& constants : m_FixedFunctionConstants)
        constants = StageConstants();
    const int stages[2] = {kShaderStageVertex, kShaderStageFragment};
    for (int i = 0; i < 2; ++i)
    {
        const FixedFunctionStageProgram& program = pair.stages[i];
        StageConstants& constants = m_FixedFunctionConstants[stages[i]];
        // Only the vertex stage gets built-in matrices. The pointer leads into the pair, so it is
        // valid only as long as the pair is.
        if (i == 0)
            constants.matrices = &program.matrices;
        // A pixel stage without bindings needs no buffer. The vertex stage gets one even then,
        // because WriteBuiltinMatrices needs a buffer to write to.
        if (program.bindings.empty() && i == 1)
            continue;
        ConstantBufferD3D11& cb = GetConstantBuffer(Tintral::FastPropertyName(program.bufferName).index,
                                                    program.bufferSize, program.bufferName);
        for (const FixedFunctionBinding& binding : program.bindings)
        {
            const Vector4f& value = values.GetVector(binding.vector);
            // A binding reads from one vector, so at most 16 bytes are copied; a size of 8 takes x
            // and y. The bounds test skips a binding that does not fit, and the comparison avoids
            // an upload when nothing changed.
            const size_t size = size_t(std::min(binding.size, 16));
            if (size_t(binding.offset) + size <= cb.data.size() &&
                memcmp(cb.data.data() + binding.offset, &value.x, size) != 0)
            {
                memcpy(cb.data.data() + binding.offset, &value.x, size);
                cb.dirty = true;
            }
        }
        // This is the stage's only buffer, so it lands in slot 0, and matrix slots must name
        // constant buffer 0 to be written.
        constants.buffers.push_back(&cb);
    }
}

// Frees the pairs and their shaders. ApplyFixedFunctionParams leaves matrix pointers into the
// pairs in m_FixedFunctionConstants, so those must not be read afterwards until it has run again.
// Input signatures are not released here.
void GfxDeviceD3D11::ReleaseFixedFunctionPrograms()
{
    for (auto& entry : m_FixedFunctionPrograms)
    {
        FixedFunctionProgramD3D11* pair = entry.second;
        if (pair->vertexShader != nullptr)
            pair->vertexShader->Release();
        if (pair->pixelShader != nullptr)
            pair->pixelShader->Release();
        KAVRI_DELETE(pair, kMemShader);
    }
    m_FixedFunctionPrograms.clear();
}
