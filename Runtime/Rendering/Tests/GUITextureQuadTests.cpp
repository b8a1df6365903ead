// The textured quad of Graphics.DrawTexture: its edges rounded to pixels, the source rectangle
// upright on it, the nine-slice grid of a quad with borders, one draw per pass of its material,
// the message for a missing texture, the vertex colour byte order of the device and the texture
// scale of images stored padded.
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/Rendering/Drawing/GUITextureScale.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::RecordingDeviceFixture;

// Calls the quad builder directly, without a device, so the vertices can be checked against worked
// numbers. Rounding each edge on its own is what makes the quad 10 pixels wide here: rounding the
// 9.2 width instead would give 9 and leave the right edge at 9.
TEST(GUITextureQuad, EdgesRoundToPixelsAndTheImageStaysUpright)
{
    // Sized for the largest result, the bordered grid: 4 x 4 vertices, and 9 cells of two
    // triangles with three indices each, 54 in all. A quad without borders fills just the first 4
    // and 6.
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    int indexCount = 0;
    const ColorRGBA32 grey(128, 128, 128, 128);
    // x 0.4 to 9.6 and y 0.6 to 9.8 round on their own: pixels 0 to 10 and 1 to 10.
    ASSERT_EQ(4, BuildGUITextureQuad(Rectf(0.4f, 0.6f, 9.2f, 9.2f), Rectf(0.25f, 0.5f, 0.5f, 0.25f),
                                     GUITextureBorders(), 10, 10, grey, vertices, indices, indexCount));
    ASSERT_EQ(6, indexCount);
    // The bottom edge comes first, left before right. Screen y grows downwards while v grows
    // upwards, so the larger y (10) carries the smaller v (0.5) and the top edge (y 1) carries 0.5
    // + 0.25 = 0.75. Pairing them the other way would draw the image upside down.
    const struct
    {
        float x, y, u, v;
    } expected[4] = {{0, 10, 0.25f, 0.5f}, {10, 10, 0.75f, 0.5f}, {0, 1, 0.25f, 0.75f}, {10, 1, 0.75f, 0.75f}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(expected[i].x, vertices[i].x);
        EXPECT_FLOAT_EQ(expected[i].y, vertices[i].y);
        EXPECT_FLOAT_EQ(expected[i].u, vertices[i].u);
        EXPECT_FLOAT_EQ(expected[i].v, vertices[i].v);
        EXPECT_EQ(0.0f, vertices[i].z);
        EXPECT_EQ(grey.GetUInt32(), vertices[i].color.GetUInt32());
    }
    // Both triangles cover the quad: every vertex is used.
    std::vector<int> uses(4, 0);
    for (int i = 0; i < indexCount; ++i)
        ++uses[indices[i]];
    for (int use : uses)
        EXPECT_GT(use, 0);
}

// Borders are given in texels and keep that size in pixels, while the middle column and row absorb
// the stretch. The four borders differ so that swapping two of them changes the expected numbers.
TEST(GUITextureQuad, BordersMakeANineSliceGridOfFixedSizedEdges)
{
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    int indexCount = 0;
    GUITextureBorders borders;
    borders.left = 4;
    borders.right = 2;
    borders.top = 3;
    borders.bottom = 1;
    // A 20 x 10 texture over pixels 0..100 and 0..50.
    ASSERT_EQ(16, BuildGUITextureQuad(Rectf(0, 0, 100, 50), Rectf(0, 0, 1, 1), borders, 20, 10,
                                      ColorRGBA32(255, 255, 255, 255), vertices, indices, indexCount));
    EXPECT_EQ(54, indexCount);
    // The right border is measured back from the far edge: x is 100 - 2 = 98 on screen and u is 1
    // - 2/20 = 0.9 in the texture. The left one gives x 4 and u 4/20 = 0.2.
    const float columns[4] = {0, 4, 98, 100}, us[4] = {0, 0.2f, 0.9f, 1};
    // Row 1 lies above the bottom border, at y 50 - 1 = 49 and v 1/10 = 0.1. Row 2 lies below the
    // top border, at y 3 and v 1 - 3/10 = 0.7.
    const float rows[4] = {50, 49, 3, 0}, vs[4] = {0, 0.1f, 0.7f, 1}; // from the bottom (larger y)
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Vertices are stored row by row from the bottom, four to a row, so row 2 column 1 is
            // vertex 9.
            const GUITextureVertex& v = vertices[row * 4 + column];
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_FLOAT_EQ(columns[column], v.x);
            EXPECT_FLOAT_EQ(us[column], v.u);
            EXPECT_FLOAT_EQ(rows[row], v.y);
            EXPECT_FLOAT_EQ(vs[row], v.v);
        }
    // With 16 vertices the highest valid index is 15; a larger one would refer to a vertex that
    // was not built.
    for (int i = 0; i < indexCount; ++i)
        EXPECT_LT(indices[i], 16);
}

class GUITextureDrawing : public RecordingDeviceFixture
{
};

TEST_F(GUITextureDrawing, EveryPassOfTheMaterialDrawsTheQuadAndAMissingTextureIsReported)
{
    RenderingTests::TestMaterials materials;
    // The two passes are identical, so the number of recorded draws depends on the pass count
    // alone and both draws must carry the same geometry.
    Kavri::Material* material =
        materials.Make("two passes", "Shader \"Tests/TwoPassQuad\" { Properties { _MainTex (\"Texture\", 2D) = "
                                     "\"white\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } "
                                     "Pass { SetTexture [_MainTex] { combine texture } } } }");
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    texture->InitTexture(8, 8, kTexFormatARGB32, 0, 1);
    // Drops whatever was recorded during the set-up, so that the count below covers this one call.
    device.draws.clear();
    DrawGUITexture(Rectf(10, 20, 30, 40), texture, Rectf(0, 0, 1, 1), GUITextureBorders(), ColorRGBA32(1, 2, 3, 4),
                   material);
    ASSERT_EQ(2u, device.draws.size());
    for (const RecordingGfxDevice::Draw& draw : device.draws)
    {
        EXPECT_EQ(uint32_t(sizeof(GUITextureVertex)), draw.stride);
        EXPECT_EQ(6u, draw.indices.size());
        GUITextureVertex first;
        // The recorder keeps the first vertex as raw data, so it is copied into a typed vertex
        // before its fields are read.
        std::memcpy(&first, draw.firstVertex.data(), sizeof(first));
        EXPECT_FLOAT_EQ(10.0f, first.x);
        // The first vertex is the bottom left corner, so its y is the rectangle's far edge, 20 +
        // 40 = 60.
        EXPECT_FLOAT_EQ(60.0f, first.y);
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), first.color.GetUInt32());
    }
    EXPECT_EQ(texture, material->GetTexture(Tintral::FastPropertyName("_MainTex")));

    device.draws.clear();
    KavriTestSupport::LogCapture log;
    // The same two-pass material is used, yet one message is expected: a null texture is reported
    // per call, not per pass, and nothing reaches the device.
    DrawGUITexture(Rectf(10, 20, 30, 40), nullptr, Rectf(0, 0, 1, 1), GUITextureBorders(), ColorRGBA32(), material);
    EXPECT_EQ(1, log.Count("DrawGUITexture: texture is null"));
    EXPECT_TRUE(device.draws.empty());
    DestroySingleObject(texture);
}

// Restores the capabilities and the master texture limit a case changes.
class GUITextureDeviceSettings : public RecordingDeviceFixture
{
protected:
    // The capabilities and the limit are global, so they go back before the base class tears down;
    // otherwise a changed value would carry over into later tests.
    void TearDown() override
    {
        GetGraphicsCaps().needsToSwizzleVertexColors = savedSwizzle;
        GetGraphicsCaps().npot = savedNPOT;
        Texture::SetMasterTextureLimit(savedLimit, false);
        RecordingDeviceFixture::TearDown();
    }
    // The caller owns the texture and destroys it. A test that wants a certain padding sets the
    // npot capability before calling this, so that creation already sees the device being
    // described.
    Texture2D* MakeTexture(int width, int height, bool mipMaps)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatARGB32, mipMaps ? kTextureInitMipMap : 0, 1);
        return texture;
    }
    // These initialisers run when the fixture is constructed, before the test body can change a
    // setting, so they hold the values found on entry.
    const bool savedSwizzle = GetGraphicsCaps().needsToSwizzleVertexColors;
    const int savedNPOT = GetGraphicsCaps().npot;
    const int savedLimit = Texture::GetMasterTextureLimit();
};

TEST_F(GUITextureDeviceSettings, VertexColoursFollowTheDevicesByteOrder)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material =
        materials.Make("plain", "Shader \"Tests/PlainQuad\" { Properties { _MainTex (\"Texture\", 2D) = "
                                "\"white\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    Texture2D* texture = MakeTexture(8, 8, false);
    // Swizzling exchanges red and blue, 10 and 30 here, and leaves green and alpha in place. Four
    // different channel values make any other exchange show up.
    const struct
    {
        bool swizzle;
        ColorRGBA32 expected;
    } cases[] = {{false, ColorRGBA32(10, 20, 30, 40)}, {true, ColorRGBA32(30, 20, 10, 40)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.swizzle);
        GetGraphicsCaps().needsToSwizzleVertexColors = c.swizzle;
        device.draws.clear();
        DrawGUITexture(Rectf(0, 0, 8, 8), texture, Rectf(0, 0, 1, 1), GUITextureBorders(), ColorRGBA32(10, 20, 30, 40),
                       material);
        ASSERT_EQ(1u, device.draws.size());
        GUITextureVertex first;
        std::memcpy(&first, device.draws[0].firstVertex.data(), sizeof(first));
        EXPECT_EQ(c.expected.GetUInt32(), first.color.GetUInt32());
    }
    DestroySingleObject(texture);
}

TEST_F(GUITextureDeviceSettings, PaddedImagesScaleOntoTheirOwnTexelsAtTheUploadedMipLevel)
{
    // The scale is the image's side over the stored side, both at the uploaded mip level. A 5 x 4
    // image is stored as 8 x 4; limit 1 halves these to 2 x 2 and 4 x 2, giving 2/4 and 2/2. For 3
    // x 1 stored as 4 x 1, limit 2 leaves 0 of 1 column, hence 0, while the stored height becomes
    // 0 and the scale falls back to 1 instead of dividing by zero.
    const struct
    {
        const char* name;
        int npot; // the device's non-power-of-two support
        int width, height;
        bool mipMaps;
        int masterLimit;
        float scaleX, scaleY;
    } cases[] = {
        {"power of two", 0, 8, 8, false, 0, 1.0f, 1.0f},
        {"padded 100 x 50 into 128 x 64", 0, 100, 50, false, 0, 100.0f / 128.0f, 50.0f / 64.0f},
        {"the limit skips nothing without mipmaps", 0, 5, 4, false, 1, 5.0f / 8.0f, 1.0f},
        {"the limit halves both sides first (2 of 4, 2 of 2)", 0, 5, 4, true, 1, 0.5f, 1.0f},
        {"a stored side gone at the limit counts as whole", 0, 3, 1, true, 2, 0.0f, 1.0f},
        {"a device that takes the size stores it unpadded", 1, 100, 50, false, 0, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().npot = c.npot;
        Texture2D* texture = MakeTexture(c.width, c.height, c.mipMaps);
        // Set after the texture exists, so the scale has to take account of the limit in force
        // when it is asked for.
        Texture::SetMasterTextureLimit(c.masterLimit, false);
        const Vector2f scale = GetGUITextureScale(*texture);
        EXPECT_FLOAT_EQ(c.scaleX, scale.x);
        EXPECT_FLOAT_EQ(c.scaleY, scale.y);
        // Lifted again so that the next case creates its texture without this case's limit.
        Texture::SetMasterTextureLimit(0, false);
        DestroySingleObject(texture);
    }
}

// Checks that the draw puts the padding scale on the material, where the previous test asks for it
// directly. With it, u 1 of the source rectangle lands on column 100 of the 128 stored ones, not
// in the padding.
TEST_F(GUITextureDeviceSettings, DrawingBindsTheCorrectedScale)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material =
        materials.Make("plain", "Shader \"Tests/PlainQuad\" { Properties { _MainTex (\"Texture\", 2D) = "
                                "\"white\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    GetGraphicsCaps().npot = 0;
    Texture2D* texture = MakeTexture(100, 50, false);
    DrawGUITexture(Rectf(0, 0, 100, 50), texture, Rectf(0, 0, 1, 1), GUITextureBorders(), ColorRGBA32(), material);
    const Vector2f scale = material->GetTextureScale(Tintral::FastPropertyName("_MainTex"));
    EXPECT_FLOAT_EQ(100.0f / 128.0f, scale.x);
    EXPECT_FLOAT_EQ(50.0f / 64.0f, scale.y);
    DestroySingleObject(texture);
}
// A quad leaves the material's texture, scale and offset alone when they already hold its values,
// so a value changed behind its back (a script editing the GUI material) must still be put back,
// and a new texture still bound.
TEST_F(GUITextureDeviceSettings, EachQuadPutsBackTheTextureScaleAndOffsetItNeeds)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material =
        materials.Make("plain", "Shader \"Tests/PlainQuad\" { Properties { _MainTex (\"Texture\", 2D) = "
                                "\"white\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    const Tintral::FastPropertyName mainTex("_MainTex");
    GetGraphicsCaps().npot = 0;
    Texture2D* padded = MakeTexture(100, 50, false);
    Texture2D* square = MakeTexture(64, 64, false);
    const Rectf screen(0, 0, 10, 10), source(0, 0, 1, 1);
    // Leaves the material holding the padded texture and its scale, the state in which a following
    // quad would have nothing to change.
    DrawGUITexture(screen, padded, source, GUITextureBorders(), ColorRGBA32(), material);
    // The texture itself stays the same, so comparing just the texture would miss this change; the
    // scale and the offset need comparing too.
    material->SetTextureScale(mainTex, Vector2f(3.0f, 3.0f));
    material->SetTextureOffset(mainTex, Vector2f(0.5f, 0.25f));
    DrawGUITexture(screen, padded, source, GUITextureBorders(), ColorRGBA32(), material);
    EXPECT_EQ(padded, material->GetTexture(mainTex));
    EXPECT_EQ(Vector2f(100.0f / 128.0f, 50.0f / 64.0f), material->GetTextureScale(mainTex));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), material->GetTextureOffset(mainTex));
    // Now the texture differs and so does the scale it needs: 64 is a power of two, stored without
    // padding, so 100/128 must give way to 1.
    DrawGUITexture(screen, square, source, GUITextureBorders(), ColorRGBA32(), material);
    EXPECT_EQ(square, material->GetTexture(mainTex));
    EXPECT_EQ(Vector2f(1.0f, 1.0f), material->GetTextureScale(mainTex));
    DestroySingleObject(padded);
    DestroySingleObject(square);
}
} // namespace
