// The sprite asset: construction from a texture rectangle (quad or tight mesh), texture
// coordinates, geometry overrides with their checks, bounds and nine-slice values, clean-up
// behind the device's fence, and the stored form.
#include "Runtime/Meshes/Sprites/Sprite.h"

#include <cmath>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Meshes/Sprites/Polygon2D.h"
#include "Runtime/Meshes/Sprites/SpriteOutlineGenerator.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

// A vertex is stored through this wrapper type so that its stored form stays apart from its
// 20-byte in-memory form: version 2 holds the position only (12 bytes); version 1 also held the
// texture coordinate, which is read into the vertex.
struct SpriteVertexStorage : SpriteVertex
{
    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
        if (transfer.IsOldVersion(1))
            transfer.Transfer(uv, "uv");
    }
};
// SpriteRenderData::Transfer casts the vertex array to an array of this wrapper, so a data member
// added here would shift every element after the first.
static_assert(sizeof(SpriteVertexStorage) == sizeof(SpriteVertex), "the storage wrapper adds no data");

template<class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(reinterpret_cast<dynamic_array<SpriteVertexStorage>&>(vertices), "vertices");
    transfer.Transfer(indices, "indices");
    // Three 16-bit indices take 6 bytes, so the stream has to be aligned again before the
    // rectangle's floats.
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
}
INSTANTIATE_TEMPLATE_TRANSFER(SpriteRenderData)

void SpriteRenderData::GenerateQuad(const Rectf& rect, const Vector2f& offset, float p)
{
    const float w = rect.width, h = rect.height;
    // Position times scale plus offset gives a texture pixel. For a rectangle at (10, 20) of 64 by
    // 32, no offset and 100 pixels per unit this is (100, 42, 100, 36), and vertex 0 at (-0.32,
    // 0.16) maps to pixel (10, 52), the upper-left corner.
    uvTransform = Vector4f(p, rect.x + w / 2 + offset.x, p, rect.y + h / 2 + offset.y);
    vertices.resize_uninitialized(4);
    vertices[0] = SpriteVertex{Vector3f((-w / 2 - offset.x) / p, (h / 2 - offset.y) / p, 0), Vector2f(0, 0)};
    vertices[1] = SpriteVertex{Vector3f((w / 2 - offset.x) / p, (h / 2 - offset.y) / p, 0), Vector2f(0, 0)};
    vertices[2] = SpriteVertex{Vector3f((-w / 2 - offset.x) / p, (-h / 2 - offset.y) / p, 0), Vector2f(0, 0)};
    vertices[3] = SpriteVertex{Vector3f((w / 2 - offset.x) / p, (-h / 2 - offset.y) / p, 0), Vector2f(0, 0)};
    // The vertices run upper left, upper right, lower left, lower right. Both triangles go
    // clockwise and share the edge from 1 to 2.
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    indices.assign(quad, quad + 6);
}

void SpriteRenderData::SetVertices(const Vector2f* points, size_t count, const Sprite& sprite)
{
    // px and py are the pivot in pixels from the rectangle's corner. With a width of 64 and no
    // offset px is 32, so a point at x 64 lands at 0.32 with 100 pixels per unit.
    const float px = sprite.GetRect().width / 2 + sprite.GetOffset().x;
    const float py = sprite.GetRect().height / 2 + sprite.GetOffset().y;
    const float p = sprite.GetPixelsToUnits();
    vertices.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        vertices[i] = SpriteVertex{Vector3f((points[i].x - px) / p, (points[i].y - py) / p, 0), Vector2f(0, 0)};
    // Forced because the flag may be clear from the old mesh, while the new vertices hold only (0,
    // 0). The existing uvTransform is used and must already match the rectangle.
    UpdateUVs(true);
}

void SpriteRenderData::UpdateUVs(bool force)
{
    if (!uvDirty && !force)
        return;
    const Texture2D* source = texture;
    if (source == nullptr)
        return;
    const float width = float(source->GetGLWidth()), height = float(source->GetGLHeight());
    // The transform yields texture pixels, and dividing by the device size normalises them: pixel
    // 10 of a 128 wide texture becomes 0.078125.
    for (SpriteVertex& vertex : vertices)
        vertex.uv = Vector2f((vertex.pos.x * uvTransform.x + uvTransform.y) / width,
                             (vertex.pos.y * uvTransform.z + uvTransform.w) / height);
    uvDirty = false;
}

namespace
{
// Texture coordinates follow the device sizes of the textures, which a reload may change.
void MarkAllSpriteUVsDirty()
{
    // Only the flags are set here. The coordinates are recomputed by the next UpdateUVs call on
    // each sprite.
    std::vector<Object*> sprites;
    Object::FindObjectsOfType(ClassID(Sprite), &sprites);
    for (Object* sprite : sprites)
        static_cast<Sprite*>(sprite)->GetRenderData().uvDirty = true;
}
} // namespace

void Sprite::InitializeClass() { GlobalCallbacks::Get().texturesReloaded.Register(&MarkAllSpriteUVsDirty); }

void Sprite::CleanupClass() { GlobalCallbacks::Get().texturesReloaded.Unregister(&MarkAllSpriteUVsDirty); }

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Sprite::~Sprite() = default;

void Sprite::MainThreadCleanup()
{
    // Each user is unlinked before it is told, so the loop moves on whatever the callback does,
    // and the user is not touched again afterwards. The front is read afresh each time, so a
    // callback may also unlink others.
    while (!m_IntermediateUsers.empty())
    {
        SpriteIntermediateUser& user = m_IntermediateUsers.front();
        user.RemoveFromList();
        user.OnSpriteDeleted();
    }
    // The device may still be reading the vertex and index arrays, so the wait has to come before
    // the sprite is torn down. Without a device there is nothing to wait for and the flag is just
    // cleared.
    if (m_WaitOnCPUFence)
    {
        if (IsGfxDevice())
            GetGfxDevice().WaitOnCPUFence(m_CPUFence);
        m_WaitOnCPUFence = false;
    }
    Super::MainThreadCleanup();
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A new sprite starts dirty, so the coordinates that version 2 data leaves out are computed
    // here from the positions and uvTransform, once the texture can be resolved.
    m_RD.UpdateUVs(false);
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                        unsigned extrude, int meshType, const Vector4f& border)
{
    const SharedTextureData* pixels = texture != nullptr ? texture->GetSharedTextureData() : nullptr;
    // The tight mesh needs pixel data in memory and at least 32 pixels on both sides; otherwise
    // the sprite gets a quad.
    const bool tight = meshType == kSpriteMeshTypeTight && rect.width >= 32 && rect.height >= 32 && pixels != nullptr &&
                       pixels->HasData();
    m_Rect = rect;
    // The offset is the pivot measured from the rectangle's centre, in pixels. A pivot of 0.5
    // gives 0, and a pivot of 0 on a width of 64 gives -32.
    m_Offset = Vector2f((rect.x + pivot.x * rect.width) - (rect.x + rect.width * 0.5f),
                        (rect.y + pivot.y * rect.height) - (rect.y + rect.height * 0.5f));
    m_Extrude = extrude;
    m_PixelsToUnits = pixelsToUnits;
    m_Border = border;
    m_RD.texture = texture;
    if (tight)
    {
        // A request the generator cannot serve leaves the bounds empty at the rectangle's corner.
        Rectf bounds(0, 0, 0, 0);
        SpriteOutlineOutputs outputs;
        outputs.vertices = &m_RD.vertices;
        outputs.indices = &m_RD.indices;
        outputs.bounds = &bounds;
        outputs.uvTransform = &m_RD.uvTransform;
        // A detail of -1 lets the outline code choose it from the traced shapes. Tolerance is 0,
        // holes are kept and the mode is 1.
        GenerateSpriteOutline(texture, m_PixelsToUnits, m_Rect, m_Offset, -1.0f, 0, true, m_Extrude, 1, outputs);
        // The generator reports bounds relative to the rectangle's corner, so they are moved into
        // texture pixels. Bounds of (4, 6, 50, 40) in a rectangle at (10, 20) give a textureRect
        // at (14, 26) and a textureRectOffset of (4, 6).
        bounds.Move(rect.x, rect.y);
        m_RD.textureRect = bounds;
        m_RD.settingsRaw |= kSpriteMeshTypeBit;
    }
    else
    {
        m_RD.GenerateQuad(m_Rect, m_Offset, m_PixelsToUnits);
        // The bit records the type asked for, not the mesh built: a tight request of 16 by 16 gets
        // a quad and GetMeshType still returns 1. The other settings bits are kept.
        m_RD.settingsRaw = (m_RD.settingsRaw & ~kSpriteMeshTypeBit) | ((uint32_t(meshType) & 1u) << 6);
        m_RD.textureRect = m_Rect;
    }
    // Both builders leave the texture coordinates at (0, 0), so they stay unusable until UpdateUVs
    // runs.
    m_RD.uvDirty = true;
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
}

void Sprite::GenerateOutline(float detail, unsigned char alphaTolerance, bool holeDetection, Polygon2D& polygon,
                             int extrude) const
{
    SpriteOutlineOutputs outputs;
    outputs.polygon = &polygon;
    const Texture2D* texture = m_RD.texture;
    GenerateSpriteOutline(texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection,
                          extrude < 0 ? m_Extrude : unsigned(extrude), 1, outputs);
}

bool Sprite::OverrideGeometry(const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount)
{
    // All checks come before the first write, which is what keeps the old mesh on failure. With at
    // most 65535 vertices the highest index is 65534, which fits 16 bits.
    if (vertexCount >= 65536)
    {
        ErrorStringObject(Format("Vertex array is too large. A sprite mesh may not have more than %d vertices.", 65535),
                          GetInstanceID());
        return false;
    }
    if (indexCount % 3 != 0)
    {
        ErrorStringObject("Invalid triangle index count. The number of supplied triangle indices must be a multiple "
                          "of 3.",
                          GetInstanceID());
        return false;
    }
    for (size_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
        {
            ErrorStringObject(Format("Invalid triangle index array. Some indices are referencing out of bounds "
                                     "vertices. IndexCount: %d, VertexCount: %d.",
                                     int(indexCount), int(vertexCount)),
                              GetInstanceID());
            return false;
        }
    // The test is written as a negated "inside" so that a NaN coordinate, for which every
    // comparison is false, is rejected too.
    for (size_t i = 0; i < vertexCount; ++i)
        if (!(vertices[i].x >= 0 && vertices[i].x <= m_Rect.width && vertices[i].y >= 0 &&
              vertices[i].y <= m_Rect.height))
        {
            ErrorStringObject(Format("Invalid vertex array. Some vertices are outside of the Sprite rectangle: (%f, "
                                     "%f).",
                                     double(m_Rect.width), double(m_Rect.height)),
                              GetInstanceID());
            return false;
        }
    // The vertices and indices are replaced together. textureRect and uvTransform stay as they
    // were.
    m_RD.SetVertices(vertices, vertexCount, *this);
    m_RD.SetIndices(indices, indexCount);
    return true;
}

AABB Sprite::GetBounds(float sx, float sy) const
{
    const float p = m_PixelsToUnits;
    // The box is centred on the rectangle, not on the pivot. For 64 by 32 pixels with the pivot in
    // the lower-left corner the offset is (-32, -16), so at 100 pixels per unit the centre is
    // (0.32, 0.16) and the half size is the same.
    const float cx = sx - m_Offset.x / p, cy = sy - m_Offset.y / p;
    return AABB(Vector3f(cx, cy, 0), Vector3f(m_Rect.width / (2 * p), m_Rect.height / (2 * p), 0.1f));
}

Vector4f Sprite::GetOuterUVs() const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return Vector4f(0, 0, 1, 1);
    const float W = float(texture->GetGLWidth()), H = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    // The order is left, bottom, right, top, as fractions of the device size.
    return Vector4f(r.x / W, r.y / H, (r.x + r.width) / W, (r.y + r.height) / H);
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // For a 64 by 64 rectangle with a 50 by 40 textureRect at offset (4, 6) the margins are 4, 6,
    // 10 and 18.
    return Vector4f(o.x, o.y, m_Rect.width - (r.width + o.x), m_Rect.height - (r.height + o.y));
}

Vector4f Sprite::GetInnerUVs() const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return Vector4f(0, 0, 1, 1);
    const float W = float(texture->GetGLWidth()), H = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    const Vector4f pad = GetPadding();
    // Borders are measured from the full rectangle, so the part already trimmed as padding is
    // taken off. With a textureRect at x 14, a left border of 10, padding of 4 and a width of 128,
    // the inner left edge is 20 / 128, or 0.15625.
    return Vector4f((r.x + m_Border.x - pad.x) / W, (r.y + m_Border.y - pad.y) / H,
                    (r.x + r.width - (m_Border.z - pad.z)) / W, (r.y + r.height - (m_Border.w - pad.w)) / H);
}

template<class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the layout of the stored data, so moving one breaks the reading
    // of existing binary files. The fence and the intermediate users are runtime state and are not
    // stored.
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Sprite)
IMPLEMENT_OBJECT_SERIALIZE(Sprite)
