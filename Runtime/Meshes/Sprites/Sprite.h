#pragma once
// Sprite (class 213): a rectangle of a Texture2D with the small mesh that draws it (positions
// in world units relative to the pivot, 16-bit triangle indices), a pivot, nine-slice borders
// and the scale from texture pixels to world units. Sprites come from files with their mesh
// built, or are made from a texture with Initialize, which builds a quad or a tight mesh over
// the opaque pixels (SpriteOutlineGenerator.h).
#include <cstdint>
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/Textures/Texture2D.h"

class Polygon2D;

enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1
};

// Bits of SpriteRenderData::settingsRaw; bits 7-31 are kept as read.
enum SpriteSettingsBits : uint32_t
{
    kSpritePackedBit = 1u << 0,
    kSpritePackingModeBit = 1u << 1, // 0 tight, 1 rectangle (with the packed bit)
    kSpritePackingRotationShift = 2, // 4 bits, only reported
    kSpritePackingRotationMask = 0xFu << 2,
    kSpriteMeshTypeBit = 1u << 6 // 0 full rectangle, 1 tight
};

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    dynamic_array<SpriteVertex> vertices{kMemSprites};
    dynamic_array<uint16_t> indices{kMemSprites};
    Rectf textureRect;          // texture pixels the mesh covers (in an atlas: the packed place)
    Vector2f textureRectOffset; // textureRect's lower-left corner relative to the sprite's rect
    uint32_t settingsRaw = 0;
    Vector4f uvTransform = Vector4f(1, 0, 1, 0); // position to pixels: x scale, x offset, y scale, y offset
    bool uvDirty = true;                         // not stored: texture coordinates need recomputing

    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The two-triangle quad over the rectangle.
    void GenerateQuad(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    // Pixel points (from the rectangle's lower-left corner) become vertex positions; texture
    // coordinates are recomputed at once.
    void SetVertices(const Vector2f* points, size_t count, const class Sprite& sprite);
    void SetIndices(const uint16_t* source, size_t count) { indices.assign(source, source + count); }
    // Recomputes texture coordinates when dirty or forced; without a texture they stay dirty.
    void UpdateUVs(bool force);
};

// A one-frame renderer that draws a sprite (no object, so not told through messages): told when
// the sprite goes away, after which it draws nothing.
class SpriteIntermediateUser : public ListElement
{
public:
    virtual void OnSpriteDeleted() = 0;

protected:
    ~SpriteIntermediateUser() = default;
};

class Sprite : public NamedObject
{
    REGISTER_CLASS(Sprite, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Sprite)

public:
    // Sprites mark their texture coordinates stale whenever the textures are uploaded again.
    static void InitializeClass();
    static void CleanupClass();
    Sprite(MemLabelId label, ObjectCreationMode mode);
    ~Sprite() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Builds the sprite from a rectangle of the texture (pixels), a pivot normalised over the
    // rectangle, the pixels per unit, the outline extrusion, the mesh type and the borders.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned extrude,
                    int meshType, const Vector4f& border);
    // The outline paths of the opaque pixels into `polygon` (world units, from the pivot); a
    // negative extrude means this sprite's own.
    void GenerateOutline(float detail, unsigned char alphaTolerance, bool holeDetection, Polygon2D& polygon,
                         int extrude) const;
    // Replaces the mesh with pixel vertices (from the rectangle's lower-left corner) and 16-bit
    // triangles; logs the first fault and returns false, keeping the old mesh, when they do not fit.
    bool OverrideGeometry(const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount);

    int GetMeshType() const { return (m_RD.settingsRaw & kSpriteMeshTypeBit) != 0 ? 1 : 0; }
    bool IsPacked() const { return (m_RD.settingsRaw & kSpritePackedBit) != 0; }
    int GetPackingMode() const { return (m_RD.settingsRaw & kSpritePackingModeBit) != 0 ? 1 : 0; }
    int GetPackingRotation() const
    {
        return int((m_RD.settingsRaw & kSpritePackingRotationMask) >> kSpritePackingRotationShift);
    }

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    // The local box over the whole rectangle, z from -0.1 to 0.1.
    AABB GetBounds(float shiftX = 0, float shiftY = 0) const;
    // The pivot in pixels from the rectangle's lower-left corner.
    Vector2f GetPivot() const { return m_Offset + m_Rect.GetSize() * 0.5f; }
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;
    // Margins left, bottom, right, top that packing trimmed from the rectangle.
    Vector4f GetPadding() const;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    unsigned GetExtrude() const { return m_Extrude; }

    // Links the user into the sprite's intermediate users (out of any list it was in).
    void AddIntermediateUser(SpriteIntermediateUser& user) { m_IntermediateUsers.push_back(user); }
    size_t GetIntermediateUserCount() const { return m_IntermediateUsers.size_slow(); }

    // Set by a batched draw that hands this sprite's arrays to the device; cleanup waits on it.
    void RecordCPUFence(uint32_t fence)
    {
        m_CPUFence = fence;
        m_WaitOnCPUFence = true;
    }

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    uint32_t m_CPUFence = 0;
    bool m_WaitOnCPUFence = false;
    List<SpriteIntermediateUser> m_IntermediateUsers;
};
