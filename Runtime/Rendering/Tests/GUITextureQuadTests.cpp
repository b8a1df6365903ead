// The textured quad of Graphics.DrawTexture: its edges rounded to pixels, the source rectangle
// upright on it, the nine-slice grid of a quad with borders, one draw per pass of its material and
// the message for a missing texture.
#include <cstring>
#include <vector>
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::RecordingDeviceFixture;

TEST(GUITextureQuad, EdgesRoundToPixelsAndTheImageStaysUpright)
{
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    int indexCount = 0;
    const ColorRGBA32 grey(128, 128, 128, 128);
    // x 0.4 to 9.6 and y 0.6 to 9.8 round on their own: pixels 0 to 10 and 1 to 10.
    ASSERT_EQ(4, BuildGUITextureQuad(Rectf(0.4f, 0.6f, 9.2f, 9.2f), Rectf(0.25f, 0.5f, 0.5f, 0.25f),
                                     GUITextureBorders(), 10, 10, grey, vertices, indices, indexCount));
    ASSERT_EQ(6, indexCount);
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
    const float columns[4] = {0, 4, 98, 100}, us[4] = {0, 0.2f, 0.9f, 1};
    const float rows[4] = {50, 49, 3, 0}, vs[4] = {0, 0.1f, 0.7f, 1}; // from the bottom (larger y)
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const GUITextureVertex& v = vertices[row * 4 + column];
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_FLOAT_EQ(columns[column], v.x);
            EXPECT_FLOAT_EQ(us[column], v.u);
            EXPECT_FLOAT_EQ(rows[row], v.y);
            EXPECT_FLOAT_EQ(vs[row], v.v);
        }
    for (int i = 0; i < indexCount; ++i)
        EXPECT_LT(indices[i], 16);
}

class GUITextureDrawing : public RecordingDeviceFixture
{
};

TEST_F(GUITextureDrawing, EveryPassOfTheMaterialDrawsTheQuadAndAMissingTextureIsReported)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material =
        materials.Make("two passes", "Shader \"Tests/TwoPassQuad\" { Properties { _MainTex (\"Texture\", 2D) = "
                                     "\"white\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } "
                                     "Pass { SetTexture [_MainTex] { combine texture } } } }");
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    texture->InitTexture(8, 8, kTexFormatARGB32, 0, 1);
    device.draws.clear();
    DrawGUITexture(Rectf(10, 20, 30, 40), texture, Rectf(0, 0, 1, 1), GUITextureBorders(), ColorRGBA32(1, 2, 3, 4),
                   material);
    ASSERT_EQ(2u, device.draws.size());
    for (const RecordingGfxDevice::Draw& draw : device.draws)
    {
        EXPECT_EQ(uint32_t(sizeof(GUITextureVertex)), draw.stride);
        EXPECT_EQ(6u, draw.indices.size());
        GUITextureVertex first;
        std::memcpy(&first, draw.firstVertex.data(), sizeof(first));
        EXPECT_FLOAT_EQ(10.0f, first.x);
        EXPECT_FLOAT_EQ(60.0f, first.y);
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), first.color.GetUInt32());
    }
    EXPECT_EQ(texture, material->GetTexture(Tintral::FastPropertyName("_MainTex")));

    device.draws.clear();
    KavriTestSupport::LogCapture log;
    DrawGUITexture(Rectf(10, 20, 30, 40), nullptr, Rectf(0, 0, 1, 1), GUITextureBorders(), ColorRGBA32(), material);
    EXPECT_EQ(1, log.Count("DrawGUITexture: texture is null"));
    EXPECT_TRUE(device.draws.empty());
    DestroySingleObject(texture);
}
} // namespace
