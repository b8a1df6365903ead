// The text mesh component: where its mesh's vertices land for each anchor and alignment, its
// scale by character size and pixel scale, an empty text, the renderer it feeds (given the mesh
// and, into an empty first slot, the font's material, also when added later) and its stored form.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontTextureObjects.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/Tests/TextObjectTestSupport.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

namespace
{
struct Extent
{
    float minX, maxX, minY, maxY;
};

Extent VertexExtent(const Mesh& mesh)
{
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractVertexArray(positions.data());
    Extent e = {1e9f, -1e9f, 1e9f, -1e9f};
    for (const Vector3f& p : positions)
    {
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

class TextMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextTestObjects::EnsureTextClassesRegistered();
        // The grid font: glyphs 10 wide and 10 high, lines 12 apart, registered so that a text
        // mesh can point at it; pixel scale 1 makes layout pixels local units.
        m_Font = TextTestFonts::MakeGridFont();
        Object::AllocateAndAssignInstanceID(m_Font.get());
        m_Font->m_PixelScale = 1.0f;
    }
    void TearDown() override
    {
        RenderingTests::DestroyTestGameObjects(m_Objects);
        TextMeshGenerator::DestroyAll();
        DetachObjectBeforeDelete(m_Font.get());
        m_Font.reset();
    }
    TextMesh& MakeTextMesh(const char* text, bool withRenderer = false)
    {
        Kavri::GameObject& holder = RenderingTests::ProduceTestGameObject("text", m_Objects);
        if (withRenderer)
            AddRenderer(holder);
        auto* textMesh = static_cast<TextMesh*>(Object::Produce(ClassID(TextMesh)));
        textMesh->Reset();
        textMesh->SetFont(PPtr<Font>(m_Font.get()));
        holder.AddComponentInternal(textMesh);
        textMesh->SetText(text);
        return *textMesh;
    }
    static MeshRenderer& AddRenderer(Kavri::GameObject& holder)
    {
        auto* renderer = static_cast<MeshRenderer*>(Object::Produce(ClassID(MeshRenderer)));
        renderer->Reset();
        renderer->SetMaterialCount(1);
        holder.AddComponentInternal(renderer);
        return *renderer;
    }

    std::unique_ptr<Font> m_Font;
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(TextMeshTest, AnchorsPlaceTheTextBlockAroundTheOriginWithYUp)
{
    // "ab" on one line: a block 20 wide and 12 high (the line height).
    const struct
    {
        int anchor;
        Extent expected;
    } cases[] = {
        {0, {0, 20, -10, 0}},  // upper left: the top-left corner at the origin
        {4, {-10, 10, -4, 6}}, // middle centre: the 20 by 12 block centred
        {8, {-20, 0, 2, 12}},  // lower right: the bottom-right corner at the origin
    };
    for (const auto& c : cases)
    {
        TextMesh& text = MakeTextMesh("ab");
        text.SetAnchor(c.anchor);
        const Extent e = VertexExtent(*text.GetMesh());
        EXPECT_FLOAT_EQ(c.expected.minX, e.minX) << c.anchor;
        EXPECT_FLOAT_EQ(c.expected.maxX, e.maxX) << c.anchor;
        EXPECT_FLOAT_EQ(c.expected.minY, e.minY) << c.anchor;
        EXPECT_FLOAT_EQ(c.expected.maxY, e.maxY) << c.anchor;
    }
}

TEST_F(TextMeshTest, CentredLinesCentreInsideABlockWhoseLeftEdgeIsTheOrigin)
{
    TextMesh& text = MakeTextMesh("abcd\nab");
    text.SetAlignment(1);
    const Extent e = VertexExtent(*text.GetMesh());
    EXPECT_FLOAT_EQ(0.0f, e.minX);
    EXPECT_FLOAT_EQ(40.0f, e.maxX);
}

TEST_F(TextMeshTest, CharacterSizeAndPixelScaleScaleTheGlyphsAndTheDepthOffsetMovesThem)
{
    TextMesh& text = MakeTextMesh("a");
    text.SetCharacterSize(0.1f);
    const Extent e = VertexExtent(*text.GetMesh());
    EXPECT_FLOAT_EQ(1.0f, e.maxY - e.minY) << "a glyph 10 pixels high is 1 unit high";
    text.SetOffsetZ(2.5f);
    std::vector<Vector3f> positions(text.GetMesh()->GetVertexCount());
    text.GetMesh()->ExtractVertexArray(positions.data());
    EXPECT_FLOAT_EQ(2.5f, positions[0].z);
    EXPECT_FLOAT_EQ(2.5f, text.GetMesh()->GetLocalAABB().GetCenter().z);
}

TEST_F(TextMeshTest, AnEmptyTextHasFourVerticesAndNoTriangles)
{
    TextMesh& text = MakeTextMesh("");
    EXPECT_EQ(4u, text.GetMesh()->GetVertexCount());
    EXPECT_EQ(0, text.GetMesh()->GetPrimitiveCount());
}

TEST_F(TextMeshTest, TheRendererGetsTheMeshAndTheFontMaterialAlsoWhenAddedLater)
{
    Kavri::Material* material = static_cast<Kavri::Material*>(Object::Produce(ClassID(Material)));
    m_Font->m_DefaultMaterial = PPtr<Object>(material->GetInstanceID());
    for (bool rendererFirst : {true, false})
    {
        TextMesh& text = MakeTextMesh("ab", rendererFirst);
        Kavri::GameObject& holder = *text.GetGameObjectPtr();
        MeshRenderer* renderer = rendererFirst ? holder.QueryComponentExactType<MeshRenderer>() : &AddRenderer(holder);
        EXPECT_EQ(text.GetMesh()->GetInstanceID(), renderer->GetSharedMesh().GetInstanceID()) << rendererFirst;
        EXPECT_EQ(material->GetInstanceID(), renderer->GetMaterial(0).GetInstanceID()) << rendererFirst;
    }
    DestroySingleObject(material);
}

TEST_F(TextMeshTest, TheStoredFormKeepsTheFieldOrder)
{
    TextMesh& text = MakeTextMesh("ab");
    TypeTree tree;
    BuildTypeTree(text, tree);
    const char* const order[] = {"m_Text",      "m_OffsetZ",   "m_CharacterSize", "m_LineSpacing",
                                 "m_Anchor",    "m_Alignment", "m_TabSize",       "m_FontSize",
                                 "m_FontStyle", "m_RichText",  "m_Font",          "m_Color"};
    int last = 0;
    for (const char* name : order)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), name);
        ASSERT_FALSE(node.IsNull()) << name;
        EXPECT_GT(node->m_Index, last) << name;
        last = node->m_Index;
    }
    EXPECT_EQ(3, tree.Root()->m_Version);
}

TEST_F(TextMeshTest, AnAtlasRebuildRefillsTheMeshWithTheGlyphsNewPlaces)
{
    std::unique_ptr<Font> dynamicFont = CreateDynamicFont({"DejaVu Sans"}, 64);
    Object::AllocateAndAssignInstanceID(dynamicFont.get());
    TextMesh& text = MakeTextMesh("cached");
    text.SetFont(PPtr<Font>(dynamicFont.get()));
    auto uvsOf = [](const Mesh& mesh) {
        std::vector<float> uvs(mesh.GetVertexCount() * 2);
        mesh.ExtractUvArray(0, uvs.data(), 2);
        return uvs;
    };
    const std::vector<float> before = uvsOf(*text.GetMesh());
    std::u16string alphabet;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        alphabet += c;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        alphabet += c;
    const int texels = dynamicFont->m_TexWidth * dynamicFont->m_TexHeight;
    ASSERT_TRUE(dynamicFont->CacheFontForText(alphabet.data(), int(alphabet.size()), 0, 0, {}));
    ASSERT_GT(dynamicFont->m_TexWidth * dynamicFont->m_TexHeight, texels) << "the atlas grew and was rebuilt";
    const std::vector<float> after = uvsOf(*text.GetMesh());
    EXPECT_NE(before, after);
    const TextMeshData& fresh = TextMeshGenerator::Get(u"cached", dynamicFont.get(), 0, 0, 0.0f, 4.0f, 1.0f, true,
                                                       false, ColorRGBA32(255, 255, 255, 255), 0, 0)
                                    ->GetMesh();
    ASSERT_EQ(fresh.uvs.size() * 2, after.size());
    for (size_t i = 0; i < fresh.uvs.size(); ++i)
        EXPECT_EQ(fresh.uvs[i].x, after[2 * i]) << i;
    RenderingTests::DestroyTestGameObjects(m_Objects);
    DetachObjectBeforeDelete(dynamicFont.get());
}

// A dynamic font drawn by a text mesh gets a stored Alpha8 texture holding its atlas's texels and
// a material for its renderer; the texture follows the atlas as glyphs are added and as it grows.
TEST_F(TextMeshTest, ADynamicFontsTextureAndMaterialFollowItsAtlas)
{
    std::unique_ptr<Font> dynamicFont = CreateDynamicFont({"DejaVu Sans"}, 48);
    Object::AllocateAndAssignInstanceID(dynamicFont.get());
    TextMesh& text = MakeTextMesh("Hi");
    text.SetFont(PPtr<Font>(dynamicFont.get()));
    MeshRenderer& renderer = AddRenderer(*text.GetGameObjectPtr());
    auto expectTextureMatchesAtlas = [&](const char* when) {
        Texture2D* texture = dynamic_pptr_cast<Texture2D>(static_cast<Object*>(dynamicFont->m_Texture));
        ASSERT_NE(nullptr, texture) << when;
        const FontAtlasImage& atlas = *dynamicFont->m_Atlas;
        EXPECT_EQ(int(kTexFormatAlpha8), texture->GetTextureFormat()) << when;
        ASSERT_EQ(atlas.width, texture->GetDataWidth()) << when;
        ASSERT_EQ(atlas.height, texture->GetDataHeight()) << when;
        ImageReference image;
        ASSERT_TRUE(texture->GetWriteImageReference(&image, 0, 0)) << when;
        size_t lit = 0, differing = 0;
        for (int y = 0; y < atlas.height; ++y)
            for (int x = 0; x < atlas.width; ++x)
            {
                const uint8_t texel = image.GetRowPtr(y)[x];
                lit += texel != 0;
                differing += texel != atlas.pixels[size_t(y) * size_t(atlas.width) + size_t(x)];
            }
        EXPECT_GT(lit, 0u) << when;
        EXPECT_EQ(0u, differing) << when;
    };
    expectTextureMatchesAtlas("first glyphs");
    auto* material = dynamic_pptr_cast<Kavri::Material>(static_cast<Object*>(dynamicFont->m_DefaultMaterial));
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(material->GetInstanceID(), renderer.GetMaterial(0).GetInstanceID());
    // The texture becomes the material's "_MainTex" once the built-in font shader declares it
    // (the player's built-in resources; the end-to-end frame test draws through it).

    text.SetText("Wq");
    expectTextureMatchesAtlas("glyphs added");
    const int texels = dynamicFont->m_TexWidth * dynamicFont->m_TexHeight;
    std::u16string alphabet;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        alphabet += c;
    ASSERT_TRUE(dynamicFont->CacheFontForText(alphabet.data(), int(alphabet.size()), 0, 0, {}));
    ASSERT_GT(dynamicFont->m_TexWidth * dynamicFont->m_TexHeight, texels) << "the atlas grew and was rebuilt";
    expectTextureMatchesAtlas("atlas grown");

    RenderingTests::DestroyTestGameObjects(m_Objects);
    DetachObjectBeforeDelete(dynamicFont.get());
}

namespace
{
// Counts the uploads a font's stored texture makes: whole textures, and the rectangles of
// partial ones.
class UploadCountingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                         int colorSpace) override
    {
        ++wholeUploads;
        RecordingGfxDevice::UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags,
                                            usageMode, colorSpace);
    }
    void UploadTextureSubData2D(TextureID, const uint8_t* data, int dataSize, int, int x, int y, int width, int height,
                                int, int) override
    {
        partialUploads.push_back(Rectf(float(x), float(y), float(width), float(height)));
        partialBytes += dataSize;
        EXPECT_EQ(width * height, dataSize);
        EXPECT_NE(nullptr, data);
    }
    int wholeUploads = 0;
    std::vector<Rectf> partialUploads;
    int partialBytes = 0;
};
} // namespace

TEST_F(TextMeshTest, AnUploadedFontTextureTakesOnlyTheNewGlyphsRectangleAndTheWholeAtlasAfterARebuild)
{
    UploadCountingDevice device;
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    // The texture goes to the device whole, empty, when the font is made.
    std::unique_ptr<Font> dynamicFont = CreateDynamicFont({"DejaVu Sans"}, 24);
    Object::AllocateAndAssignInstanceID(dynamicFont.get());
    Texture2D* texture = dynamic_pptr_cast<Texture2D>(static_cast<Object*>(dynamicFont->m_Texture));
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(texture->IsUploaded());
    const int wholeAtFirst = device.wholeUploads;
    EXPECT_GE(wholeAtFirst, 1);
    EXPECT_TRUE(device.partialUploads.empty());

    // Each new glyph: one partial upload of a rectangle far smaller than the atlas.
    for (const char16_t* glyph : {u"A", u"W"})
    {
        const size_t partials = device.partialUploads.size();
        ASSERT_TRUE(dynamicFont->CacheFontForText(glyph, 1, 0, 0, {}));
        UpdateFontTextureObjects(*dynamicFont);
        EXPECT_EQ(wholeAtFirst, device.wholeUploads);
        ASSERT_EQ(partials + 1, device.partialUploads.size());
        const Rectf rect = device.partialUploads.back();
        EXPECT_GT(rect.width * rect.height, 0.0f);
        EXPECT_LT(rect.width * rect.height, 0.25f * float(dynamicFont->m_Atlas->width * dynamicFont->m_Atlas->height));
    }
    // Nothing new: nothing uploaded.
    UpdateFontTextureObjects(*dynamicFont);
    EXPECT_EQ(2u, device.partialUploads.size());

    // A grown atlas goes whole again (at the rebuild; glyphs placed after it follow as a
    // rectangle).
    std::u16string alphabet;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        alphabet += c;
    const int texels = dynamicFont->m_TexWidth * dynamicFont->m_TexHeight;
    for (int size = 24; size <= 96 && dynamicFont->m_TexWidth * dynamicFont->m_TexHeight == texels; size += 24)
        ASSERT_TRUE(dynamicFont->CacheFontForText(alphabet.data(), int(alphabet.size()), size, 0, {}));
    ASSERT_GT(dynamicFont->m_TexWidth * dynamicFont->m_TexHeight, texels);
    EXPECT_GT(device.wholeUploads, wholeAtFirst);

    // The font's texture and material go with it.
    DetachObjectBeforeDelete(dynamicFont.get());
    SetGfxDevice(previous);
}

TEST_F(TextMeshTest, AFontTexturesFlagsAndGlyphUploadsFollowWhetherTheDeviceUploadsFromImages)
{
    const bool saved = GetGraphicsCaps().keepsTextureImagesForUpload;
    const struct
    {
        bool keepsImages;
        bool unreloadable;
        int partialUploads; // for one more glyph
        int wholeUploads;   // the same
    } cases[] = {{false, true, 1, 0}, {true, false, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keepsImages);
        GetGraphicsCaps().keepsTextureImagesForUpload = c.keepsImages;
        UploadCountingDevice device;
        GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        std::unique_ptr<Font> dynamicFont = CreateDynamicFont({"DejaVu Sans"}, 24);
        Object::AllocateAndAssignInstanceID(dynamicFont.get());
        Texture2D* texture = dynamic_pptr_cast<Texture2D>(static_cast<Object*>(dynamicFont->m_Texture));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.unreloadable, texture->IsUnreloadable());
        EXPECT_TRUE(texture->IsReadable());

        const int whole = device.wholeUploads;
        ASSERT_TRUE(dynamicFont->CacheFontForText(u"W", 1, 0, 0, {}));
        UpdateFontTextureObjects(*dynamicFont);
        EXPECT_EQ(c.partialUploads, int(device.partialUploads.size()));
        EXPECT_EQ(whole + c.wholeUploads, device.wholeUploads);

        // A device that lost its textures gets the whole atlas back once, with no glyph added:
        // from the texture class's reload when it can, else from the font's next update.
        const int beforeReset = device.wholeUploads;
        texture->UnloadFromGfxDevice(true);
        texture->UploadToGfxDevice();
        UpdateFontTextureObjects(*dynamicFont);
        EXPECT_TRUE(texture->IsUploaded());
        EXPECT_EQ(beforeReset + 1, device.wholeUploads);

        DetachObjectBeforeDelete(dynamicFont.get());
        SetGfxDevice(previous);
    }
    GetGraphicsCaps().keepsTextureImagesForUpload = saved;
}

// A text mesh drawing a font whose data is damaged says so once, naming its scene object and the
// font, and still draws with the fallback faces.
TEST_F(TextMeshTest, ADamagedFontIsReportedOnceNamingTheSceneObject)
{
    const char notAFont[] = "This is a text file, not a font.";
    std::unique_ptr<Font> damaged =
        CreateDynamicFontFromData(std::vector<uint8_t>(notAFont, notAFont + sizeof(notAFont)), {"Broken"}, 16);
    Object::AllocateAndAssignInstanceID(damaged.get());
    KavriTestSupport::LogCapture log;
    TextMesh& text = MakeTextMesh("Hi");
    text.SetFont(PPtr<Font>(damaged.get()));
    text.SetText("Hello");
    EXPECT_EQ(1, log.Count("TextMesh on 'text' draws font 'Broken', whose font data is damaged")) << log.Text();
    EXPECT_GT(text.GetMesh()->GetVertexCount(), 4u) << "drawn with the fallback faces";
    RenderingTests::DestroyTestGameObjects(m_Objects);
    TextMeshGenerator::DestroyAll();
    DetachObjectBeforeDelete(damaged.get());
}
