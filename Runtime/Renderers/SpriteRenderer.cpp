/*
 * Draws sprites by streaming their geometry to the device at draw time. Loading or changing a
 * sprite marks the bounds dirty and writes its texture into a property block owned by the
 * renderer. Render passes one sprite to DrawSingleSprite, while RenderMultiple cuts a run of items
 * into ranges and passes them to DrawSpriteBatch. Both paths take their vertex layout from
 * GetSpriteChannelMask and their tint from ColorToDeviceColor32. A batch may read the sprites'
 * arrays after the call has returned, so a fence recorded on the sprite guards them until then.
 */
#include "Runtime/Renderers/SpriteRenderer.h"
#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Filled by LoadDefaultSpriteMaterial and emptied by CleanupClass. SmartReset copies the
// reference, so a renderer reset before the lookup keeps an empty slot even after the material is
// found.
PPtr<Kavri::Material> s_DefaultSpriteMaterial;

void LoadDefaultSpriteMaterial()
{
    if (IsBuiltinResourceManagerInitialized())
        s_DefaultSpriteMaterial =
            GetBuiltinResourceManager().FindResourceByName(ClassID(Material), "Sprites-Default.mat");
}

// The sprite of a batch item's renderer, when it resolves (loading it when it is not in memory).
Sprite* ResolveSprite(const BaseRenderer* renderer)
{
    // The static cast relies on the run holding sprite renderers only.
    return renderer != nullptr ? static_cast<const SpriteRenderer*>(renderer)->GetSprite() : nullptr;
}

VertexDeclaration* SpriteVertexDeclaration(GfxDevice& device, uint32_t mask)
{
    return device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(mask));
}

void DrawSpriteBatch(const RenderMultipleMeshItem* items, int count, int indexTotal, int vertexTotal,
                     const ChannelAssigns& channels)
{
    if (indexTotal == 0 || vertexTotal == 0 || count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The first item's property block stands for the whole batch.
    if (items[0].renderer != nullptr && items[0].renderer->GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*items[0].renderer->GetCustomProperties());
    const uint32_t mask = GetSpriteChannelMask(channels);
    const uint32_t stride = GetVertexStride(mask);
    // The fence number is read before the loop so that the sprites can record it, and the
    // InsertCPUFence after the batch is its counterpart. The insert has to stay behind
    // EndDynamicBatching, or the fence could pass while the arrays are still to be read.
    const uint32_t fence = device.GetNextCPUFence();
    // The totals are announced before any sprite is added, so they must be sums over the same
    // items that the loop below adds.
    device.BeginDynamicBatching(channels, mask, stride, SpriteVertexDeclaration(device, mask), vertexTotal, indexTotal,
                                kPrimitiveTriangles);
    for (int i = 0; i < count; ++i)
    {
        const SpriteRenderer* renderer = static_cast<const SpriteRenderer*>(items[i].renderer);
        int indexCount = 0, vertexCount = 0;
        // This skips the same items that RenderMultiple left out of the totals. It also ensures
        // that the sprite fetched below is not null.
        if (renderer == nullptr || !renderer->GetGeometryCounts(indexCount, vertexCount))
            continue;
        Sprite* sprite = renderer->GetSprite();
        const SpriteRenderData& data = sprite->GetRenderData();
        // A threaded device reads the sprite's own arrays on its render thread, after this loop
        // has moved on: the sprite waits on the fence before it frees them. Nothing the next
        // item writes may stand in for them (each item's colour would become the last one's).
        sprite->RecordCPUFence(fence);
        const ColorRGBA32 color = ColorToDeviceColor32(renderer->GetColor());
        uint32_t packed;
        // Copying the bytes keeps them in memory order whatever the machine's byte order, and the
        // packed word is then passed by value.
        std::memcpy(&packed, &color, sizeof(packed));
        device.AddSpriteToDynamicBatch(items[i].matrix, data.vertices.data(), vertexCount, data.indices.data(),
                                       indexCount, packed);
    }
    device.EndDynamicBatching(0);
    device.InsertCPUFence();
}
} // namespace

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererSprite, label, mode)
{
    m_CastShadows = kShadowCastingOff;
    m_ReceiveShadows = false;
}

SpriteRenderer::~SpriteRenderer()
{
    // The base class pointer may refer to the owned block, so it is cleared before the delete and
    // the base destructor cannot meet a dangling pointer. A block that belongs to someone else is
    // left alone.
    if (m_OwnProperties != nullptr)
    {
        if (m_CustomProperties == m_OwnProperties)
            m_CustomProperties = nullptr;
        KAVRI_DELETE(m_OwnProperties, kMemRenderer);
    }
}

void SpriteRenderer::InitializeClass()
{
    GlobalCallbacks::Get().afterGraphicsInitialized.Register(&LoadDefaultSpriteMaterial);
}

void SpriteRenderer::CleanupClass() { s_DefaultSpriteMaterial = PPtr<Kavri::Material>(); }

PPtr<Kavri::Material> SpriteRenderer::GetDefaultMaterial() { return s_DefaultSpriteMaterial; }

void SpriteRenderer::SmartReset()
{
    Super::SmartReset();
    // The new slot holds no valid value after the uninitialized resize, so the assignment has to
    // follow at once.
    m_Materials.resize_uninitialized(1);
    m_Materials[0] = s_DefaultSpriteMaterial;
}

void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer writes the sprite reference directly and bypasses SetSprite, so the two side
    // effects of SetSprite are repeated here.
    SetBoundsDirty();
    UpdateSpriteTextureProperties();
}

// Creates the block at first use and keeps it until the destructor. Each call also points
// m_CustomProperties back at it, so a block installed there by other code is replaced, not merged.
MaterialPropertyBlock& SpriteRenderer::GetOwnPropertyBlock()
{
    if (m_OwnProperties == nullptr)
        m_OwnProperties = KAVRI_NEW(MaterialPropertyBlock, kMemRenderer)(kMemRenderer);
    m_CustomProperties = m_OwnProperties;
    return *m_OwnProperties;
}

void SpriteRenderer::UpdateSpriteTextureProperties()
{
    Sprite* sprite = m_Sprite;
    // Returning here means that no block is allocated before the renderer has a sprite that
    // resolves.
    if (sprite == nullptr)
        return;
    MaterialPropertyBlock& block = GetOwnPropertyBlock();
    SetSpriteTextureProperties(block, sprite->GetRenderData().texture);
    // The hash has to follow the replacements, or it would still describe the former texture.
    block.ComputeHash();
}

void SpriteRenderer::SetSprite(int spriteInstanceID)
{
    if (spriteInstanceID == m_Sprite.GetInstanceID())
        return;
    m_Sprite = PPtr<Sprite>(spriteInstanceID);
    SetBoundsDirty();
    UpdateSpriteTextureProperties();
}

bool SpriteRenderer::GetGeometryCounts(int& indexCount, int& vertexCount) const
{
    const Sprite* sprite = m_Sprite;
    if (sprite != nullptr && !sprite->GetRenderData().vertices.empty() && !sprite->GetRenderData().indices.empty())
    {
        indexCount = int(sprite->GetRenderData().indices.size());
        vertexCount = int(sprite->GetRenderData().vertices.size());
        return true;
    }
    indexCount = 0;
    vertexCount = 0;
    return false;
}

bool SpriteRenderer::GetGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const
{
    int indexCount = 0, vertexCount = 0;
    if (!GetGeometryCounts(indexCount, vertexCount))
    {
        vertices = nullptr;
        indices = nullptr;
        return false;
    }
    // GetGeometryCounts has just succeeded, so the reference resolves. The pointers handed out
    // stay owned by the sprite and last no longer than its arrays.
    const SpriteRenderData& data = static_cast<const Sprite*>(m_Sprite)->GetRenderData();
    vertices = data.vertices.data();
    indices = data.indices.data();
    return true;
}

AABB SpriteRenderer::CalculateLocalAABB() const
{
    const Sprite* sprite = m_Sprite;
    return sprite != nullptr ? sprite->GetBounds(0.0f, 0.0f) : AABB::zero;
}

void SpriteRenderer::UpdateTransformInfo()
{
    // The dirty flags are read here but not cleared. Without a transform the matrix is the
    // identity, yet the type still ends up as non-uniform.
    if (m_TransformDirty)
    {
        Transform* transform =
            m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
        TransformType type = kScaleNone;
        if (transform != nullptr)
            type = transform->CalculateTransformMatrix(m_TransformInfo.worldMatrix);
        else
            m_TransformInfo.worldMatrix = Matrix4x4f::identity;
        // Sprites are drawn without back-face winding flips: a mirrored sprite keeps its
        // triangles' order, and the matrix is treated as non-uniformly scaled.
        m_TransformInfo.transformType =
            TransformType((int(type) & ~(int(kScaleUniform) | int(kScaleMirrored))) | int(kScaleNonUniform));
    }
    if (m_BoundsDirty)
        m_TransformInfo.localAABB = CalculateLocalAABB();
    // The world box depends on both the matrix and the local box, so it is recomputed whichever of
    // the two was dirty.
    TransformAABBSlow(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void SpriteRenderer::Render(int, const ChannelAssigns& channels)
{
    Sprite* sprite = m_Sprite;
    // The current custom block is passed, not the owned one, so a block that other code installed
    // later takes effect.
    if (sprite != nullptr && IsGfxDevice())
        DrawSingleSprite(GetGfxDevice(), channels, sprite->GetRenderData(), m_Color, m_CustomProperties);
}

// Splits the run greedily: the items from start up to i are pending, and the totals cover those
// that have geometry. With three sprites of 900 indices, the first two reach 1,800 and the third
// would make 2,700, above 2,048. The two are drawn, start moves to the third and the totals return
// to 0. As i did not advance, the loop meets the third again, counts its 900, and the call after
// the loop draws it.
void SpriteRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (!IsGfxDevice() || data.items == nullptr)
        return;
    int start = 0;
    int indexTotal = 0;
    int vertexTotal = 0;
    int i = 0;
    while (i < data.count)
    {
        const SpriteRenderer* renderer = static_cast<const SpriteRenderer*>(data.items[i].renderer);
        int indexCount = 0, vertexCount = 0;
        // A renderer without a sprite (or whose sprite has no geometry) stays inside the range
        // and draws nothing: it does not split the batch.
        if (ResolveSprite(renderer) == nullptr || !renderer->GetGeometryCounts(indexCount, vertexCount))
        {
            ++i;
            continue;
        }
        // The limit is inclusive: 1,500 and 548 indices still share a batch.
        if (indexTotal + indexCount <= kSpriteBatchIndexLimit)
        {
            indexTotal += indexCount;
            vertexTotal += vertexCount;
            ++i;
            continue;
        }
        if (indexTotal > 0)
        {
            // Draw what is pending; this item opens the next range.
            DrawSpriteBatch(data.items + start, i - start, indexTotal, vertexTotal, channels);
            start = i;
        }
        else
        {
            // One sprite above the limit is a batch of its own.
            DrawSpriteBatch(data.items + i, 1, indexCount, vertexCount, channels);
            // Earlier items in this range had no geometry, so moving start past the large sprite
            // loses nothing.
            start = ++i;
        }
        indexTotal = 0;
        vertexTotal = 0;
    }
    // A zero total means that the remaining items have nothing to draw.
    if (i > start && indexTotal != 0)
        DrawSpriteBatch(data.items + start, i - start, indexTotal, vertexTotal, channels);
}

template<class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the order of the stored fields, so moving one would misread
    // existing data.
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(SpriteRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

void SetSpriteTextureProperties(MaterialPropertyBlock& block, Texture2D* texture)
{
    // Local statics are built at the first call, so the names are not created during static
    // initialization.
    static const Tintral::FastPropertyName mainTex("_MainTex");
    static const Tintral::FastPropertyName texelSize("_MainTex_TexelSize");
    if (texture == nullptr)
    {
        // The properties are overwritten even without a texture, so that an earlier sprite's
        // texture does not stay in the block.
        block.ReplacePropertyTexture(mainTex, kTexDim2D, TextureID());
        block.ReplacePropertyVector(texelSize, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    block.ReplacePropertyTexture(mainTex, kTexDim2D, texture->GetUnscaledTextureID());
    block.ReplacePropertyVector(texelSize, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                    float(texture->GetDataWidth()), float(texture->GetDataHeight())));
}

void DrawSingleSprite(GfxDevice& device, const ChannelAssigns& channels, const SpriteRenderData& data,
                      const ColorRGBAf& color, const MaterialPropertyBlock* properties)
{
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    const uint32_t indexCount = uint32_t(data.indices.size());
    if (vertexCount == 0 || indexCount == 0)
        return;
    const uint32_t mask = GetSpriteChannelMask(channels);
    const uint32_t stride = GetVertexStride(mask);
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertexOut = nullptr;
    uint16_t* indexOut = nullptr;
    // When the buffer has no room to give, the sprite is left out of this draw before any property
    // reaches the device.
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &vertexOut, &indexOut))
        return;
    WriteSpriteVertices(static_cast<uint8_t*>(vertexOut), mask, data.vertices.data(), vertexCount,
                        ColorToDeviceColor32(color));
    // The indices need no offset, because the sprite's first vertex is also the first vertex of
    // the chunk.
    std::memcpy(indexOut, data.indices.data(), size_t(indexCount) * sizeof(uint16_t));
    // The chunk is written completely before it is released, and released before it is drawn.
    vbo.ReleaseChunk(vertexCount, indexCount);
    if (properties != nullptr)
        device.SetMaterialProperties(*properties);
    vbo.DrawChunk(channels, SpriteVertexDeclaration(device, mask));
}

uint32_t GetSpriteChannelMask(const ChannelAssigns& channels)
{
    uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const uint32_t source = channels.GetSourceMap();
    // Other channels the pass may read, such as a second texture coordinate, are dropped because
    // WriteSpriteVertices has no data for them.
    mask |= source & ((1u << kShaderChannelNormal) | (1u << kShaderChannelTangent));
    return mask;
}

ColorRGBA32 ColorToDeviceColor32(const ColorRGBAf& color)
{
    // The conversion runs on floats, before the rounding to eight bits. In linear rendering a
    // channel of 0.5 becomes about 0.21 and ends near 55 of 255 instead of 128.
    const ColorRGBAf converted = GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpaceColor(color) : color;
    ColorRGBA32 result(converted);
    // Opaque red, (255, 0, 0, 255), becomes (0, 0, 255, 255) here.
    if (GetGraphicsCaps().needsToSwizzleVertexColors)
        std::swap(result.r, result.b);
    return result;
}

void WriteSpriteVertices(uint8_t* out, uint32_t channelMask, const SpriteVertex* vertices, size_t count,
                         const ColorRGBA32& color)
{
    // The stride comes from the same mask the caller used to reserve the memory. Another mask
    // would make the writes run past the chunk or leave gaps in it.
    const uint32_t stride = GetVertexStride(channelMask);
    auto offsetOf = [channelMask](ShaderChannel channel) {
        // An offset of 0 is valid for the first channel, so -1 marks a channel that the mask
        // lacks.
        return (channelMask & (1u << channel)) ? int(GetVertexChannelOffset(channelMask, channel)) : -1;
    };
    const int position = offsetOf(kShaderChannelVertex), normal = offsetOf(kShaderChannelNormal);
    const int colorAt = offsetOf(kShaderChannelColor), uv = offsetOf(kShaderChannelTexCoord0);
    const int tangent = offsetOf(kShaderChannelTangent);
    static const float kNormal[3] = {0.0f, 0.0f, -1.0f};
    static const float kTangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
    for (size_t i = 0; i < count; ++i, out += stride)
    {
        // The copied sizes are three floats for position and normal, four colour bytes, two floats
        // of texture coordinate and four floats of tangent. With just the three fixed channels
        // that is 12 + 4 + 8 = 24 bytes a vertex, and 52 with all five.
        if (position >= 0)
            std::memcpy(out + position, &vertices[i].pos, 12);
        if (normal >= 0)
            std::memcpy(out + normal, kNormal, 12);
        if (colorAt >= 0)
            std::memcpy(out + colorAt, &color, 4);
        if (uv >= 0)
            std::memcpy(out + uv, &vertices[i].uv, 8);
        if (tangent >= 0)
            std::memcpy(out + tangent, kTangent, 16);
    }
}
