#pragma once
// GUITexture (class 131): a screen-space image drawn by the cameras' GUI layers. Its rectangle is
// the Transform's world position and lossy scale in viewport units of the camera rectangle plus a
// pixel inset; it draws as a nine-slice quad (borders in pixels) tinted by its colour, through
// the GUI texture material (DrawGUITexture).
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/GUILayer/GUIElement.h"

class Texture;

class GUITexture : public GUIElement
{
    REGISTER_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE(GUITexture)

public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // left = (P.x - S.x / 2) W + inset.x, right = (P.x + S.x / 2) W + inset.x + inset.width, and
    // likewise upwards with H: P the world position, S the lossy world scale, W x H the camera
    // rectangle's size (its own position is not added).
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    void SetBorders(int left, int right, int top, int bottom);

private:
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    Rectf m_PixelInset = Rectf(0, 0, 0, 0);
    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_TopBorder = 0;
    int m_BottomBorder = 0;
};
