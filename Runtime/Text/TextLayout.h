#pragma once
// TextLayout: one layout pass over a string. It writes one quad of four vertices per character
// (an empty quad for spaces, tabs, newlines and rich-text tag characters), triangle lists per
// material, the cursor position and advance of every character and one record per line, with
// wrapping, tab stops, alignment and rich-text formatting. Layout space: origin at the left end
// of the top of the first line, x right, y down, one unit per pixel of the requested size.
// Used once: construct, Prepare, Run, read the results.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Text/RichText.h"

class Font;

// The vertex of text meshes and of the canvas (60 bytes). The layout writes position, colour
// and the first texture coordinate only.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "UIVertex is 60 bytes");

enum TextAlignment
{
    kTextAlignLeft = 0,
    kTextAlignCenter = 1,
    kTextAlignRight = 2
};

const int kTextLayoutMaxMaterials = 8;
// 4 vertices a character and one for the end must stay below 65536 (16-bit indices).
const int kTextLayoutMaxCharacters = 16382;

struct TextLayoutSettings
{
    const char16_t* text = nullptr;
    int length = 0;
    Font* font = nullptr;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int fontSize = 0; // pixels; 0 for the font's size
    Vector2f extents; // maximum line width (0 or less: no wrapping) and total height
    bool richText = false;
    int style = 0; // FontStyle
    float lineSpacing = 1.0f;
    int alignment = kTextAlignLeft;
    int tabSize = 4; // in space widths
    bool pixelCorrect = false;
    float scale = 1.0f; // multiplies the font size and every size tag
    // Write colours in the device's vertex-colour byte order (blue, green, red, alpha on a
    // device that exchanges red and blue).
    bool convertColors = false;
    bool generateOutOfBounds = false;
};

// Where a line begins and how tall it is.
struct TextLineRecord
{
    int start;
    float height;
};

class TextLayout
{
public:
    // The caller owns the vertex array; Prepare grows it to 4 x length + 4 vertices.
    TextLayout(const TextLayoutSettings& settings, std::vector<UIVertex>& vertices);

    // Parses the tags, requests the glyphs from the font and measures the default line; true when
    // one line of the default height fits the height.
    bool Prepare();
    // Lays out every character; true when the whole text fits.
    bool Run();
    Rectf GetBounds() const;

    // Results.
    std::vector<UIVertex>& m_Vertices;
    int m_VertexCount = 0; // vertices written
    std::vector<uint16_t> m_Indices[kTextLayoutMaxMaterials];
    int m_MaterialCount = 1;
    std::vector<Vector2f> m_CursorPositions; // length + 1
    std::vector<float> m_AdvanceWidths;      // length + 1
    std::vector<TextLineRecord> m_Lines;
    float m_LineHeight = 0.0f; // the current (last) line's height
    float m_DefaultLineHeight = 0.0f;
    int m_Length = 0;

private:
    struct TextFormat
    {
        int style;
        ColorRGBA32 color;
        int size; // pixels; 0 for the font's size
        int material;
    };

    float Round(float value) const;
    float FontLineHeight(int size) const;
    void ApplyFormatChanges(int& i);
    void WriteEmptyQuad(int i);
    void WriteImageQuad(const TextFormatChange& change, int i);
    bool GlyphStep(int i, char16_t c);
    void SpaceStep(int i);
    bool TabStep(int i);
    bool NewlineStep(int i);
    bool Wrap(int i);
    bool WrapWord(int i, float keptHeight);
    void StartLine(int j);
    void CloseLine(int count, float width, float height);
    void AlignCharacters(int first, int count, float width);
    float VerticalOffset(float height) const;
    void OffsetCharacters(int first, int end, float dx, float dy);
    float MaxLineHeight(int first, int end, float start) const;
    float KerningOffset(char16_t c) const;
    ColorRGBA32 VertexColor(ColorRGBA32 color) const;

    TextLayoutSettings m_Settings;
    int m_PixelSize = 0;
    float m_MaxWidth = 0.0f;
    float m_MaxHeight = 0.0f;
    std::vector<TextFormatChange> m_Changes;
    size_t m_NextChange = 0;
    std::vector<TextFormat> m_Formats;
    std::vector<float> m_CharacterLineHeights;
    float m_FormatLineHeight = 0.0f; // the line height of the top format
    float m_SpaceWidth = 0.0f;
    int m_TabPixels = 0;
    bool m_Fits = true;
    int m_PreviousGlyph = -1;
    int m_LineStart = 0;
    int m_WordStart = 0;
    int m_RunStartIndex = 0;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_RunStartX = 0.0f;
    float m_WordStartX = 0.0f;
    float m_RunWidth = 0.0f;
    int m_SpacesInRun = 0;
    float m_LargestLineWidth = 0.0f;
    Vector2f m_Pen;
};
