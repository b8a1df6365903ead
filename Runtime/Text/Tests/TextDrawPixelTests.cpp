// A generated text drawn by the OpenGL device on Mesa's software renderer: its font atlas
// uploaded as an Alpha8 texture, its quads through one modulating texture stage. The frame's
// alpha channel is compared with FreeType's own rendering of the same string, placed by
// FreeType's own metrics: a check that does not come from the layout's output.
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cmath>
#include <vector>
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
const int kTextFrameWidth = 64;
const int kTextFrameHeight = 40;
const int kTextFrameMargin = 4;

// The coverage FreeType gives the string at the size, unhinted, at a margin from the top left
// of a frame (rows from the top).
std::vector<int> FreeTypeCoverage(const std::string& text, int size)
{
    std::vector<int> coverage(size_t(kTextFrameWidth) * kTextFrameHeight, 0);
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, TextTestFonts::InstalledFontPath("DejaVu Sans").c_str(), 0, &face);
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    const double ascent = face->size->metrics.y_ppem * double(face->ascender) / face->units_per_EM;
    int pen = kTextFrameMargin;
    for (char c : text)
    {
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        const int top = kTextFrameMargin - static_cast<int>(std::floor(slot->bitmap_top - ascent + 0.5));
        for (int row = 0; row < int(slot->bitmap.rows); ++row)
            for (int column = 0; column < int(slot->bitmap.width); ++column)
            {
                const int x = pen + slot->bitmap_left + column, y = top + row;
                if (x >= 0 && x < kTextFrameWidth && y >= 0 && y < kTextFrameHeight)
                    coverage[size_t(y) * kTextFrameWidth + x] = slot->bitmap.buffer[row * slot->bitmap.pitch + column];
            }
        pen += static_cast<int>(std::floor(slot->metrics.horiAdvance / 64.0 + 0.5));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return coverage;
}

struct TextFrameVertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};

TEST(TextDrawPixels, AGeneratedTextDrawsFreeTypesGlyphsFromTheAtlas)
{
    GLTestTables::RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(device.CreateTextureID(), kTextFrameWidth,
                                                                kTextFrameHeight, 1, 0, kTexDim2D, 0, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt(0, 0, kTextFrameWidth, kTextFrameHeight));
    device.SetProjectionMatrix(Matrix4x4f());
    device.SetViewMatrix(Matrix4x4f());
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    std::unique_ptr<Font> font = TextTestFonts::MakeDejaVuFont(24);
    const std::string text = "Hi!";
    TextMeshGenerator* generator = TextMeshGenerator::Get(TextTestFonts::ToUTF16(text), font.get(), 0, 0, 0.0f, 4.0f,
                                                          1.0f, false, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
    const TextMeshData& mesh = generator->GetMesh();
    const FontAtlasImage& atlas = *font->m_Texture;

    TextureID texture = device.CreateTextureID();
    device.UploadTexture2D(texture, kTexDim2D, atlas.pixels.data(), int(atlas.pixels.size()), atlas.width, atlas.height,
                           kTexFormatAlpha8, 1, 0, 0, 0);
    device.SetTextureParams(texture, kTexDim2D, 0, 0, 1, false, 0);
    RuntimeTextureStage stage;
    stage.texture = 0;
    stage.colorCombiner = 0x01010103u; // texture x primary colour
    stage.alphaCombiner = 0x01010103u;
    Tintral::PropertySheet properties;
    properties.SetTextureWithTexel(Tintral::FastPropertyName::FromIndex(0), texture, atlas.width, atlas.height,
                                   1.0f / atlas.width, 1.0f / atlas.height, 1.0f, 1.0f);
    TextureCombinersHandle combiners = device.CreateTextureCombiners(1, &stage, &properties, false, false);
    ASSERT_NE(combiners, nullptr);
    device.SetTextureCombiners(combiners, properties);

    // Layout space (pixels, y down) to clip space, at the margin.
    std::vector<TextFrameVertex> vertices(mesh.positions.size());
    for (size_t k = 0; k < vertices.size(); ++k)
    {
        const float x = mesh.positions[k].x + kTextFrameMargin, y = mesh.positions[k].y + kTextFrameMargin;
        vertices[k] = TextFrameVertex{{x / kTextFrameWidth * 2.0f - 1.0f, 1.0f - y / kTextFrameHeight * 2.0f, 0.0f},
                                      {mesh.colors[k].r, mesh.colors[k].g, mesh.colors[k].b, mesh.colors[k].a},
                                      {mesh.uvs[k].x, mesh.uvs[k].y}};
    }
    const std::vector<uint16_t>& triangles = mesh.subMeshes[0];
    VertexBuffer* vertexBuffer = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(*vertexBuffer, kGfxBufferModeStatic, vertices.size() * sizeof(TextFrameVertex),
                              vertices.data());
    IndexBuffer* indexBuffer = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(*indexBuffer, kGfxBufferModeStatic, triangles.size() * sizeof(uint16_t), triangles.data());
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
    VertexStreamSource stream{vertexBuffer, sizeof(TextFrameVertex)};
    DrawBuffersRange range;
    range.indexCount = static_cast<uint32_t>(triangles.size());
    range.vertexCount = static_cast<uint32_t>(vertices.size());
    device.DrawBuffers(indexBuffer, &stream, 1, &range, 1, device.GetVertexDeclaration(layout),
                       GLPixelTesting::AssignChannels({{kShaderChannelVertex, kGLTargetVertex},
                                                       {kShaderChannelColor, kGLTargetColor},
                                                       {kShaderChannelTexCoord0, kGLTargetTexCoord0}}));

    std::vector<uint8_t> frame(size_t(kTextFrameWidth) * kTextFrameHeight * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kTextFrameWidth, kTextFrameHeight, frame.data()));
    const std::vector<int> expected = FreeTypeCoverage(text, 24);
    int inked = 0, mismatched = 0;
    for (int y = 0; y < kTextFrameHeight; ++y)
        for (int x = 0; x < kTextFrameWidth; ++x)
        {
            const int seen = frame[(size_t(kTextFrameHeight - 1 - y) * kTextFrameWidth + x) * 4 + 3];
            const int want = expected[size_t(y) * kTextFrameWidth + x];
            inked += want > 0;
            if (std::abs(seen - want) > 2)
                ++mismatched;
        }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(mismatched, 0) << "of " << kTextFrameWidth * kTextFrameHeight << " pixels";

    device.DeleteTextureCombiners(combiners);
    device.DeleteTexture(texture);
    device.DeleteVertexBuffer(vertexBuffer);
    device.DeleteIndexBuffer(indexBuffer);
    device.DestroyRenderSurface(color);
    TextMeshGenerator::DestroyAll();
}
}
