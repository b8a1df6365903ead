#pragma once
// GUITexture (class 131): a screen-space image drawn by the cameras' GUI layers. Its rectangle is
// the Transform's world position and lossy scale in viewport units of the camera rectangle plus a
// pixel inset; it draws as a nine-slice quad (borders in pixels) tinted by its colour, with the
// GUI texture material's shader and a property sheet of its own that holds its texture (so the
// shared material is never rebound). The sheet follows the texture's size and the mip limit it is
// uploaded with: a change of either rebuilds it at the next render.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/GUILayer/GUIElement.h"

class Texture;
namespace Tintral
{
class PropertySheet;
}

class GUITexture : public GUIElement
{
    REGISTER_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE(GUITexture)

public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);
    ~GUITexture() override;

    void Reset() override;
    // The Behaviour's awakening, then the property sheet is rebuilt.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Unlinks the property sheet from its texture.
    void MainThreadCleanup() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // left = (P.x - S.x / 2) W + inset.x, right = (P.x + S.x / 2) W + inset.x + inset.width, and
    // likewise upwards with H: P the world position, S the lossy world scale, W x H the camera
    // rectangle's size (its own position is not added).
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    Texture* GetTexture() const;
    // Remembers the texture's size and mip limit and rebuilds the property sheet.
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Stores the colour and rebuilds the property sheet.
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    void SetBorders(int left, int right, int top, int bottom);

    // The element's own sheet for the GUI texture shader: its texture as "_MainTex", scaled onto
    // the image of a texture stored padded. Null before a texture (or the shader) is there.
    const Tintral::PropertySheet* GetPropertySheet() const { return m_PropertySheet; }

private:
    void BuildPropertySheet();
    void RememberTextureSize(const Texture& texture);

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    Rectf m_PixelInset = Rectf(0, 0, 0, 0);
    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_TopBorder = 0;
    int m_BottomBorder = 0;

    Tintral::PropertySheet* m_PropertySheet = nullptr; // one reference held
    // The texture's size and effective mip limit the sheet was built for.
    int m_SheetTextureWidth = 0;
    int m_SheetTextureHeight = 0;
    int m_SheetMipLimit = 0;
};
