#pragma once
// Rich-text tags: "<b>", "<i>", "<color=...>", "<size=...>", "<material=...>" and the
// self-closing "<quad ...>". The parser turns a text into one format change per tag, in text
// order. The tags stay in the text: the layout gives each tag character an empty quad and
// applies the change when it reaches it. Tags that do not nest make the parser return no
// changes at all, so the whole text is drawn with its tags as plain characters.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"

enum TextFormatFlags
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 16,
    kFormatQuad = 32,
    kFormatClosing = 32768
};

struct TextFormatChange
{
    int position = 0; // index of the tag's "<" in the text
    int length = 0;   // text characters the tag occupies (0 for a quad's implicit closing record)
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int size = 0;     // pixels; 0 keeps the enclosing size
    int material = 0; // material index (the layout allows 0 to 7)
    Rectf quadRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    int flags = 0; // TextFormatFlags
};

// The text's tags in text order, or none when they do not nest. Size tags are multiplied by
// scale and rounded; a quad's size attribute is not.
std::vector<TextFormatChange> ParseRichText(const char16_t* text, int length, float scale);

// A colour value of a tag: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name (any case);
// anything else gives opaque white.
ColorRGBA32 ParseRichTextColor(const char* value, int length);
