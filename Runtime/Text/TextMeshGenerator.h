#pragma once
// TextMeshGenerator: the laid-out mesh of one text with one set of settings, cached. Text
// meshes, GUI texts and the immediate-mode GUI ask the cache every frame for the texts they
// draw; the cache lays a text out once and forgets a generator unused for more than 5 frames,
// and all of them when a scene changes or a font atlas is rebuilt (their glyph rectangles moved).
// A generator returned by Get stays valid until the next Get that makes one, the next
// DestroyAll or its collection: read it at once. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Font;

// A text's mesh in layout space (y down): per vertex position, colour and texture coordinate
// in the font atlas, and one triangle list per material.
struct TextMeshData
{
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    std::vector<std::vector<uint16_t>> subMeshes;
    bool colorsSwizzled = false; // colours stored blue, green, red, alpha for the device
    Vector3f boundsMin;
    Vector3f boundsMax;
};

// Anchor: 0 to 8 over a 3 by 3 grid, row-major (row = anchor / 3: upper, middle, lower; column =
// anchor % 3: left, centre, right). Get also takes 9: any anchor.
const int kTextAnchorAny = 9;
// Alignment 3 for Get: the anchor's column decides.
const int kTextAlignmentFromAnchor = 3;

class TextMeshGenerator
{
public:
    static TextMeshGenerator* Get(const std::u16string& text, Font* font, int anchor, int alignment, float wrapWidth,
                                  float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                  int fontSize, int style);
    // Destroys every generator unused for more than 5 frames.
    static void CollectUnusedGenerators();
    static void DestroyAll();
    // Destroys the generators laid out with the font (it is going away).
    static void DestroyGeneratorsOfFont(const Font* font);
    static size_t GetCachedCount();

    // Where the layout origin lies inside rect for the anchor and the text's height.
    Vector2f GetRectOffset(const Rectf& rect) const;
    // The cursor before character index (clamped to the text) when the text is placed in rect.
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    // The character whose cursor cell holds the point.
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;

    const TextMeshData& GetMesh() const { return m_Mesh; }
    const Rectf& GetRect() const { return m_Rect; }
    Font* GetFont() const { return m_Font; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    bool IsPixelCorrect() const { return m_PixelCorrect; }
    int GetLineCount() const { return m_LineCount; }
    const std::u16string& GetText() const { return m_Text; }

private:
    TextMeshGenerator() = default;
    void Generate();
    bool Matches(const std::u16string& text, Font* font, int anchor, int alignment, float wrapWidth, float tabSize,
                 float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int style) const;

    TextMeshData m_Mesh;
    Font* m_Font = nullptr;
    Rectf m_Rect;
    int m_Anchor = 0;
    bool m_PixelCorrect = false;
    float m_WrapWidth = 0.0f;
    int m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = false;
    int m_FontSize = 0;
    int m_Style = 0;
    ColorRGBA32 m_Color;
    std::u16string m_Text;
    std::vector<Vector2f> m_CursorPositions;
    int m_LineCount = 0;
    int m_LastUsedFrame = 0;
    size_t m_Hash = 0; // the cache index's key
};
