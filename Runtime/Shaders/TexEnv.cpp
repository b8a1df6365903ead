/*
 * Keeps the state of one texture property and turns it into the binding the device receives. An
 * assignment stores the requested ID, works out the ID really in use (falling back on a default
 * texture property when the request is 0), copies UV scale and mip bias from the texture object
 * and registers with it. From then on the texture can push new values through the link until the
 * environment unregisters. PrepareBinding is the last step and settles what is still unbound.
 * Everything known about texture objects passes through one shared table of hooks, whose entries
 * may be null and are tested before each call.
 */
#include "Runtime/Shaders/TexEnv.h"
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

TextureEnvironmentHooks& GetTextureEnvironmentHooks()
{
    static TextureEnvironmentHooks s_Hooks;
    return s_Hooks;
}

Vector4f GetNoTextureDecodeValues()
{
    // A texture of the default usage at full intensity (1 stays 1 in either colour space).
    return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
}

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "?";
}

namespace Tintral
{
TexEnv::TexEnv(const char* defaultTextureName, int dimension) : m_Dimension(dimension), m_PropertyDimension(dimension)
{
    if (defaultTextureName && defaultTextureName[0] != '\0')
        m_DefaultName.Init(defaultTextureName);
}

// The link base is default-constructed on purpose: the index in it belongs to the other
// environment's registration, and a copy of it would make RemoveTexEnvUser hand the wrong index to
// the texture.
TexEnv::TexEnv(const TexEnv& other)
    : TextureEnvironmentLink(), m_Dimension(other.m_Dimension), m_PropertyDimension(other.m_PropertyDimension),
      m_AssignedTexture(other.m_AssignedTexture), m_TextureInUse(other.m_TextureInUse), m_UVScaleX(other.m_UVScaleX),
      m_UVScaleY(other.m_UVScaleY), m_MipBias(other.m_MipBias), m_ScaleX(other.m_ScaleX), m_ScaleY(other.m_ScaleY),
      m_OffsetX(other.m_OffsetX), m_OffsetY(other.m_OffsetY), m_DefaultName(other.m_DefaultName)
{
    TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks();
    if (other.m_LinkedTexture && hooks.addUser)
        hooks.addUser(*other.m_LinkedTexture, *this);
}

void TexEnv::MarkOwnerDirty()
{
    if (m_Owner)
        m_Owner->MarkCachedStateDirty();
}

Vector4f TexEnv::GetScaleOffsetVector() const
{
    // The offset is not multiplied by the UV scale: scale 2 with UV scale 0.5 gives 1, while an
    // offset of 0.25 stays 0.25.
    return Vector4f(m_ScaleX * m_UVScaleX, m_ScaleY * m_UVScaleY, m_OffsetX, m_OffsetY);
}

void TexEnv::WriteScaleOffset()
{
    if (m_ScaleOffset)
        *m_ScaleOffset = GetScaleOffsetVector();
}

void TexEnv::SetTextureInfo(TextureID texture, int dimension, Texture* object, Vector4f* scaleOffset)
{
    m_ScaleOffset = scaleOffset;
    m_AssignedTexture = texture;
    TextureID inUse = texture;
    // A default name that is built in but not a texture matches neither branch and leaves ID 0, as
    // does a built-in texture without a device; PrepareBinding then picks the default texture.
    if (texture == 0 && m_DefaultName.IsValid())
    {
        if (m_DefaultName.IsBuiltinTexture())
        {
            if (IsGfxDevice())
                inUse = GetRealGfxDevice().GetBuiltinParamValues().texEnvs[m_DefaultName.BuiltinIndex()].texture;
        }
        else if (!m_DefaultName.IsBuiltin())
        {
            const PropertySheet* global = GetDefaultPassContext().properties;
            const TexEnv* fallback = global ? global->GetTexEnv(m_DefaultName) : nullptr;
            // This takes the ID the global property has now. A later change of that property shows
            // here only after another SetTextureInfo.
            inUse = fallback ? fallback->m_TextureInUse : 0;
        }
    }
    // Back to neutral values first, so that an ID without an object does not inherit the UV scale
    // and bias of the texture shown before.
    m_UVScaleX = m_UVScaleY = 1.0f;
    m_MipBias = 0.0f;
    m_TextureInUse = inUse;
    m_Dimension = dimension;

    if (!object)
    {
        RemoveTexEnvUser();
        return;
    }
    TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks();
    if (hooks.describeTexture)
    {
        TexEnvTextureInfo info;
        hooks.describeTexture(*object, info);
        m_UVScaleX = info.uvScaleX;
        m_UVScaleY = info.uvScaleY;
        m_MipBias = info.mipBias;
    }
    // The same object keeps its existing registration. For another one the old link goes first,
    // since the environment has room for a single texture and index.
    if (object != m_LinkedTexture)
    {
        RemoveTexEnvUser();
        if (hooks.addUser)
            hooks.addUser(*object, *this);
    }
    if (m_PropertyDimension != kTexDimAny && m_PropertyDimension != dimension)
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match",
                           GetTextureDimensionName(dimension), GetTextureDimensionName(m_PropertyDimension)));
}

// The dimension is left as it was, so PrepareBinding reports the one last set; a caller binding
// another kind of texture sets it separately.
void TexEnv::SetTextureIDDirect(TextureID texture, float uvScaleX, float uvScaleY)
{
    RemoveTexEnvUser();
    m_TextureInUse = texture;
    m_MipBias = 0.0f;
    m_UVScaleX = uvScaleX;
    m_UVScaleY = uvScaleY;
    m_ScaleOffset = nullptr;
}

void TexEnv::SetTextureScale(float x, float y)
{
    // Both components must be near 1 to be snapped: (1.0000005, 2) is stored unchanged.
    if (std::fabs(x - 1.0f) <= 1e-6f && std::fabs(y - 1.0f) <= 1e-6f)
        x = y = 1.0f;
    m_ScaleX = x;
    m_ScaleY = y;
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (std::fabs(x) <= 1e-6f && std::fabs(y) <= 1e-6f)
        x = y = 0.0f;
    m_OffsetX = x;
    m_OffsetY = y;
}

// Writes the component as given, without the snapping of the two setters above; an index outside
// 0..3 is ignored.
void TexEnv::SetScaleOffsetComponent(int index, float value)
{
    float* const parts[4] = {&m_ScaleX, &m_ScaleY, &m_OffsetX, &m_OffsetY};
    if (index >= 0 && index < 4)
        *parts[index] = value;
}

void TexEnv::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    WriteScaleOffset();
    MarkOwnerDirty();
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    MarkOwnerDirty();
}

// Does nothing when unlinked, so repeated calls and the destructor are harmless. The hook runs
// before the link is cleared because it needs the texture and the index.
void TexEnv::RemoveTexEnvUser()
{
    if (!m_LinkedTexture)
        return;
    TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks();
    if (hooks.removeUser)
        hooks.removeUser(*m_LinkedTexture, *this, m_LinkIndex);
    m_LinkedTexture = nullptr;
    m_LinkIndex = 0;
}

void TexEnv::PrepareBinding(TextureBinding& binding)
{
    if (m_TextureInUse == 0)
    {
        TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks();
        // The default ID is stored, not just bound, so later calls skip the lookup until another
        // texture is set. It is chosen by the property's dimension, while the binding's flags
        // carry the current dimension.
        m_TextureInUse = hooks.getDefaultTextureID ? hooks.getDefaultTextureID(m_PropertyDimension) : 0;
        if (m_Dimension == kTexDimNone || m_Dimension == kTexDimAny)
            m_Dimension = kTexDim2D;
    }
    binding.texture = m_TextureInUse;
    binding.mipBias = m_MipBias;
    binding.SetDimension(m_Dimension);
}
}

void SetTextureAndTexel(Tintral::TexEnv& texEnv, Texture* texture, Vector4f& texel, int texelBuiltinIndex,
                        Vector4f& decode, int decodeBuiltinIndex)
{
    if (!texture)
    {
        // ID 0 still goes through the default texture property. The texel and decode vectors, here
        // and on the device, keep their last values.
        texEnv.SetTextureInfo(0, texEnv.GetDimension(), nullptr, nullptr);
        return;
    }
    TexEnvTextureInfo info;
    if (TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks(); hooks.describeTexture)
        hooks.describeTexture(*texture, info);
    texEnv.SetTextureInfo(info.texture, info.dimension, texture, nullptr);
    texel = Vector4f(info.texelSizeX, info.texelSizeY, float(info.width), float(info.height));
    decode = info.decodeValues;
    // The caller's vectors are already filled at this point; only the device's copies need a
    // device.
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& builtins = GetRealGfxDevice().GetBuiltinParamValues();
    if (texelBuiltinIndex >= 0 && texelBuiltinIndex < kBuiltinVectorCount)
        builtins.SetVector(texelBuiltinIndex, texel);
    if (decodeBuiltinIndex >= 0 && decodeBuiltinIndex < kBuiltinVectorCount)
        builtins.SetVector(decodeBuiltinIndex, decode);
}

bool IsTextureDimensionSupported(int dimension) { return dimension != kTexDim3D || GetGraphicsCaps().has3DTexture; }

// Bits 16-23 hold the first source and operand, bits 0-7 the second, bits 24-31 the scale. For
// example 0x02010100 gives source 1 and operand 0, then source 0 and operand 0, operation 1
// (multiply) and scale 2.
TextureCombinerParts UnpackTextureCombiner(uint32_t word)
{
    TextureCombinerParts parts;
    parts.sources[0] = int((word >> 16) & 3u);
    parts.operands[0] = int((word >> 18) & 0x3Fu);
    parts.sources[1] = int(word & 3u);
    parts.operands[1] = int((word >> 2) & 0x3Fu);
    parts.scale = int(word >> 24);
    // Bit 15 marks the three-source form, in which bits 8-14 no longer hold an operation number
    // but the third source, its operand and the choice between multiply-add and interpolate.
    if (word & (1u << 15))
    {
        parts.sources[2] = int((word >> 8) & 3u);
        // Two bits map to odd operands only: 0 becomes 1 (alpha) and 1 becomes 3 (one minus
        // alpha).
        parts.operands[2] = int((word >> 11) & 3u) * 2 + 1;
        parts.operation = (word & ((1u << 13) | (1u << 14))) ? 8 : 5;
    }
    else
        parts.operation = int((word >> 8) & 0xFFu);
    return parts;
}
