// The sprite asset: quads from pivots, tight meshes and their fall-backs, texture coordinates,
// bounds, nine-slice values, geometry overrides with their messages, clean-up and the stored form
// through the streamed transfers in both byte orders.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Meshes/Tests/SpriteTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

using SpriteTests::LogCapture;
using SpriteTests::ScopedSprite;
using SpriteTests::ScopedTexture;

namespace
{
// Returns a copy, so positions taken before an override can be compared with the mesh afterwards.
std::vector<Vector3f> SpritePositions(const Sprite& sprite)
{
    std::vector<Vector3f> positions;
    for (const SpriteVertex& v : sprite.GetRenderData().vertices)
        positions.push_back(v.pos);
    return positions;
}

// Serves as the per-pixel opacity callback of the test textures. It ignores the pixel's position,
// so the whole texture counts as opaque.
bool SpriteAllOpaque(int, int) { return true; }

// The stored layout whose vertices (version 1) also held their texture coordinates.
struct LegacyStoredSpriteVertex
{
    Vector3f pos;
    Vector2f uv;
    // The stored tree names this type SpriteVertex and not after the C++ struct, so the bytes pass
    // for those of the sprite's own vertices.
    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The order of the calls below is the order of the bytes. A vertex takes 12 + 8 = 20 bytes
        // here, against the 12 of the present form.
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

struct LegacyStoredSpriteRenderData
{
    // The texture is left unset in the old data, which is what later keeps the coordinates from
    // being recomputed.
    PPtr<Texture2D> texture;
    dynamic_array<LegacyStoredSpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    Vector4f uvTransform = Vector4f(1, 0, 1, 0);
    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // Indices take two bytes each, so an odd number of them ends off a four-byte boundary. The
        // one index stored below gives 4 + 2 = 6 bytes, padded to 8 before the rectangle follows.
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
    }
};

// Stands in for a stored sprite of the old layout. One Transfer serves both the type tree and the
// bytes, so the two agree, and the field names are what the reader can match against the current
// sprite.
struct LegacyStoredSprite
{
    KavriStr name = "old";
    Rectf rect = Rectf(0, 0, 4, 2);
    Vector2f offset;
    Vector4f border;
    float pixelsToUnits = 1;
    uint32_t extrude = 0;
    LegacyStoredSpriteRenderData rd;
    static const char* GetTypeString() { return "Sprite"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(border, "m_Border");
        transfer.Transfer(pixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(extrude, "m_Extrude");
        transfer.Transfer(rd, "m_RD");
        transfer.Align();
    }
};
} // namespace

// Checks the corner order top left, top right, bottom left, bottom right, and the scale: 100 x 50
// pixels at 100 pixels per unit make a quad of 1 x 0.5 units. The offset runs from the rectangle's
// centre to the pivot in pixels, so pivot (0, 0) gives (0 - 0.5) * 100 = -50 and (0 - 0.5) * 50 =
// -25.
TEST(SpriteAsset, QuadsFollowThePivotAndThePixelsPerUnit)
{
    struct Case
    {
        Vector2f pivot;
        Vector2f offset;
        std::vector<Vector3f> quad;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {0, 0}, {{-0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}, {-0.5f, -0.25f, 0}, {0.5f, -0.25f, 0}}},
        {{0, 0}, {-50, -25}, {{0, 0.5f, 0}, {1, 0.5f, 0}, {0, 0, 0}, {1, 0, 0}}},
    };
    ScopedTexture texture(128, 64, &SpriteAllOpaque);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << ", " << c.pivot.y);
        ScopedSprite sprite;
        sprite->Initialize(&*texture, Rectf(10, 5, 100, 50), c.pivot, 100, 0, kSpriteMeshTypeFullRect, Vector4f());
        EXPECT_EQ(c.offset, sprite->GetOffset());
        EXPECT_EQ(c.quad, SpritePositions(*sprite));
        // The two triangles share the diagonal from corner 1 to corner 2 and both run clockwise
        // when y points up.
        const std::vector<uint16_t> quadIndices = {0, 1, 2, 2, 1, 3};
        EXPECT_EQ(quadIndices, std::vector<uint16_t>(sprite->GetRenderData().indices.begin(),
                                                     sprite->GetRenderData().indices.end()));
        EXPECT_EQ(Rectf(10, 5, 100, 50), sprite->GetRenderData().textureRect);
        EXPECT_EQ(kSpriteMeshTypeFullRect, sprite->GetMeshType());
        // Initialize builds positions and leaves the texture coordinates to be computed later. The
        // flag records that debt, and awakening settles it.
        EXPECT_TRUE(sprite->GetRenderData().uvDirty);
        // Texture coordinates map the quad's corners onto the rectangle in the 128 x 64 texture.
        sprite->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_FALSE(sprite->GetRenderData().uvDirty);
        const dynamic_array<SpriteVertex>& v = sprite->GetRenderData().vertices;
        // Vertex 0 is the top left corner, pixel (10, 5 + 50), and vertex 3 the bottom right,
        // pixel (10 + 100, 5). Each is divided by the texture's size, so the rectangle's own
        // origin has to be included.
        EXPECT_FLOAT_EQ(10.0f / 128, v[0].uv.x);
        EXPECT_FLOAT_EQ(55.0f / 64, v[0].uv.y);
        EXPECT_FLOAT_EQ(110.0f / 128, v[3].uv.x);
        EXPECT_FLOAT_EQ(5.0f / 64, v[3].uv.y);
    }
}

// Checks that coordinates already computed are marked stale by each kind of texture reload,
// without a call on the sprite itself.
TEST(SpriteAsset, TextureReloadsMakeTheTextureCoordinatesRecomputed)
{
    // A master texture limit change or a reload may upload the textures at other sizes.
    NullGfxDevice device;
    // There may be no device when the test starts. Null is then remembered and put back at the
    // end.
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    ScopedTexture texture(128, 64, &SpriteAllOpaque);
    Sprite::InitializeClass(); // as the engine's start does
    ScopedSprite sprite;
    sprite->Initialize(&*texture, Rectf(10, 5, 100, 50), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeFullRect,
                       Vector4f());
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*reload)();
    };
    // The order matters: the second case needs the limit of 1 set by the first to make a change,
    // and it leaves the global limit at 0 for whatever runs afterwards.
    const Case cases[] = {
        {"a master texture limit of 1", [] { Texture::SetMasterTextureLimit(1, true); }},
        {"the limit back at 0", [] { Texture::SetMasterTextureLimit(0, true); }},
        {"every texture reloaded", [] { Texture::ReloadAll(true, true, false, true); }},
    };
    for (const Case& c : cases)
    {
        // Clears the flag before each reload. Without this, the mark left by the previous case
        // would satisfy the check even if the present reload did nothing.
        sprite->GetRenderData().UpdateUVs(true);
        ASSERT_FALSE(sprite->GetRenderData().uvDirty) << c.what;
        c.reload();
        EXPECT_TRUE(sprite->GetRenderData().uvDirty) << c.what;
    }
    Sprite::CleanupClass();
    // The null device lives on this function's stack, so the global device must stop pointing to
    // it before the function returns.
    SetGfxDevice(previous);
}

// Covers a tight request that yields an outline, one that falls back to the quad, and two that
// yield no vertices. The last two differ in the texture rectangle: a clear texture keeps the
// requested one, while a rectangle reaching pixel 72 of a 64-pixel texture keeps its origin and
// gets size zero.
TEST(SpriteAsset, TightRequestsBuildTheOutlineMeshOrFallBackToTheQuad)
{
    struct Case
    {
        const char* name;
        int textureSize;
        bool opaque;
        Rectf rect;
        // Expected vertex count. The outline of a fully opaque rectangle needs four corners, the
        // same as the quad, so the first two cases cannot be told apart by this number.
        size_t vertices;
        Rectf textureRect;
    };
    const Case cases[] = {
        {"opaque 64 x 64", 64, true, Rectf(0, 0, 64, 64), 4, Rectf(0, 0, 64, 64)},
        {"31 wide: the quad", 64, true, Rectf(0, 0, 31, 64), 4, Rectf(0, 0, 31, 64)},
        {"clear: no mesh, the whole rectangle", 64, false, Rectf(0, 0, 64, 64), 0, Rectf(0, 0, 64, 64)},
        {"outside the texture: no mesh, an empty rectangle", 64, true, Rectf(8, 8, 64, 64), 0, Rectf(8, 8, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedTexture texture(c.textureSize, c.textureSize, [&](int, int) { return c.opaque; });
        ScopedSprite sprite;
        sprite->Initialize(&*texture, c.rect, Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeTight, Vector4f());
        EXPECT_EQ(kSpriteMeshTypeTight, sprite->GetMeshType()) << "a tight request keeps the bit";
        EXPECT_EQ(c.vertices, sprite->GetRenderData().vertices.size());
        EXPECT_EQ(c.textureRect, sprite->GetRenderData().textureRect);
        // The offset is measured from the requested rectangle's origin to the origin of the
        // texture rectangle. It comes to zero in all four cases, also in the last one, where 8 - 8
        // = 0.
        EXPECT_EQ(Vector2f(c.textureRect.x - c.rect.x, c.textureRect.y - c.rect.y),
                  sprite->GetRenderData().textureRectOffset);
    }
}

// Works through one sprite with a border of 10 left, 5 bottom, 20 right and 15 top, then repeats
// the coordinate queries on a sprite that has no texture.
TEST(SpriteAsset, BoundsCoverTheRectangleAndNineSliceValuesFollowTheTexture)
{
    ScopedTexture texture(256, 128, &SpriteAllOpaque);
    ScopedSprite sprite;
    sprite->Initialize(&*texture, Rectf(0, 0, 100, 50), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeFullRect,
                       Vector4f(10, 5, 20, 15));
    const AABB bounds = sprite->GetBounds();
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.m_Center);
    // Extents are half sizes: 100 / 100 / 2 = 0.5 and 50 / 100 / 2 = 0.25. The quad itself is
    // flat, yet the box keeps a depth extent of 0.1.
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 0.1f), bounds.m_Extent);
    // The pivot is reported in pixels from the rectangle's corner, 0.5 * 100 and 0.5 * 50, not as
    // the fraction given to Initialize.
    EXPECT_EQ(Vector2f(50, 25), sprite->GetPivot());
    EXPECT_EQ(Vector4f(0, 0, 0, 0), sprite->GetPadding());
    EXPECT_EQ(Vector4f(0, 0, 100.0f / 256, 50.0f / 128), sprite->GetOuterUVs());
    // The inner edges are the rectangle's edges moved in by the border: left 10, bottom 5, right
    // 100 - 20 = 80, top 50 - 15 = 35, each divided by the texture's size.
    EXPECT_EQ(Vector4f(10.0f / 256, 5.0f / 128, 80.0f / 256, 35.0f / 128), sprite->GetInnerUVs());

    // With no texture there is no size to divide by, so both queries answer with the full range
    // from 0 to 1.
    ScopedSprite untextured;
    EXPECT_EQ(Vector4f(0, 0, 1, 1), untextured->GetOuterUVs());
    EXPECT_EQ(Vector4f(0, 0, 1, 1), untextured->GetInnerUVs());
    // Even a forced update cannot finish without a texture. The flag has to stay set so that a
    // later update still does the work.
    untextured->GetRenderData().UpdateUVs(true);
    EXPECT_TRUE(untextured->GetRenderData().uvDirty);
}

// Each faulty case must return false, log its message and leave the old positions in place, which
// means that the checks come before the mesh is touched. The accepted case replaces the mesh and
// computes its coordinates at once.
TEST(SpriteAsset, OverrideGeometryReportsTheFirstFaultAndKeepsTheMesh)
{
    struct Case
    {
        const char* name;
        size_t vertexCount;
        std::vector<uint16_t> indices;
        // Placed after the fixed corners are set, so it decides whether the vertex check passes.
        Vector2f corner; // the last vertex
        const char* message;
    };
    // The first case also has an index count that is no multiple of three, which fixes the order
    // of the checks. With four vertices the valid indices are 0 to 3, so 4 is the first one
    // refused. The limits of the rectangle are inclusive: x = 64 passes and 64.5 does not.
    const Case cases[] = {
        {"too many vertices beats bad indices",
         65536,
         {0, 1},
         {0, 0},
         "Vertex array is too large. A sprite mesh may not have more than 65535 vertices."},
        {"index count", 4, {0, 1, 2, 3, 0}, {0, 0}, "Invalid triangle index count."},
        {"index range", 4, {0, 1, 4}, {0, 0}, "IndexCount: 3, VertexCount: 4."},
        {"outside the rectangle", 4, {0, 1, 2}, {64.5f, 0}, "outside of the Sprite rectangle: (64.000000, 32.000000)."},
        {"on the edge is inside", 4, {0, 1, 2, 2, 1, 3}, {64, 32}, nullptr},
    };
    ScopedTexture texture(64, 64, &SpriteAllOpaque);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedSprite sprite;
        // The rectangle is 64 x 32 pixels at 32 pixels per unit with the pivot at its corner, so
        // pixel (64, 32) becomes position (2, 1).
        sprite->Initialize(&*texture, Rectf(0, 0, 64, 32), Vector2f(0, 0), 32, 0, kSpriteMeshTypeTight, Vector4f());
        const std::vector<Vector3f> before = SpritePositions(*sprite);
        // Vertices 0 to 2 are corners of the rectangle, and any further ones sit at its origin, so
        // no vertex but the last can fail the rectangle check.
        std::vector<Vector2f> vertices(c.vertexCount, Vector2f(0, 0));
        vertices[1] = Vector2f(64, 0);
        vertices[2] = Vector2f(0, 32);
        vertices.back() = c.corner;
        LogCapture log;
        const bool ok = sprite->OverrideGeometry(vertices.data(), vertices.size(), c.indices.data(), c.indices.size());
        EXPECT_EQ(c.message == nullptr, ok);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.GetText();
            EXPECT_EQ(before, SpritePositions(*sprite));
        }
        else
        {
            EXPECT_EQ(std::vector<Vector3f>({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}}), SpritePositions(*sprite));
            EXPECT_FALSE(sprite->GetRenderData().uvDirty);
            // Coordinates divide by the 64 x 64 texture and not by the rectangle, so the top edge
            // at pixel 32 gives 0.5.
            EXPECT_FLOAT_EQ(1.0f, sprite->GetRenderData().vertices[3].uv.x);
            EXPECT_FLOAT_EQ(0.5f, sprite->GetRenderData().vertices[3].uv.y);
        }
    }
}

// Writes a sprite, checks the exact number of bytes and reads it into a fresh sprite, once in
// native order and once swapped. Pivot, border, scale and extrude are given distinct values, so
// fields or components that change places show up.
TEST(SpriteAsset, StoredFormRoundTripsInBothByteOrders)
{
    ScopedTexture texture(64, 64, &SpriteAllOpaque);
    ScopedSprite source;
    source->Initialize(&*texture, Rectf(0, 0, 64, 64), Vector2f(0.25f, 0.75f), 32, 3, kSpriteMeshTypeTight,
                       Vector4f(1, 2, 3, 4));
    // Added with an or, so the mesh type chosen by Initialize stays in the same word. The whole
    // word is compared after reading, besides the two fields decoded from it.
    source->GetRenderData().settingsRaw |= 0x80000000u | kSpritePackedBit | (5u << kSpritePackingRotationShift);
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        const dynamic_array<uint8_t> bytes =
            swap ? SpriteTests::WriteObject<true>(*source) : SpriteTests::WriteObject<false>(*source);
        // Name, rect, offset, border, scale, extrude, texture, counted arrays of 12-byte vertices
        // and 2-byte indices, then the rest of the render data.
        const size_t nameBytes = 4;
        // A vertex is stored as its position alone, three floats. Texture coordinates are not part
        // of the stored form, so they have to be computed after loading.
        const size_t vertexBytes = 4 + 12 * source->GetRenderData().vertices.size();
        const size_t indexBytes = 4 + 2 * source->GetRenderData().indices.size();
        // Sums the fields in their stored order and rounds just the index array up to four bytes.
        // With four vertices and six indices that is 64 + 52 + 16 + 44 = 176 bytes. A field added
        // to the stored form must be added here too.
        const size_t expected =
            nameBytes + 16 + 8 + 16 + 4 + 4 + 12 + vertexBytes + ((indexBytes + 3) & ~size_t(3)) + 16 + 8 + 4 + 16;
        EXPECT_EQ(expected, bytes.size());
        ScopedSprite copy;
        const size_t end =
            swap ? SpriteTests::ReadObject<true>(*copy, bytes) : SpriteTests::ReadObject<false>(*copy, bytes);
        // The reader must stop exactly at the end, since a shorter or longer read would mean that
        // the two directions disagree on the layout.
        EXPECT_EQ(bytes.size(), end);
        EXPECT_EQ(source->GetRect(), copy->GetRect());
        EXPECT_EQ(source->GetOffset(), copy->GetOffset());
        EXPECT_EQ(source->GetBorder(), copy->GetBorder());
        EXPECT_EQ(32.0f, copy->GetPixelsToUnits());
        EXPECT_EQ(3u, copy->GetExtrude());
        EXPECT_EQ(SpritePositions(*source), SpritePositions(*copy));
        EXPECT_EQ(source->GetRenderData().indices.size(), copy->GetRenderData().indices.size());
        EXPECT_EQ(source->GetRenderData().settingsRaw, copy->GetRenderData().settingsRaw);
        EXPECT_TRUE(copy->IsPacked());
        EXPECT_EQ(5, copy->GetPackingRotation());
        EXPECT_EQ(source->GetRenderData().uvTransform, copy->GetRenderData().uvTransform);
        EXPECT_EQ(source->GetRenderData().textureRect, copy->GetRenderData().textureRect);
    }
}

// Writes the old layout along with a type tree describing it, then reads it through that tree into
// a current sprite. The coordinates stored in the vertices must arrive although the current form
// no longer writes them.
TEST(SpriteAsset, AStoredLayoutWithVertexCoordinatesReadsThemUntilAwakening)
{
    MeshesTests::EnsureMeshClassRegistered();
    LegacyStoredSprite old;
    old.rd.vertices.push_back(LegacyStoredSpriteVertex{Vector3f(1, 2, 0), Vector2f(0.25f, 0.75f)});
    old.rd.vertices.push_back(LegacyStoredSpriteVertex{Vector3f(3, 4, 0), Vector2f(0.5f, 1)});
    old.rd.indices.push_back(1);
    // The value passes through as raw bits, and the check below reads it back as the tight mesh
    // type.
    old.rd.settingsRaw = 0x40;

    // The tree is built from the same object and the same Transfer as the bytes, so it describes
    // them field by field.
    TypeTree tree;
    ProxyTransfer describe(tree, kNoTransferInstructionFlags, &old, sizeof(old));
    describe.Transfer(old, "Base");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter writer(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&writer);
    write.Transfer(old, "Base");
    // Writing goes through a cache, so it has to be finished before the size and content of the
    // bytes are used by the reader.
    write.GetCachedWriter().FinishWriting();

    ScopedSprite sprite;
    ArrayCacheReader reader(bytes);
    // This reader is led by the stored tree and not by the current layout, which lets it find
    // fields whose order or content has changed.
    SafeBinaryRead read;
    read.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    sprite->VirtualRedirectTransfer(read);
    read.GetCachedReader().EndReading();

    EXPECT_STREQ("old", sprite->GetName());
    ASSERT_EQ(2u, sprite->GetRenderData().vertices.size());
    EXPECT_EQ(Vector3f(3, 4, 0), sprite->GetRenderData().vertices[1].pos);
    EXPECT_EQ(Vector2f(0.5f, 1), sprite->GetRenderData().vertices[1].uv);
    EXPECT_EQ(kSpriteMeshTypeTight, sprite->GetMeshType());
    // Without its texture the stored coordinates stay until an update can run.
    sprite->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(Vector2f(0.25f, 0.75f), sprite->GetRenderData().vertices[0].uv);
    // Awakening ran but could not compute anything, so the stored values are kept and the sprite
    // still counts as due for an update.
    EXPECT_TRUE(sprite->GetRenderData().uvDirty);
}
