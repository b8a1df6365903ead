// Generated texts drawn by the OpenGL device on Mesa's software renderer: the font atlas kept on
// the device as an Alpha8 texture (FontAtlasTexture), the quads through one modulating stage. The frame's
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
#include "Runtime/Text/FontAtlasTexture.h"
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

// A render target of the frame's size with identity matrices, and the atlas texture of a font
// behind one modulating texture stage.
class TextDrawFrame
{
public:
    explicit TextDrawFrame(GfxDeviceGL& device) : m_Device(device)
    {
        m_Color = device.CreateRenderColorSurface(device.CreateTextureID(), kTextFrameWidth, kTextFrameHeight, 1, 0,
                                                  kTexDim2D, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Color;
        setup.colorCount = 1;
        device.SetRenderTargets(setup);
        device.SetViewport(RectInt(0, 0, kTextFrameWidth, kTextFrameHeight));
        device.SetProjectionMatrix(Matrix4x4f());
        device.SetViewMatrix(Matrix4x4f());
    }
    ~TextDrawFrame()
    {
        m_Device.DeleteTextureCombiners(m_Combiners);
        DeleteFontAtlasTexture(m_Device, m_Atlas);
        m_Device.DestroyRenderSurface(m_Color);
    }
    TextDrawFrame(const TextDrawFrame&) = delete;
    TextDrawFrame& operator=(const TextDrawFrame&) = delete;

    // Clears the frame, brings the atlas texture up to date and draws the text's quads; returns the
    // frame's alpha channel, rows from the top.
    std::vector<int> Draw(Font& font, const std::string& text)
    {
        m_Device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        TextMeshGenerator* generator = TextMeshGenerator::Get(TextTestFonts::ToUTF16(text), &font, 0, 0, 0.0f, 4.0f,
                                                              1.0f, false, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
        const TextMeshData& mesh = generator->GetMesh();
        const TextureID texture = UpdateFontAtlasTexture(m_Device, *font.m_Atlas, m_Atlas);
        BindAtlas(texture);
        DrawMesh(mesh);
        std::vector<uint8_t> frame(size_t(kTextFrameWidth) * kTextFrameHeight * 4);
        EXPECT_TRUE(m_Device.CaptureScreenshot(0, 0, kTextFrameWidth, kTextFrameHeight, frame.data()));
        std::vector<int> alpha(size_t(kTextFrameWidth) * kTextFrameHeight);
        for (int y = 0; y < kTextFrameHeight; ++y)
            for (int x = 0; x < kTextFrameWidth; ++x)
                alpha[size_t(y) * kTextFrameWidth + x] =
                    frame[(size_t(kTextFrameHeight - 1 - y) * kTextFrameWidth + x) * 4 + 3];
        return alpha;
    }

private:
    void BindAtlas(TextureID texture)
    {
        RuntimeTextureStage stage;
        stage.texture = 0;
        stage.colorCombiner = 0x01010103u; // texture x primary colour
        stage.alphaCombiner = 0x01010103u;
        m_Properties.SetTextureWithTexel(Tintral::FastPropertyName::FromIndex(0), texture, m_Atlas.width,
                                         m_Atlas.height, 1.0f / m_Atlas.width, 1.0f / m_Atlas.height, 1.0f, 1.0f);
        m_Device.DeleteTextureCombiners(m_Combiners);
        m_Combiners = m_Device.CreateTextureCombiners(1, &stage, &m_Properties, false, false);
        ASSERT_NE(m_Combiners, nullptr);
        m_Device.SetTextureCombiners(m_Combiners, m_Properties);
    }

    // Layout space (pixels, y down) to clip space, at the margin.
    void DrawMesh(const TextMeshData& mesh)
    {
        std::vector<TextFrameVertex> vertices(mesh.positions.size());
        for (size_t k = 0; k < vertices.size(); ++k)
        {
            const float x = mesh.positions[k].x + kTextFrameMargin, y = mesh.positions[k].y + kTextFrameMargin;
            vertices[k] = TextFrameVertex{{x / kTextFrameWidth * 2.0f - 1.0f, 1.0f - y / kTextFrameHeight * 2.0f, 0.0f},
                                          {mesh.colors[k].r, mesh.colors[k].g, mesh.colors[k].b, mesh.colors[k].a},
                                          {mesh.uvs[k].x, mesh.uvs[k].y}};
        }
        const std::vector<uint16_t>& triangles = mesh.subMeshes[0];
        VertexBuffer* vertexBuffer = m_Device.CreateVertexBuffer();
        m_Device.UpdateVertexBuffer(*vertexBuffer, kGfxBufferModeStatic, vertices.size() * sizeof(TextFrameVertex),
                                    vertices.data());
        IndexBuffer* indexBuffer = m_Device.CreateIndexBuffer();
        m_Device.UpdateIndexBuffer(*indexBuffer, kGfxBufferModeStatic, triangles.size() * sizeof(uint16_t),
                                   triangles.data());
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
        VertexStreamSource stream{vertexBuffer, sizeof(TextFrameVertex)};
        DrawBuffersRange range;
        range.indexCount = static_cast<uint32_t>(triangles.size());
        range.vertexCount = static_cast<uint32_t>(vertices.size());
        m_Device.DrawBuffers(indexBuffer, &stream, 1, &range, 1, m_Device.GetVertexDeclaration(layout),
                             GLPixelTesting::AssignChannels({{kShaderChannelVertex, kGLTargetVertex},
                                                             {kShaderChannelColor, kGLTargetColor},
                                                             {kShaderChannelTexCoord0, kGLTargetTexCoord0}}));
        m_Device.DeleteVertexBuffer(vertexBuffer);
        m_Device.DeleteIndexBuffer(indexBuffer);
    }

    GfxDeviceGL& m_Device;
    RenderSurfaceHandle m_Color;
    FontAtlasTexture m_Atlas;
    Tintral::PropertySheet m_Properties;
    TextureCombinersHandle m_Combiners = nullptr;
};

// Pixels whose alpha differs from FreeType's coverage by more than 2, and the inked ones.
std::pair<int, int> CompareWithFreeType(const std::vector<int>& alpha, const std::string& text, int size)
{
    const std::vector<int> expected = FreeTypeCoverage(text, size);
    int mismatched = 0, inked = 0;
    for (size_t k = 0; k < expected.size(); ++k)
    {
        inked += expected[k] > 0;
        mismatched += std::abs(alpha[k] - expected[k]) > 2;
    }
    return {mismatched, inked};
}

TEST(TextDrawPixels, GeneratedTextsDrawFreeTypesGlyphsFromTheAtlasTexture)
{
    GLTestTables::RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    std::unique_ptr<Font> font = TextTestFonts::MakeDejaVuFont(24);
    TextDrawFrame frame(*real.Get());
    for (const char* text : {"Hi!", "Ok?", "Hi!"})
    {
        // The second text adds glyphs: only their rectangle is uploaded, and the first text's
        // glyphs stay where they were.
        const auto [mismatched, inked] = CompareWithFreeType(frame.Draw(*font, text), text, 24);
        EXPECT_GT(inked, 100) << text;
        EXPECT_EQ(mismatched, 0) << text << ": of " << kTextFrameWidth * kTextFrameHeight << " pixels";
    }
    TextMeshGenerator::DestroyAll();
}
}
