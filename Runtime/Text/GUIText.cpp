/*
 * Lays out a string and draws it in screen space, either in whole pixels or scaled in viewport
 * units. A draw first settles the font and material, fetches the layout, brings the font's texture
 * up to date, then sets a view matrix that places the layout and draws it once per material pass.
 * GetScreenRect takes the same font, layout, anchor offset and placement but returns a rectangle
 * instead of drawing, so a change to the placement arithmetic in one has to be made in the other.
 */
#include "Runtime/Text/GUIText.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontTextureObjects.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextUtf16.h"

namespace
{
// Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
float RoundToPixel(float value) { return std::floor(value + 0.5f); }

// The anchor's column and row fractions (0, 0.5 or 1); anchors outside 0 to 8 count as 0.
void AnchorFractions(int anchor, float& column, float& row)
{
    static const float kFractions[3] = {0.0f, 0.5f, 1.0f};
    if (anchor < 0 || anchor > 8)
        anchor = 0;
    // Anchors run row by row, three to a row: anchor 5 has column 5 % 3 = 2, fraction 1, and row 5
    // / 3 = 1, fraction 0.5.
    column = kFractions[anchor % 3];
    row = kFractions[anchor / 3];
}

// Draws the layout's triangles (every sub-mesh) with the current matrices through the dynamic
// buffer, in the GUI vertex layout (position, colour, one texture coordinate).
void DrawTextTriangles(GfxDevice& device, const ChannelAssigns& channels, const TextMeshData& mesh)
{
    size_t indexCount = 0;
    for (const std::vector<uint16_t>& subMesh : mesh.subMeshes)
        indexCount += subMesh.size();
    const size_t vertexCount = mesh.positions.size();
    if (indexCount == 0 || vertexCount == 0)
        return;
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // When the buffer has no room the text is left out of this pass.
    if (!vbo.GetChunk(sizeof(GUITextureVertex), uint32_t(vertexCount), uint32_t(indexCount), kPrimitiveTriangles,
                      &vertices, &indices))
        return;
    GUITextureVertex* out = static_cast<GUITextureVertex*>(vertices);
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& p = mesh.positions[i];
        // Vertices beyond the end of the uv or colour list get (0, 0) and opaque white, so shorter
        // lists are never read past their end.
        const Vector2f uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2f(0, 0);
        const ColorRGBA32 color = i < mesh.colors.size() ? mesh.colors[i] : ColorRGBA32(255, 255, 255, 255);
        out[i] = GUITextureVertex{p.x, p.y, p.z, color, uv.x, uv.y};
    }
    // The sub-meshes are joined into one index list without any offset, because they all index the
    // same vertex array. One draw then covers them all with the pass's material.
    for (const std::vector<uint16_t>& subMesh : mesh.subMeshes)
        indices = std::copy(subMesh.begin(), subMesh.end(), indices);
    vbo.ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
    // The channels must match the fields of GUITextureVertex as filled above: position, colour,
    // one texture coordinate.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    vbo.DrawChunk(channels, device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(mask)));
}
} // namespace

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void GUIText::Reset()
{
    // Text, font, material, colour, font size, font style and rich text are not touched by the
    // assignments below.
    Super::Reset();
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_Alignment = 0;
    m_Anchor = 0;
    m_PixelCorrect = true;
    m_PixelOffset = Vector2f(0, 0);
}

Font* GUIText::GetFont() const
{
    // Unlike GetFontAndMaterial, this does not ask whether the font has a usable material, so the
    // two can differ in what they need to succeed.
    Font* font = m_Font;
    return font != nullptr ? font : GetDefaultFont();
}

bool GUIText::GetFontAndMaterial(Font*& font, Kavri::Material*& material) const
{
    font = m_Font;
    material = m_Material;
    if (font != nullptr && material == nullptr)
    {
        // A dynamic font may not have its material yet; this call makes it, so it has to come
        // before the material is read.
        UpdateFontTextureObjects(*font);
        material = dynamic_pptr_cast<Kavri::Material>(PPtrToObject(font->m_DefaultMaterial.GetInstanceID()));
    }
    if (font != nullptr && material != nullptr)
        return true;
    // Reached when either half is still missing. The default font and its material must both
    // resolve, even if only one of them is needed.
    Font* defaultFont = GetDefaultFont();
    if (defaultFont == nullptr)
    {
        LogString("Couldn't load default font!");
        // Both results are cleared on failure, so an element's own font or material is not handed
        // out alone. GetMaterial relies on this to return null.
        font = nullptr;
        material = nullptr;
        return false;
    }
    UpdateFontTextureObjects(*defaultFont);
    Kavri::Material* defaultMaterial =
        dynamic_pptr_cast<Kavri::Material>(PPtrToObject(defaultFont->m_DefaultMaterial.GetInstanceID()));
    if (defaultMaterial == nullptr)
    {
        LogString("Couldn't load default font material!");
        font = nullptr;
        material = nullptr;
        return false;
    }
    // Only the missing half is replaced: an element with a material but no font keeps its material
    // and draws the default font's glyphs with it.
    if (font == nullptr)
        font = defaultFont;
    if (material == nullptr)
        material = defaultMaterial;
    return true;
}

Kavri::Material* GUIText::GetMaterial() const
{
    Font* font = nullptr;
    Kavri::Material* material = nullptr;
    GetFontAndMaterial(font, material);
    return material;
}

TextMeshGenerator* GUIText::GetGenerator(Font& font) const
{
    // The current settings are passed on each call, which is how a changed field reaches the next
    // draw without any notification.
    return TextMeshGenerator::Get(TextToUtf16(m_Text), &font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing,
                                  m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
}

Vector2f GUIText::GetTextOffset(const TextMeshGenerator& generator) const
{
    float column = 0.0f, row = 0.0f;
    AnchorFractions(m_Anchor, column, row);
    const float w = generator.GetRect().width, h = generator.GetRect().height;
    // The block moves left by its column share and up by its row share. With anchor 4, width 101
    // and height 20 this gives (-50.5, 10), which pixel correction rounds to (-50, 10).
    float ox = -w * column, oy = h * row;
    if (m_PixelCorrect)
    {
        ox = RoundToPixel(ox);
        oy = RoundToPixel(oy);
    }
    return Vector2f(ox, oy);
}

void GUIText::GetPlacement(Vector3f& position, Vector3f& scale) const
{
    position = Vector3f(0, 0, 0);
    scale = Vector3f(1, 1, 1);
    // The component query needs a game object, so an element without one keeps the defaults set
    // above.
    if (GetGameObjectPtr() != nullptr)
        if (const Transform* transform = QueryComponent<Transform>())
        {
            position = transform->GetPosition();
            scale = transform->GetWorldScaleLossy();
        }
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty() || !IsGfxDevice())
        return;
    Font* font = nullptr;
    Kavri::Material* material = nullptr;
    if (!GetFontAndMaterial(font, material))
        return;
    TextMeshGenerator* generator = GetGenerator(*font);
    // A layout without vertices, as text with nothing visible may give, ends the draw before any
    // device state changes.
    if (generator == nullptr || generator->GetMesh().positions.empty())
        return;
    // The layout may have added glyphs: the font's texture follows its atlas before the draw.
    UpdateFontTextureObjects(*font);
    const RuntimeShader* shader = GetMaterialRuntimeShader(*material);
    if (shader == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatrices saved(device);
    const float w = generator->GetRect().width;
    Vector2f offset = GetTextOffset(*generator);
    // Layout x 0 is moved to the block's centre for alignment 1 and to its right edge for
    // alignment 2. GetScreenRect leaves this out, since the block's bounds do not depend on the
    // alignment.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? RoundToPixel(w * 0.5f) : w * 0.5f;
    else if (m_Alignment == 2)
        offset.x += w;
    Vector3f position, scale;
    GetPlacement(position, scale);

    Matrix4x4f placement;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), device, false, false);
        // A layout vertex (x, y), y down, lands on pixel (t.x + ox + x, t.y + oy - y), y up.
        const Vector3f t(cameraRect.width * position.x + RoundToPixel(m_PixelOffset.x),
                         cameraRect.height * position.y + RoundToPixel(m_PixelOffset.y), 0.0f);
        // The matrices apply to a vertex from last to first: shift, flip, translate. The shift
        // comes before the flip, hence its negated y. On an 800 by 600 camera with position (0.5,
        // 0.5), no pixel offset and text offset (-50, 10), layout vertex (0, 12) becomes (-50, 2),
        // then (-50, -2), and lands on pixel (350, 298).
        placement.SetTranslate(t);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, -1, 1));
        placement *= flip;
        Matrix4x4f shift;
        shift.SetTranslate(Vector3f(offset.x, -offset.y, 0));
        placement *= shift;
    }
    else
    {
        // With a unit rectangle, view units are fractions of the viewport, the same units as the
        // Transform's position.
        LoadPixelMatrix(Rectf(0, 0, 1, 1), device, false, false);
        // The minus in sy turns the layout's downward y upwards. With a pixel scale of 0.1 and a
        // Transform scale of 1, sx is 0.005, so text 20 units wide covers a tenth of the
        // viewport's width. The pixel offset is not used in this mode.
        const float sx = font->m_PixelScale * 0.05f * scale.x, sy = -font->m_PixelScale * 0.05f * scale.y;
        placement.SetTranslate(Vector3f(position.x + sx * offset.x, position.y - sy * offset.y, 0.0f));
        Matrix4x4f s;
        s.SetScale(Vector3f(sx, sy, 1));
        placement *= s;
    }
    device.SetViewMatrix(placement);
    // The world matrix is left by whatever the camera drew last; the text is placed by the view.
    device.SetWorldMatrix(Matrix4x4f::identity);
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // Each pass writes its own chunk of vertices; a pass that yields no channels is skipped
        // while the others still draw.
        device.BeforeDrawCall();
        const ChannelAssigns* channels = SetPassWithShader(*material, pass, *shader, GetDefaultPassContext(), 0);
        if (channels != nullptr)
            DrawTextTriangles(device, *channels, generator->GetMesh());
    }
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
        return Rectf(0, 0, 0, 0);
    Font* font = nullptr;
    Kavri::Material* material = nullptr;
    if (!GetFontAndMaterial(font, material))
        return Rectf(0, 0, 0, 0);
    TextMeshGenerator* generator = GetGenerator(*font);
    if (generator == nullptr)
        return Rectf(0, 0, 0, 0);
    const float w = generator->GetRect().width, h = generator->GetRect().height;
    const Vector2f offset = GetTextOffset(*generator);
    // Sizes come from the window here, while RenderGUIElement uses the camera's rectangle, so the
    // two agree only when those have the same size.
    const Rectf& window = GetRenderManager().GetWindowRect();
    Vector3f position, scale;
    GetPlacement(position, scale);
    if (m_PixelCorrect)
    {
        const float x = window.width * position.x + RoundToPixel(m_PixelOffset.x);
        const float y = window.height * position.y + RoundToPixel(m_PixelOffset.y);
        // y + offset.y is the block's top edge, and subtracting h gives the bottom, where the
        // rectangle starts. In an 800 by 600 window, position (0.5, 0.5), anchor 4 and a 100 by 20
        // block give (350, 290, 100, 20).
        return Rectf(x + offset.x, y + offset.y - h, w, h);
    }
    const float sx = font->m_PixelScale * 0.05f * scale.x, sy = -font->m_PixelScale * 0.05f * scale.y;
    Rectf rect((position.x + sx * offset.x) * window.width, (position.y - sy * offset.y) * window.height,
               sx * w * window.width, sy * h * window.height);
    // With a positive scale sy is negative, so the rectangle starts at the top edge and has a
    // negative height. A y of 310 and height of -20 become 290 and 20. A negative vertical scale
    // already gives a positive height and is left alone.
    if (rect.height < 0)
    {
        rect.height = -rect.height;
        rect.y -= rect.height;
    }
    return rect;
}

template<class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kMetaStoredHint);
    // The text has any length, so the stream is realigned before the fixed-size fields. The two
    // 16-bit fields that follow fill four bytes together, and the order of these calls is the
    // stored order.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaStoredHint);
    transfer.Transfer(m_Alignment, "m_Alignment", kMetaStoredHint);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

IMPLEMENT_REGISTER_CLASS(GUIText)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)
