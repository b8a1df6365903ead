/*
 * Puts the text generator cache, font measuring and module start and stop behind the interfaces
 * the rest of the player uses. The ITextRendering object holds no state of its own: its calls go
 * to the static cache of TextMeshGenerator, to the generator passed in, or to a Font. Start and
 * stop mirror each other, so what the start publishes or registers, the stop withdraws.
 */
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ITextRendering.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/TextFrameCount.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
class TextRendering : public ITextRendering
{
public:
    TextMeshGenerator* GetTextMeshGenerator(const std::u16string& text, Font* font, int anchor, int alignment,
                                            float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                            bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle) override
    {
        return TextMeshGenerator::Get(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                                      pixelCorrect, color, fontSize, fontStyle);
    }
    Vector2f GetCursorPosition(TextMeshGenerator& generator, const Rectf& rect, int index) override
    {
        return generator.GetCursorPosition(rect, index);
    }
    int GetCursorIndexAtPosition(TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point) override
    {
        return generator.GetCursorIndexAtPosition(rect, point);
    }
    void DestroyAllGenerators() override { TextMeshGenerator::DestroyAll(); }
    int GetCharacterCountThatFits(Font* font, const char16_t* text, int length, float width, int fontSize,
                                  int fontStyle) override
    {
        // A null font means the default font in this call, while GetTextMeshGenerator hands a null
        // font on to the cache as it is.
        if (font == nullptr)
            font = GetDefaultFont();
        return font->GetCharacterCountThatFits(text, length, width, fontSize, fontStyle);
    }
};

// Registering, checking and unregistering the scene callback all use this function's address, so
// the three must name the same function.
void DestroyAllTextMeshGenerators() { TextMeshGenerator::DestroyAll(); }
}

void RegisterClass_Font();
void RegisterClass_TextMesh();
void RegisterClass_GUIText();

void RegisterTextRenderingModule()
{
    SetClassRegistrations({{ClassID(Font), &RegisterClass_Font},
                           {ClassID(TextMesh), &RegisterClass_TextMesh},
                           {ClassID(GUIText), &RegisterClass_GUIText}});
    SetModuleLifetime({PlayerModule::TextRendering, &InitializeTextRenderingModule, &CleanupTextRenderingModule});
}

void InitializeTextRenderingModule()
{
    // FreeType starts before the interface is published, so code that finds the interface finds
    // FreeType started.
    StartFreeType();
    // This check and the one on the callback let the start run twice without a second object or a
    // second registration.
    if (GetITextRendering() == nullptr)
        SetITextRendering(KAVRI_NEW(TextRendering, kMemFont)());
    CallbackArray& afterSceneUnloaded = GlobalCallbacks::Get().afterSceneUnloaded;
    if (!afterSceneUnloaded.IsRegistered(&DestroyAllTextMeshGenerators))
        afterSceneUnloaded.Register(&DestroyAllTextMeshGenerators);
}

void CleanupTextRenderingModule()
{
    ITextRendering* textRendering = GetITextRendering();
    // Withdrawn before the delete, so GetITextRendering does not hand out a deleted object.
    SetITextRendering(nullptr);
    KAVRI_DELETE(textRendering, kMemFont);
    GlobalCallbacks::Get().afterSceneUnloaded.Unregister(&DestroyAllTextMeshGenerators);
    // Users go before what they use: generators keep Font pointers, so they go before the default
    // font, and FreeType stops last.
    TextMeshGenerator::DestroyAll();
    DestroyDefaultFont();
    ReleaseGlyphConversionBitmap();
    DestroyInstalledFontTable();
    StopFreeType();
}

void TextRenderingFrameStart()
{
    // Counted first, so that the collection measures ages against the frame now starting.
    AdvanceTextFrameCount();
    TextMeshGenerator::CollectUnusedGenerators();
}
