#include "Runtime/Rendering/GUILayer/GUITexture.h"
#include <algorithm>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Textures/Texture.h"

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0, 0, 0, 0);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

Texture* GUITexture::GetTexture() const { return m_Texture; }

void GUITexture::SetTexture(Texture* texture) { m_Texture = texture; }

void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    Vector3f position(0, 0, 0), scale(1, 1, 1);
    if (GetGameObjectPtr() != nullptr)
        if (const Transform* transform = QueryComponent<Transform>())
        {
            position = transform->GetPosition();
            scale = transform->GetWorldScaleLossy();
        }
    const float w = cameraRect.width, h = cameraRect.height;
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
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatrices saved(device);
    // A pixel projection with y down, so that the quad (laid out from the top as GUI quads are)
    // shows the image upright; the rectangle below turns from y up to y down.
    const float h = cameraRect.height;
    LoadPixelMatrix(Rectf(0, h, cameraRect.width, -h), device, true, false);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const Rectf rect = GetScreenRect(cameraRect);
    const Rectf fromTop(rect.x, h - (rect.y + rect.height), rect.width, rect.height);
    const ColorRGBAf clamped(std::clamp(m_Color.r, 0.0f, 1.0f), std::clamp(m_Color.g, 0.0f, 1.0f),
                             std::clamp(m_Color.b, 0.0f, 1.0f), std::clamp(m_Color.a, 0.0f, 1.0f));
    GUITextureBorders borders;
    borders.left = m_LeftBorder;
    borders.right = m_RightBorder;
    borders.top = m_TopBorder;
    borders.bottom = m_BottomBorder;
    DrawGUITexture(fromTop, texture, Rectf(0, 0, 1, 1), borders, ColorRGBA32(clamped), nullptr);
}

template<class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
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
