#pragma once
// The populate operation behind the managed TextGenerator: lays a text out inside a box with an
// anchor and a pivot, optionally shrinking the font size until the text fits (best fit), and
// delivers vertices, character and line records in a y-up space for the UI canvas.
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Text/TextLayout.h"

class Font;

struct UICharInfo
{
    Vector2f cursorPosition;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "UICharInfo is 12 bytes");

struct UILineInfo
{
    int startCharIdx;
    int height; // truncated toward zero
};
static_assert(sizeof(UILineInfo) == 8, "UILineInfo is 8 bytes");

enum TextWrapMode
{
    kTextWrap = 0,    // the box limits the text in that direction
    kTextOverflow = 1 // it does not
};

struct TextGenerationSettings
{
    Font* font = nullptr;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int fontSize = 0;
    float lineSpacing = 1.0f;
    int style = 0;
    bool richText = false;
    bool bestFit = false;
    int minSize = 0;
    int maxSize = 0;
    int verticalWrapMode = kTextWrap;
    int horizontalWrapMode = kTextWrap;
    bool updateBounds = false;
    int anchor = 0;
    Vector2f extents;
    Vector2f pivot;
    bool generateOutOfBounds = false;
};

struct NativeTextGenerator
{
    std::vector<UIVertex> vertices;
    std::vector<UICharInfo> characters;
    std::vector<UILineInfo> lines;
    bool valid = false;
    Vector2f rectExtents;
    int vertexCount = 0;
    int fontSizeUsedForBestFit = 0;
};

// Lays the UTF-8 text out into the generator; nothing but valid = false without a font.
void PopulateTextGenerator(NativeTextGenerator& generator, const char* text, const TextGenerationSettings& settings);
