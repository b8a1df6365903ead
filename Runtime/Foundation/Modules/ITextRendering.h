#pragma once
// The text module's interface: the immediate-mode GUI and the scene clean-up lay out, measure
// and draw text through it without depending on the module. Null (GetITextRendering) while the
// module is absent; users then skip text work.
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"

class Font;
class TextMeshGenerator;

class ITextRendering
{
public:
    virtual ~ITextRendering() = default;

    // The cached generator of the text with these settings (the default font for null); never
    // null. Its rect measures the text, its mesh holds the quads over the font's atlas.
    virtual TextMeshGenerator* GetTextMeshGenerator(const std::u16string& text, Font* font, int anchor, int alignment,
                                                    float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                                    bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                                    int fontStyle) = 0;
    // The cursor before the character (clamped to the text) when the text is placed in rect.
    virtual Vector2f GetCursorPosition(TextMeshGenerator& generator, const Rectf& rect, int index) = 0;
    virtual int GetCursorIndexAtPosition(TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point) = 0;
    virtual void DestroyAllGenerators() = 0;
    // Leading characters of the text that fit into width, or -1 at a character the font lacks.
    virtual int GetCharacterCountThatFits(Font* font, const char16_t* text, int length, float width, int fontSize,
                                          int fontStyle) = 0;
};
