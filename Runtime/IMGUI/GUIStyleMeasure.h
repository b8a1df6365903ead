#pragma once
// What a GUI style measures: its font (the style's own, else the GUI default font, else the
// built-in "Arial.ttf"), its line height, the text mesh the text module generates for a content
// (shared by drawing and measuring), the size, height and width range of a content, and the
// cursor queries of text fields. Styles are the records script data stores
// (Runtime/Mono/Serialization/GUIStyle.h). Main thread only.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"

class Font;
class GUIState;
class Texture;
class TextMeshGenerator;

enum GUIImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

// The GUI default font (null: the built-in one again).
void SetGUIDefaultFont(Font* font);
// The style's font as text is drawn and measured with it; null (logged once per call) when even
// the built-in font is missing.
Font* GetGUIStyleFont(const GUIStyle& style);
float GetGUIStyleLineHeight(const GUIStyle& style);

// r minus the padding.
Rectf GetGUIStyleContentRect(const GUIStyle& style, const Rectf& rect);
// The texture of an image content, null for none.
Texture* GetGUIContentImage(const GUIContent& content);
Vector2f GetGUIContentImageSize(const GUIStyle& style, const GUIContent& content);

// The measuring colour: the normal state's text colour times the GUI and content colours (alpha
// halved while the GUI is disabled).
ColorRGBA32 GetGUIStyleMeasureColor(const GUIState& state, const GUIStyle& style);
// The generated text of the content in the rectangle; null for image-only styles, without text
// or without a font.
TextMeshGenerator* GetGUIStyleTextMesh(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                       ColorRGBA32 color);

Vector2f CalcGUIStyleSize(const GUIState& state, const GUIStyle& style, const GUIContent& content);
float CalcGUIStyleHeight(const GUIState& state, const GUIStyle& style, const GUIContent& content, float width);
void CalcGUIStyleMinMaxWidth(const GUIState& state, const GUIStyle& style, const GUIContent& content, float& minWidth,
                             float& maxWidth);
Vector2f GetGUIStyleCursorPixelPosition(const GUIState& state, const GUIStyle& style, const Rectf& rect,
                                        const GUIContent& content, int index);
int GetGUIStyleCursorStringIndex(const GUIState& state, const GUIStyle& style, const Rectf& rect,
                                 const GUIContent& content, const Vector2f& point);
int GetGUIStyleCharactersThatFit(const GUIStyle& style, const std::u16string& text, float width);
