/*
 * Draws a texture as a bordered screen-space quad, with a property sheet owned by the element.
 * Loading the object or setting its texture or colour goes through BuildPropertySheet.
 * RenderGUIElement compares the texture's size and mip limit with the remembered ones, rebuilds
 * the sheet if they differ, and then builds and draws the vertex grid. The sheet carries the
 * texture and its scale; colour, borders and rectangle are read at each draw, so changing the
 * inset or borders needs no rebuild.
 */
#include "Runtime/Rendering/GUILayer/GUITexture.h"
#include <algorithm>
#include <utility>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/Rendering/Drawing/GUITextureScale.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/Texture.h"

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SheetMipLimit(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0, 0, 0, 0);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

// Builds the sheet from the loaded texture but does not remember its size. The remembered size
// starts at 0, so a newly loaded element whose texture has a size rebuilds once more at its first
// render.
void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BuildPropertySheet();
}

void GUITexture::MainThreadCleanup()
{
    // Only the sheet's texture links go here; the reference to the sheet itself is held until the
    // destructor.
    if (m_PropertySheet != nullptr)
        m_PropertySheet->ReleaseTexEnvUsers();
    Super::MainThreadCleanup();
}

Texture* GUITexture::GetTexture() const { return m_Texture; }

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    // With null the remembered size stays as it was, and BuildPropertySheet returns early;
    // rendering also stops at a null texture, before it reaches the sheet.
    if (texture != nullptr)
        RememberTextureSize(*texture);
    BuildPropertySheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildPropertySheet();
}

void GUITexture::RememberTextureSize(const Texture& texture)
{
    m_SheetTextureWidth = texture.GetDataWidth();
    m_SheetTextureHeight = texture.GetDataHeight();
    m_SheetMipLimit = GetGUITextureMipLimit(texture);
}

void GUITexture::BuildPropertySheet()
{
    Kavri::Material* material = GetGUITextureMaterial();
    Texture* texture = m_Texture;
    if (texture == nullptr || material == nullptr)
        return;
    const RuntimeShader* shader = GetMaterialRuntimeShader(*material);
    if (shader == nullptr)
        return;
    // The old sheet is released only after the texture, material and shader checks have passed, so
    // an early return leaves the member pointing at a sheet still held.
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
    m_PropertySheet = CreateShaderPropertySheet(*shader);
    // Unpadded textures show whole at scale 1; a padded image is scaled onto its own texels.
    Vector2f scale(1.0f, 1.0f);
    // For a padded image the stored fraction is multiplied by the texture's UV scale: a fraction
    // of 0.75 with a UV scale of 1 samples the first 0.75 of that axis.
    if (GetPaddedImageFraction(*texture, scale))
        scale = Vector2f(scale.x * texture->GetUVScaleX(), scale.y * texture->GetUVScaleY());
    static const Tintral::FastPropertyName kMainTex("_MainTex");
    m_PropertySheet->SetTextureWithScaleOffset(kMainTex, texture, scale.x, scale.y, 0.0f, 0.0f);
}

void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    // Without a game object or Transform these defaults apply: centred on the lower left corner,
    // one camera rectangle in size.
    Vector3f position(0, 0, 0), scale(1, 1, 1);
    if (GetGameObjectPtr() != nullptr)
        if (const Transform* transform = QueryComponent<Transform>())
        {
            position = transform->GetPosition();
            scale = transform->GetWorldScaleLossy();
        }
    const float w = cameraRect.width, h = cameraRect.height;
    // With position 0.5, scale 0.5, width 800 and an inset of x 10 and width 20, left is 0.25 *
    // 800 + 10 = 210 and right is 0.75 * 800 + 30 = 630, so the width is 420.
    const float left = (position.x - scale.x * 0.5f) * w + m_PixelInset.x;
    const float right = (position.x + scale.x * 0.5f) * w + m_PixelInset.x + m_PixelInset.width;
    const float bottom = (position.y - scale.y * 0.5f) * h + m_PixelInset.y;
    const float top = (position.y + scale.y * 0.5f) * h + m_PixelInset.y + m_PixelInset.height;
    return Rectf(left, bottom, right - left, top - bottom);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr || !IsGfxDevice())
        return;
    // A texture resized, or uploaded at another mip level since, needs another scale.
    if (texture->GetDataWidth() != m_SheetTextureWidth || texture->GetDataHeight() != m_SheetTextureHeight ||
        GetGUITextureMipLimit(*texture) != m_SheetMipLimit)
    {
        // Remembered before the rebuild, so the comparison above matches at the next render unless
        // the texture changes again.
        RememberTextureSize(*texture);
        BuildPropertySheet();
    }
    Kavri::Material* material = GetGUITextureMaterial();
    if (material == nullptr || m_PropertySheet == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatrices saved(device);
    // A pixel projection with y down, so that the quad (laid out from the top as GUI quads are)
    // shows the image upright; the rectangle below turns from y up to y down.
    const float h = cameraRect.height;
    LoadPixelMatrix(Rectf(0, h, cameraRect.width, -h), device, true, false);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const Rectf rect = GetScreenRect(cameraRect);
    // With h 600, a rectangle at y 100 of height 50 has its top edge at 150 and so starts 450
    // pixels from the top.
    const Rectf fromTop(rect.x, h - (rect.y + rect.height), rect.width, rect.height);
    // Clamps a copy for the conversion to ColorRGBA32; m_Color keeps values outside 0 to 1.
    const ColorRGBAf clamped(std::clamp(m_Color.r, 0.0f, 1.0f), std::clamp(m_Color.g, 0.0f, 1.0f),
                             std::clamp(m_Color.b, 0.0f, 1.0f), std::clamp(m_Color.a, 0.0f, 1.0f));
    ColorRGBA32 color(clamped);
    if (GetGraphicsCaps().needsToSwizzleVertexColors)
        std::swap(color.r, color.b);
    GUITextureBorders borders;
    borders.left = m_LeftBorder;
    borders.right = m_RightBorder;
    borders.top = m_TopBorder;
    borders.bottom = m_BottomBorder;
    // A nine-slice grid has 4 x 4 = 16 vertices and 9 cells of two triangles, which makes 9 * 6 =
    // 54 indices. Both arrays have to grow if the grid does.
    GUITextureVertex grid[16];
    uint16_t indices[54];
    int indexCount = 0;
    const int vertexCount = BuildGUITextureGrid(fromTop, Rectf(0, 0, 1, 1), borders, texture->GetDataWidth(),
                                                texture->GetDataHeight(), color, grid, indices, indexCount);
    DrawGUITriangles(grid, vertexCount, indices, indexCount, *material, m_PropertySheet);
}

template<class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    // The sheet and the remembered size are not transferred; AwakeFromLoad builds the sheet again
    // from the loaded texture.
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

IMPLEMENT_REGISTER_CLASS(GUITexture)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)
