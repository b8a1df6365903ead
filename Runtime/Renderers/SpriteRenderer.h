#pragma once
// SpriteRenderer (class 212): draws one sprite at its game object's transform, tinted by a colour
// that reaches the shader through the vertex colour, with the sprite's texture bound as
// "_MainTex" in the renderer's property block. A single draw streams the sprite's vertices, in
// its own space, through the device's dynamic buffer; a run of sprite renderers handed over
// together is merged into dynamic batches of at most 2,048 indices, transformed on the CPU.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/Renderers/Renderer.h"

class GfxDevice;
class MaterialPropertyBlock;
class Texture2D;

class SpriteRenderer : public Renderer
{
    REGISTER_SEALED_CLASS(SpriteRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(SpriteRenderer)

public:
    // The largest index count of one dynamic batch of sprites.
    static const int kSpriteBatchIndexLimit = 2048;

    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    // Looks up the default material once graphics exist.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // One material slot holding the default material (empty when it was not found).
    void SmartReset() override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return true; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;

    // Nothing when the ID is the current sprite's; else stores it, marks the bounds changed and
    // binds the new sprite's texture in the property block.
    void SetSprite(int spriteInstanceID);
    Sprite* GetSprite() const { return m_Sprite; }
    int GetSpriteInstanceID() const { return m_Sprite.GetInstanceID(); }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    // True with the sprite's counts when it resolves and has vertices and indices; else false
    // with zeros (or null pointers).
    bool GetGeometryCounts(int& indexCount, int& vertexCount) const;
    bool GetGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const;

    // The bounds of the sprite in its own space; a zero box without one.
    AABB CalculateLocalAABB() const;

    static PPtr<Kavri::Material> GetDefaultMaterial();

protected:
    // The world matrix of the transform with the non-uniform bit set and the uniform and
    // mirroring bits cleared; the world box from all eight corners.
    void UpdateTransformInfo() override;

private:
    void UpdateSpriteTextureProperties();
    MaterialPropertyBlock& GetOwnPropertyBlock();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    MaterialPropertyBlock* m_OwnProperties = nullptr;
};

// One sprite's geometry through the device's dynamic buffer, in its own space (the caller sets the
// world matrix), tinted by the colour; the property block (when given) reaches the device right
// before the draw. Nothing for a sprite without vertices or indices.
void DrawSingleSprite(GfxDevice& device, const ChannelAssigns& channels, const SpriteRenderData& data,
                      const ColorRGBAf& color, const MaterialPropertyBlock* properties);
// "_MainTex" (the texture's unscaled ID as a 2D texture) and "_MainTex_TexelSize" (texel width,
// texel height, data width, data height); a null texture gives ID 0 and zeros.
void SetSpriteTextureProperties(MaterialPropertyBlock& block, Texture2D* texture);
// Position, colour and the first texture coordinate always; normal and tangent when the pass
// reads them.
uint32_t GetSpriteChannelMask(const ChannelAssigns& channels);
// The colour as the device's vertex colour: turned into linear space first when rendering in
// linear space (alpha unchanged), red and blue exchanged for devices that read BGRA.
ColorRGBA32 ColorToDeviceColor32(const ColorRGBAf& color);
// Writes the sprite's vertices in the packed layout of the mask with the colour, and the
// constant normal (0, 0, -1) and tangent (1, 0, 0, -1) when the mask has them.
void WriteSpriteVertices(uint8_t* out, uint32_t channelMask, const SpriteVertex* vertices, size_t count,
                         const ColorRGBA32& color);
