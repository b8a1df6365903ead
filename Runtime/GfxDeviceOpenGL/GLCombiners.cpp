// Texture combiners of the OpenGL device: the packed combiner words of a fixed-function pass's
// texture stages become texture-environment state on the units they use.
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"
#include "Runtime/GfxDeviceOpenGL/GpuProgramGLSL.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#ifndef GL_COMBINE4_NV
// The GL_*_NV fallbacks let the four-argument path compile against GL headers that lack these
// names; whether the driver accepts them is a separate runtime question, answered by
// hasCombine4NV.
#define GL_COMBINE4_NV 0x8503
#endif
#ifndef GL_SOURCE3_RGB_NV
#define GL_SOURCE3_RGB_NV 0x8583
#endif
#ifndef GL_SOURCE3_ALPHA_NV
#define GL_SOURCE3_ALPHA_NV 0x858B
#endif
#ifndef GL_OPERAND3_RGB_NV
#define GL_OPERAND3_RGB_NV 0x8593
#endif
#ifndef GL_OPERAND3_ALPHA_NV
#define GL_OPERAND3_ALPHA_NV 0x859B
#endif

namespace
{
// Indexed by the low two bits of an argument byte, so the order of the entries is part of the
// packed format.
const GLint kCombinerSources[] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
// Indexed by two operand bits: bit 0 picks alpha over colour and bit 1 picks the one-minus form.
// Argument() relies on this order when it forces alpha.
const GLint kCombinerOperands[] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
// Indexed by the low three operation bits of a word without the three-operand flag.
const GLint kCombinerOperations[] = {GL_REPLACE,  GL_MODULATE,    GL_ADD, GL_ADD,
                                     GL_SUBTRACT, GL_INTERPOLATE, GL_ADD, GL_ADD};
// Indexed by ThreeOperandKind(). Entry 0 is plain interpolation, which needs no vendor extension.
const GLint kThreeOperandOperations[] = {GL_INTERPOLATE, GL_MODULATE_ADD_ATI, GL_INTERPOLATE, GL_ADD};

// Bit 15 is the top bit of the operation byte; it changes how the rest of that byte is read.
bool IsThreeOperand(uint32_t word) { return (word & 0x8000u) != 0; }
int ThreeOperandKind(uint32_t word) { return int((word >> 13) & 3u); }

// One argument of a combiner word: its GL source and operand.
struct CombinerArgument
{
    GLint source, operand;
};

// Bits 0-1 of the byte give the source and bits 2-3 the operand; higher bits are masked off. Byte
// 0x05 gives GL_TEXTURE with GL_SRC_ALPHA, for example.
CombinerArgument Argument(uint32_t byte, bool alpha)
{
    unsigned operand = (byte >> 2) & 0x3Fu;
    // Operand 0 becomes 1 and 2 becomes 3, so the one-minus choice survives while the colour
    // operands, which GL refuses for alpha arguments, cannot occur.
    if (alpha)
        operand |= 1u; // alpha arguments read alpha
    return {kCombinerSources[byte & 3u], kCombinerOperands[operand & 3u]};
}

// The names one combiner word sets: the colour or the alpha variants.
struct CombinerNames
{
    // Slot 3 of both arrays is used by the four-argument fallback alone.
    GLenum combine, source[4], operand[4], scale;
};
const CombinerNames kRGBNames = {GL_COMBINE_RGB,
                                 {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_SOURCE3_RGB_NV},
                                 {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV},
                                 GL_RGB_SCALE};
const CombinerNames kAlphaNames = {GL_COMBINE_ALPHA,
                                   {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_SOURCE3_ALPHA_NV},
                                   {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_OPERAND3_ALPHA_NV},
                                   GL_ALPHA_SCALE};

// Writes to whichever texture unit is active, so the caller has to activate the right one first.
void SetArgument(const CombinerNames& names, int slot, CombinerArgument argument)
{
    const GLFunctions& gl = GetGLFunctions();
    gl.TexEnvi(GL_TEXTURE_ENV, names.source[slot], argument.source);
    gl.TexEnvi(GL_TEXTURE_ENV, names.operand[slot], argument.operand);
}

// Unpacks a word from the top: scale in bits 24-31, first argument in 16-23, operation in 8-15,
// second argument in 0-7. For colour, 0x02010103 has scale 2, first GL_TEXTURE, operation 1
// (GL_MODULATE) and second GL_PRIMARY_COLOR: texture times primary colour, doubled.
void ApplyCombinerWord(uint32_t word, bool alpha)
{
    const GLFunctions& gl = GetGLFunctions();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const CombinerNames& names = alpha ? kAlphaNames : kRGBNames;
    const CombinerArgument first = Argument((word >> 16) & 0xFFu, alpha);
    const CombinerArgument second = Argument(word & 0xFFu, alpha);
    const uint32_t operation = (word >> 8) & 0xFFu;
    // The environment mode belongs to the whole unit, not to colour or alpha separately. The
    // colour word sets it, and the caller applies colour before alpha.
    if (!alpha)
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    if (!IsThreeOperand(word))
    {
        uint32_t code = operation & 7u;
        if (alpha && code == 6)
            code = 0; // no alpha form: replace
        gl.TexEnvi(GL_TEXTURE_ENV, names.combine, kCombinerOperations[code]);
        SetArgument(names, 0, first);
        SetArgument(names, 1, second);
    }
    else
    {
        // Rebuilds an argument byte for the third operand: its source is bits 0-1 of the
        // operation, and bits 3-4 pick the operand. The 2n+1 step gives odd operands, so the third
        // argument reads alpha even in a colour word. Operation 0x81 yields byte 5 (texture
        // alpha), 0x89 yields 13 (one minus texture alpha).
        uint32_t thirdByte = (operation & 3u) | ((2u * ((operation >> 3) & 3u) + 1u) << 2);
        const CombinerArgument third = Argument(thirdByte, alpha);
        const int kind = ThreeOperandKind(word);
        // Interpolation computes first x third + second x (1 - third), so the third argument goes
        // in slot 2 as the blend factor.
        if (kind == 0 || caps.gl.hasCombine3ATI)
        {
            SetArgument(names, 0, first);
            SetArgument(names, 1, second);
            gl.TexEnvi(GL_TEXTURE_ENV, names.combine, kThreeOperandOperations[kind]);
            SetArgument(names, 2, third);
        }
        else
        {
            // first x third + second as a sum of two products, the second one times one.
            gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
            SetArgument(names, 0, first);
            SetArgument(names, 2, second);
            gl.TexEnvi(GL_TEXTURE_ENV, names.combine, GL_ADD);
            SetArgument(names, 1, third);
            // A zero source read through a one-minus operand yields the constant one. GL_ADD in
            // this mode computes slot 0 x slot 1 + slot 2 x slot 3, which is why the third
            // argument sits in slot 1 and the second in slot 2.
            gl.TexEnvi(GL_TEXTURE_ENV, names.source[3], GL_ZERO);
            gl.TexEnvi(GL_TEXTURE_ENV, names.operand[3], alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR);
        }
    }
    gl.TexEnvf(GL_TEXTURE_ENV, names.scale, float(word >> 24));
}

// kTexDimAny passes as well, so a binding without a specific dimension does not cause a stage to
// be refused.
bool IsTextureDimensionSupportedGL(int dimension)
{
    switch (dimension)
    {
        case kTexDim2D:
        case kTexDimCube:
        case kTexDimAny: return true;
        case kTexDim3D: return GetGraphicsCaps().has3DTexture;
        default: return false;
    }
}

}

// Two-operand words and interpolation pass on any driver; the other three-operand kinds need one
// of the two extensions that ApplyCombinerWord can use.
bool GfxDeviceGL::IsCombineModeSupported(uint32_t word)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return !(IsThreeOperand(word) && ThreeOperandKind(word) != 0 && !caps.gl.hasCombine3ATI && !caps.gl.hasCombine4NV);
}

// Zero stages are accepted even with a null array. Without properties the texture check is
// skipped, and a stage whose texture name is invalid or has no binding passes it.
bool GfxDeviceGL::AcceptsTextureCombiners(int stageCount, const void* stages,
                                          const Tintral::PropertySheet* properties) const
{
    if (stageCount < 0 || stageCount > GetGraphicsCaps().maxTexUnits || (stageCount > 0 && stages == nullptr))
        return false;
    const RuntimeTextureStage* records = static_cast<const RuntimeTextureStage*>(stages);
    for (int i = 0; i < stageCount; ++i)
        if (!IsCombineModeSupported(records[i].colorCombiner))
            return false;
    if (properties != nullptr)
        for (int i = 0; i < stageCount; ++i)
        {
            TextureBinding binding;
            if (Tintral::FastPropertyName::FromIndex(records[i].texture).IsValid() &&
                Tintral::FindTextureBinding(properties, GetDefaultPassContext(),
                                            Tintral::FastPropertyName::FromIndex(records[i].texture), kTexDimAny,
                                            binding) &&
                !IsTextureDimensionSupportedGL(binding.GetDimension()))
                return false;
        }
    return true;
}

// Returns null when the stages are refused. SetTextureCombiners treats a null handle as a pass
// without texture stages, so a caller that must tell the two apart has to check here.
TextureCombinersHandle GfxDeviceGL::CreateTextureCombiners(int stageCount, const void* stages,
                                                           const Tintral::PropertySheet* properties, bool, bool)
{
    if (!AcceptsTextureCombiners(stageCount, stages, properties))
        return nullptr;
    return NewGLTextureCombiners(stageCount, stages);
}

void GfxDeviceGL::DeleteTextureCombiners(TextureCombinersHandle& combiners) { DeleteGLTextureCombiners(combiners); }

// Looks up everything that depends on the property sheet first, so the second half works from
// plain arrays. Those arrays live on this stack frame and are valid only during the call.
void GfxDeviceGL::SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties)
{
    if (combiners == nullptr)
        return SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
    const GLTextureCombiners& object = *static_cast<const GLTextureCombiners*>(combiners);
    GLCombinerStageBinding bindings[kGLMaxCombinerStages];
    float matrices[kGLMaxCombinerStages][4];
    float colors[kGLMaxCombinerStages][4];
    ResolveGLCombinerStages(static_cast<const RuntimeTextureStage*>(object.stages), object.stageCount, properties,
                            bindings, matrices, colors);
    SetTextureCombinersThreadable(combiners, bindings, matrices, colors);
}

// The three arrays may be null only together with a null handle; otherwise each needs an entry for
// every stage applied. On return unit 0 is active.
void GfxDeviceGL::SetTextureCombinersThreadable(TextureCombinersHandle combiners,
                                                const GLCombinerStageBinding* bindings, const float (*matrices)[4],
                                                const float (*colors)[4])
{
    // Cleared before the early return, so that SetMaterialProperties cannot rebind stages of the
    // previous pass.
    m_CombinerTextureCount = 0;
    m_BlockTexturesBound = false;
    if (combiners == nullptr)
    {
        // A pass without texture stages: no unit may keep sampling the last pass's textures, and
        // a renderer's property block finds no stage to put its textures on.
        const int units = std::min<int>(GetGraphicsCaps().maxTexUnits, kGLMaxTextureUnits);
        for (int unit = 0; unit < units; ++unit)
            DisableTextureUnit(unit);
        if (m_State.activeTextureUnit != 0)
            ActivateTextureUnit(0);
        return;
    }
    const GLTextureCombiners& object = *static_cast<const GLTextureCombiners*>(combiners);
    const RuntimeTextureStage* records = static_cast<const RuntimeTextureStage*>(object.stages);
    const GLFunctions& gl = GetGLFunctions();
    // Matrix loads go to the texture matrix of the active unit while this mode is set, so it must
    // be restored after the loop.
    gl.MatrixMode(GL_TEXTURE);
    m_State.textureMatrixMask = 0;
    const int count = std::min(object.stageCount, kGLMaxCombinerStages);
    for (int i = 0; i < count; ++i)
    {
        // Keeps the pass's own binding, which SetMaterialProperties falls back on when a block
        // does not replace it.
        m_CombinerTextures[i].name = records[i].texture;
        m_CombinerTextures[i].binding = bindings[i];
        // The matrix and environment calls below act on the active unit, so this has to come
        // first.
        ActivateTextureUnit(i);
        SetTexture(kShaderStageFragment, i, i, bindings[i].texture, TextureDimension(bindings[i].dimension & 15),
                   bindings[i].mipBias);
        Matrix4x4f matrix;
        // The first two values scale and the last two offset: in column-major order, elements 0
        // and 5 multiply u and v, while 12 and 13 are added. With values 2, 2, 0.5, 0, a u of 0.25
        // becomes 1.0.
        matrix.m_Data[0] = matrices[i][0];
        matrix.m_Data[5] = matrices[i][1];
        matrix.m_Data[12] = matrices[i][2];
        matrix.m_Data[13] = matrices[i][3];
        gl.LoadMatrixf(matrix.GetPtr());
        // Stages 0 and 2 using the lightmap matrix give a mask of 5.
        if (records[i].usesLightmapMatrix)
            m_State.textureMatrixMask |= 1 << i;

        DeviceStateGL::TextureUnit& unit = m_State.units[i];
        memcpy(unit.envColor, colors[i], sizeof(unit.envColor));
        gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colors[i]);
        // Unchanged words are skipped. The mirror must therefore match what the unit really holds;
        // code that changes the combiner state elsewhere has to update it too.
        if (records[i].colorCombiner != unit.rgbWord)
        {
            ApplyCombinerWord(records[i].colorCombiner, false);
            unit.rgbWord = records[i].colorCombiner;
        }
        if (records[i].alphaCombiner != unit.alphaWord)
        {
            ApplyCombinerWord(records[i].alphaCombiner, true);
            unit.alphaWord = records[i].alphaCombiner;
        }
    }
    // Without this, later matrix loads meant for the model-view matrix would overwrite a texture
    // matrix.
    gl.MatrixMode(GL_MODELVIEW);
    m_CombinerTextureCount = count;
    const int units = std::min<int>(GetGraphicsCaps().maxTexUnits, kGLMaxTextureUnits);
    // Units past the last stage may still be enabled from an earlier pass with more stages and
    // would go on contributing to the result.
    for (int unit = count; unit < units; ++unit)
        DisableTextureUnit(unit);
    if (m_State.activeTextureUnit != 0)
        ActivateTextureUnit(0);
}

// Call it after the pass's combiners are set, since it works on the stages recorded there. Every
// call starts again from the pass's bindings, so an empty block after a non-empty one restores the
// pass's textures.
void GfxDeviceGL::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // A bound program takes the block's values over the pass's.
    if (m_CurrentProgram != nullptr && m_CurrentParameters != nullptr && !block.IsEmpty())
        m_CurrentProgram->ApplyPropertyBlock(*m_CurrentParameters, block);
    // Nothing to undo and nothing to override: the pass's own textures stay bound.
    if (m_CombinerTextureCount == 0 || (block.IsEmpty() && !m_BlockTexturesBound) ||
        IsShaderActive(kShaderStageFragment))
        return;
    // Set again below only if the block supplies a texture. After a restoring call it stays false,
    // and the next empty block returns early.
    m_BlockTexturesBound = false;
    for (int i = 0; i < m_CombinerTextureCount; ++i)
    {
        const CombinerStageTexture& stage = m_CombinerTextures[i];
        TextureID texture = stage.binding.texture;
        TextureDimension dim = TextureDimension(stage.binding.dimension & 15);
        if (Tintral::FastPropertyName::FromIndex(stage.name).IsValid())
            if (const MaterialPropertyBlock::Property* property = LastBlockTextureRecord(block, stage.name))
            {
                texture = block.GetTextureValue(*property);
                // The dimension must come with the replacing texture, while the mip bias stays
                // that of the pass.
                dim = TextureDimension(property->texDim);
                m_BlockTexturesBound = true;
            }
        SetTexture(kShaderStageFragment, i, i, texture, dim, stage.binding.mipBias);
    }
    if (m_State.activeTextureUnit != 0)
        ActivateTextureUnit(0);
}

// The mirror's enabledDim holds the enabled target, kTexDimNone for nothing enabled, or -1 for
// unknown. May leave the given unit active, so callers return to unit 0 afterwards.
void GfxDeviceGL::DisableTextureUnit(int unit)
{
    DeviceStateGL::TextureUnit& mirror = m_State.units[unit];
    if (mirror.enabledDim == kTexDimNone)
        return;
    if (m_ProgramInUse != -1)
    {
        // Fixed-function enables do not matter under a program.
        mirror.enabledDim = -1;
        return;
    }
    const GLFunctions& gl = GetGLFunctions();
    ActivateTextureUnit(unit);
    // With the enabled target unknown, all are switched off. The 3D target is touched only where
    // it is supported, as GL would otherwise raise an error.
    if (mirror.enabledDim == -1)
    {
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_TEXTURE_1D);
        gl.Disable(GL_TEXTURE_CUBE_MAP);
        if (GetGraphicsCaps().has3DTexture)
            gl.Disable(GL_TEXTURE_3D);
    }
    else
        gl.Disable(mirror.enabledDim == kTexDim3D     ? GL_TEXTURE_3D
                   : mirror.enabledDim == kTexDimCube ? GL_TEXTURE_CUBE_MAP
                   : mirror.enabledDim == 1           ? GL_TEXTURE_1D
                                                      : GL_TEXTURE_2D);
    mirror.enabledDim = kTexDimNone;
}
