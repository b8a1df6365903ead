#pragma once
// How a GUI style draws a control on repaint: it picks one of its eight states from the control's
// hover, active, on and keyboard-focus flags, draws that state's background as a nine-slice quad,
// places the content's image and text inside the padding, cuts text that does not fit when
// clipping is on, and draws through the clipping materials. Main thread only, on repaint events.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"

class GUIState;

// Which state a control shows: 0 to 7 in the style's order (normal, hover, active, focused, on
// normal, on hover, on active, on focused). usable[i] tells whether state i has a background.
int PickGUIStyleState(const bool usable[GUIStyle::kStateCount], bool enabled, bool isHover, bool isActive, bool on,
                      bool hasKeyboardFocus);

// Where the image and the text go inside the content rectangle.
struct GUIContentLayout
{
    Rectf imageRect{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf textRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f contentSize{0.0f, 0.0f};
};
GUIContentLayout LayoutGUIContent(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize, int imagePosition,
                                  int alignment, const Vector2f& contentOffset);
// The origin of a generated text of height textHeight in the rectangle for the anchor.
Vector2f GUIRectOffsetByKind(const Rectf& rect, int anchor, float textHeight, bool pixelCorrect);

// The pixel rectangle a style draws over (fixed sizes applied, edges rounded).
Rectf GetGUIStylePixelRect(const GUIStyle& style, const Rectf& rect);

void DrawGUIStyle(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool isHover,
                  bool isActive, bool on, bool hasKeyboardFocus);
void DrawGUIStyleWithControlID(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                               int controlID, bool on);
void DrawGUIStyleCursor(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int index,
                        const ColorRGBAf& cursorColor);
void DrawGUIStyleWithTextSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                   bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                   bool drawSelectionAsComposition, int firstSelected, int lastSelected,
                                   const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
