// A dynamic font's texture and material exist from the moment the font exists, whichever way it
// was made (loaded, made by the engine, made from a script's call, the default font), keep their
// identity through an atlas rebuild, and are destroyed with the font; objects the font was loaded
// with are used but never destroyed by it.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontTextureObjects.h"
#include "Runtime/Text/Tests/TextObjectTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
Texture2D* FontTexture(Font& font) { return dynamic_pptr_cast<Texture2D>(static_cast<Object*>(font.m_Texture)); }

Kavri::Material* FontMaterial(Font& font)
{
    return dynamic_pptr_cast<Kavri::Material>(static_cast<Object*>(font.m_DefaultMaterial));
}

// A produced font as loading leaves it before awakening: the stored fields only.
Font* ProduceLoadedDynamicFont(PPtr<Object> storedTexture)
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetName("Loaded");
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = 20;
    font->m_Texture = storedTexture;
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

// How each kind of font is made, and how it goes.
struct FontKind
{
    const char* name;
    std::function<Font*()> make;
    std::function<void(Font*)> destroy;
    int hideFlags; // of the font, and so of its objects
};

void DestroyRegistered(Font* font) { DestroySingleObject(font); }
} // namespace

class FontTextureObjects : public ::testing::Test
{
protected:
    void SetUp() override { TextTestObjects::EnsureTextClassesRegistered(); }
};

TEST_F(FontTextureObjects, EveryKindOfDynamicFontHasItsTextureAndMaterialFromCreationUntilItIsDestroyed)
{
    const FontKind kinds[] = {
        {"loaded", [] { return ProduceLoadedDynamicFont(PPtr<Object>()); }, &DestroyRegistered, 0},
        {"made by the engine", [] { return CreateDynamicFont({"DejaVu Sans"}, 20).release(); },
         [](Font* font) { delete font; }, 0},
        {"made from a script's call",
         [] {
             Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
             font->Reset();
             MakeFontDynamic(*font, {}, {"DejaVu Sans"}, 20);
             return font;
         },
         &DestroyRegistered, 0},
        {"the default font", [] { return GetDefaultFont(); }, [](Font*) { DestroyDefaultFont(); }, 61},
        // The player's exit pass destroys it as any registered object: the module's clean-up
        // after it, and the next request, must not find the freed font.
        {"the default font, destroyed as any object", [] { return GetDefaultFont(); },
         [](Font* font) {
             DestroySingleObject(font);
             Font* again = GetDefaultFont();
             EXPECT_NE(0, again->GetInstanceID());
             EXPECT_NE(nullptr, FontMaterial(*again));
             DestroyDefaultFont();
         },
         61},
    };
    for (const FontKind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        Font* font = kind.make();
        ASSERT_NE(nullptr, font);
        Texture2D* texture = FontTexture(*font);
        Kavri::Material* material = FontMaterial(*font);
        ASSERT_NE(nullptr, texture);
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(int(kTexFormatAlpha8), texture->GetTextureFormat());
        EXPECT_EQ(font->m_TexWidth, texture->GetDataWidth());
        EXPECT_EQ(font->m_TexHeight, texture->GetDataHeight());
        EXPECT_EQ(1, texture->CountDataMipmaps());
        EXPECT_EQ(int(TextureSettings::kFilterBilinear), texture->GetFilterMode());
        EXPECT_EQ(std::string(font->GetName()), texture->GetName());
        EXPECT_EQ(kind.hideFlags, texture->GetHideFlags());
        EXPECT_EQ(kind.hideFlags, material->GetHideFlags());
        const int textureID = texture->GetInstanceID(), materialID = material->GetInstanceID();

        // A rebuild into a larger atlas keeps both objects; the texture takes the new size.
        font->GrowTexture(0);
        ASSERT_TRUE(font->ResetCachedTexture());
        ASSERT_EQ(texture, FontTexture(*font));
        EXPECT_EQ(material, FontMaterial(*font));
        EXPECT_EQ(font->m_TexWidth, texture->GetDataWidth());
        EXPECT_EQ(font->m_TexHeight, texture->GetDataHeight());
        EXPECT_EQ(256 * 512, texture->GetDataWidth() * texture->GetDataHeight());
        EXPECT_EQ(int(kTexFormatAlpha8), texture->GetTextureFormat());

        kind.destroy(font);
        EXPECT_EQ(nullptr, Object::IDToPointer(textureID));
        EXPECT_EQ(nullptr, Object::IDToPointer(materialID));
    }
}

// A font loaded with its texture uses it (sized and formatted for its atlas) and makes only the
// material it lacks; destroying the font leaves the stored texture to its owner.
TEST_F(FontTextureObjects, AFontLoadedWithItsTextureUsesItAndLeavesItAlive)
{
    Texture2D* stored = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    stored->Reset();
    stored->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    Font* font = ProduceLoadedDynamicFont(PPtr<Object>(stored->GetInstanceID()));
    EXPECT_EQ(stored, FontTexture(*font));
    EXPECT_EQ(int(kTexFormatAlpha8), stored->GetTextureFormat());
    EXPECT_EQ(256, stored->GetDataWidth());
    Kavri::Material* material = FontMaterial(*font);
    ASSERT_NE(nullptr, material);
    const int materialID = material->GetInstanceID();

    DestroySingleObject(font);
    EXPECT_EQ(stored, Object::IDToPointer(stored->GetInstanceID()));
    EXPECT_EQ(nullptr, Object::IDToPointer(materialID));
    DestroySingleObject(stored);
}

// A legacy grid font (a negative pixel scale: minus its grid's width in texels) loaded with its
// texture converts its glyphs to pixel units with the texture's width.
TEST_F(FontTextureObjects, AGridFontLoadedWithItsTextureConvertsWithTheTextureWidth)
{
    Texture2D* stored = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    stored->Reset();
    ASSERT_TRUE(stored->InitTexture(128, 64, kTexFormatAlpha8, 0));
    stored->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->m_PixelScale = -16.0f;
    font->m_LineSpacing = 2.0f;
    font->m_Texture = PPtr<Object>(stored->GetInstanceID());
    CharacterInfo cell;
    cell.index = 1;
    cell.width = 0.5f;
    font->m_CharacterRects = {cell};
    font->AwakeFromLoad(kDidLoadFromDisk);

    EXPECT_FLOAT_EQ(0.125f, font->m_PixelScale) << "16 texels of a 128-texel grid";
    EXPECT_FLOAT_EQ(16.0f, font->m_LineSpacing);
    EXPECT_FLOAT_EQ(4.0f, font->m_CharacterRects[0].width);
    EXPECT_FLOAT_EQ(-8.0f, font->m_CharacterRects[0].vert.height);
    DestroySingleObject(font);
    DestroySingleObject(stored);
}

// Objects destroyed before their font (the player's exit pass goes in ID order) are not
// destroyed twice.
TEST_F(FontTextureObjects, ObjectsDestroyedBeforeTheirFontAreSkipped)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    ASSERT_NE(nullptr, FontTexture(*font));
    DestroySingleObject(FontTexture(*font));
    DestroySingleObject(FontMaterial(*font));
    font.reset();
}
