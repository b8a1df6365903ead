#pragma once
// Texture environments: the value of one texture property. An environment says which texture
// it binds (by device TextureID), of which dimension, with which scale, offset, UV scale and
// mip bias, and which texture property to fall back on while nothing is assigned. Property
// sheets own them (PropertySheet.h); the device receives a TextureBinding prepared from one
// whenever a pass samples the property.
//
// An environment that shows a texture object is registered in that texture's list of users
// (TextureEnvironmentLink), so a change of the texture's UV scale or mip bias reaches it. The
// texture classes live in a higher layer: they describe themselves and keep their user lists
// through TextureEnvironmentHooks, which they fill when they are registered.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"

class Texture;

// The side of a texture environment that the texture it shows keeps in touch with: the link
// back (texture and index among the texture's users) and the two values the texture pushes.
class TextureEnvironmentLink
{
public:
    virtual void SetMipBias(float bias) = 0;
    virtual void SetUVScale(float x, float y) = 0;

    Texture* m_LinkedTexture = nullptr;
    int m_LinkIndex = 0;

protected:
    ~TextureEnvironmentLink() = default;
};

// What an environment needs to know of a texture object.
struct TexEnvTextureInfo
{
    TextureID texture = 0;
    int dimension = kTexDimNone;
    float uvScaleX = 1.0f, uvScaleY = 1.0f;
    float mipBias = 0.0f;
    float texelSizeX = 1.0f, texelSizeY = 1.0f;
    int width = 1, height = 1; // as on the device
    Vector4f decodeValues{1.0f, 0.01f, 0.0f, 0.0f};
};

// Filled by the texture layer: its class registration fills the descriptions, the user lists and
// the instance IDs; the making of the built-in textures fills the default textures. Without them
// an environment can only bind raw texture IDs, and unbound environments bind texture 0.
struct TextureEnvironmentHooks
{
    void (*describeTexture)(const Texture& texture, TexEnvTextureInfo& out) = nullptr;
    void (*addUser)(Texture& texture, TextureEnvironmentLink& user) = nullptr;
    void (*removeUser)(Texture& texture, TextureEnvironmentLink& user, int index) = nullptr;
    // The built-in default texture of a dimension (0 when there is none): grey 2D, 3D and cube
    // textures, "any" taking the 2D one.
    TextureID (*getDefaultTextureID)(int dimension) = nullptr;
    // The texture behind a stored instance ID (loaded when not in memory), or null when the ID
    // names none (materials' saved texture references; without the hook they resolve to none).
    Texture* (*resolveTexture)(int instanceID) = nullptr;
    int (*getInstanceID)(const Texture& texture) = nullptr;
};
TextureEnvironmentHooks& GetTextureEnvironmentHooks();

// The decode values of "no texture" (what an unbound "_HDR" companion holds).
Vector4f GetNoTextureDecodeValues();

// The device binding of a texture environment: texture, mip bias, and the dimension in the low
// 4 bits of the flags (12 bytes; packed into program value buffers).
struct TextureBinding
{
    TextureID texture = 0;
    float mipBias = 0.0f;
    uint32_t flags = 0;

    int GetDimension() const { return int(flags & 0xFu); }
    void SetDimension(int dimension) { flags = (flags & ~0xFu) | (uint32_t(dimension) & 0xFu); }
};
static_assert(sizeof(TextureBinding) == 12, "texture bindings are packed into value buffers");

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "?" outside 0..5.
const char* GetTextureDimensionName(int dimension);

namespace Tintral
{
class PropertySheet;

class TexEnv final : public TextureEnvironmentLink
{
public:
    // No texture, dimension 0, property dimension 5 (any), unit scales, zero offset.
    TexEnv() = default;
    // From a texture property's declaration: its default texture's name (null or empty: none)
    // and its declared dimension.
    TexEnv(const char* defaultTextureName, int dimension);
    // Copies everything but the owner and "_ST" pointer and registers with the same texture.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv() { RemoveTexEnvUser(); }

    // Binds an assigned ID (0: the default texture property's, as found in the global sheet or
    // the device's built-in slot) of the dimension, registering with the texture object when
    // one is given. A texture whose dimension the property does not accept is logged and bound
    // all the same.
    void SetTextureInfo(TextureID texture, int dimension, Texture* object, Vector4f* scaleOffset);
    // A raw ID without a texture object (render targets): unregisters, mip bias 0, the UV scale
    // given, no "_ST" companion.
    void SetTextureIDDirect(TextureID texture, float uvScaleX, float uvScaleY);
    // Within 1e-6 of (1, 1) stores exactly (1, 1).
    void SetTextureScale(float x, float y);
    // Within 1e-6 of (0, 0) stores exactly (0, 0).
    void SetTextureOffset(float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetScaleOffsetComponent(int index, float value);
    void SetUVScale(float x, float y) override;
    void SetMipBias(float bias) override;
    void RemoveTexEnvUser();
    // Resolves an unbound environment to the default texture of its property dimension (a
    // dimension of 0 or 5 then becomes 2) and writes ID, mip bias and dimension.
    void PrepareBinding(TextureBinding& binding);

    // (scale x times UV scale x, scale y times UV scale y, offset x, offset y).
    Vector4f GetScaleOffsetVector() const;
    void SetOwner(PropertySheet* owner) { m_Owner = owner; }
    void SetScaleOffsetCompanion(Vector4f* scaleOffset) { m_ScaleOffset = scaleOffset; }

    int GetDimension() const { return m_Dimension; }
    void SetDimension(int dimension) { m_Dimension = dimension; }
    int GetPropertyDimension() const { return m_PropertyDimension; }
    void SetPropertyDimension(int dimension) { m_PropertyDimension = dimension; }
    TextureID GetAssignedTextureID() const { return m_AssignedTexture; }
    TextureID GetActiveTextureID() const { return m_TextureInUse; }
    Texture* GetTexture() const { return m_LinkedTexture; }
    FastPropertyName GetDefaultTextureName() const { return m_DefaultName; }
    void SetDefaultTextureName(FastPropertyName name) { m_DefaultName = name; }
    float GetMipBias() const { return m_MipBias; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    float GetOffsetX() const { return m_OffsetX; }
    float GetOffsetY() const { return m_OffsetY; }

private:
    void MarkOwnerDirty();
    void WriteScaleOffset();

    int m_Dimension = kTexDimNone;
    int m_PropertyDimension = kTexDimAny;
    TextureID m_AssignedTexture = 0;
    TextureID m_TextureInUse = 0;
    PropertySheet* m_Owner = nullptr;
    Vector4f* m_ScaleOffset = nullptr;
    float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
    float m_MipBias = 0.0f;
    float m_ScaleX = 1.0f, m_ScaleY = 1.0f;
    float m_OffsetX = 0.0f, m_OffsetY = 0.0f;
    FastPropertyName m_DefaultName;
};
}

// Binds a globally bound texture (render targets as global textures): the environment takes the
// texture's ID and dimension; its texel vector (texel width, texel height, width, height) goes
// to `texel` and, with a built-in index of 0 or more, to that built-in vector of the device; its
// decode values to `decode` and the built-in vector of the second index. A null texture only
// clears the binding.
void SetTextureAndTexel(Tintral::TexEnv& texEnv, Texture* texture, Vector4f& texel, int texelBuiltinIndex,
                        Vector4f& decode, int decodeBuiltinIndex);

// False only for 3D textures on a device without them.
bool IsTextureDimensionSupported(int dimension);

// The fixed-function combiner word of a texture stage, unpacked for the back-ends. Operations:
// 0 replace, 1 multiply, 2 add, 4 subtract, 5 interpolate, 8 multiply-add. Operands: 0 colour,
// 1 alpha, 2 one minus colour, 3 one minus alpha.
struct TextureCombinerParts
{
    int operation = 0;
    int sources[3] = {0, 0, 0};
    int operands[3] = {0, 0, 0};
    int scale = 0;
};
TextureCombinerParts UnpackTextureCombiner(uint32_t word);
