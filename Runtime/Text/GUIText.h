#pragma once
// GUIText (class 132): a legacy screen-space text drawn by the cameras' GUI layers. Its
// Transform's world position places it in viewport units (0 to 1); it draws a cached text layout
// (TextMeshGenerator) with its font's material, either in whole screen pixels at the font's pixel
// size (pixel correct, moved by a pixel offset) or scaled in viewport space by the Transform's
// scale and the font's pixel scale. Nothing is cached here: a changed field shows at the next
// draw. Main thread only.
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/GUILayer/GUIElement.h"

class Font;
class TextMeshGenerator;
namespace Kavri
{
class Material;
}

class GUIText : public GUIElement
{
    REGISTER_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE(GUIText)

public:
    GUIText(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // The text's rectangle in pixels of the render manager's window, y upwards; empty for an
    // empty text or without a font. The camera rectangle plays no part.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // m_Font, or the default font ("Arial.ttf").
    Font* GetFont() const;
    // The font and material to draw with: the element's own, the font's material when the element
    // has none, the default font's where it has neither. False (with a log line) when the default
    // font or its material cannot be had.
    bool GetFontAndMaterial(Font*& font, Kavri::Material*& material) const;
    Kavri::Material* GetMaterial() const;
    void SetFont(PPtr<Font> font) { m_Font = font; }
    void SetMaterial(int materialInstanceID) { m_Material = PPtr<Kavri::Material>(materialInstanceID); }
    PPtr<Font> GetFontReference() const { return m_Font; }
    PPtr<Kavri::Material> GetMaterialReference() const { return m_Material; }

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = static_cast<int16_t>(alignment); }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = static_cast<int16_t>(anchor); }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }

private:
    // The cached layout of the text with the element's settings (null for an empty text).
    TextMeshGenerator* GetGenerator(Font& font) const;
    // (ox, oy): the block's offset from the anchor, rounded when pixel correct.
    Vector2f GetTextOffset(const TextMeshGenerator& generator) const;
    // World position and lossy scale of the Transform ((0, 0, 0) and (1, 1, 1) without one).
    void GetPlacement(Vector3f& position, Vector3f& scale) const;

    std::string m_Text;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset = Vector2f(0, 0);
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    PPtr<Font> m_Font;
    PPtr<Kavri::Material> m_Material;
};
