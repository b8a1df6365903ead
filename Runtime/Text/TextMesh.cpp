/*
 * Turns a text component's settings into a drawable mesh. A changed setting, an awakening on an
 * active object or a rebuilt atlas leads to ApplyToMesh, which fetches a cached layout from
 * TextMeshGenerator, moves its vertices from layout pixels into the object's space and hands the
 * mesh to the MeshRenderer beside it. SetupMeshRenderer only links mesh, texture and material,
 * without a new layout. Awoken components register in a shared list that RebuildAllTextMeshes
 * walks and the destructor leaves.
 */
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/FontTextureObjects.h"
#include <algorithm>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextUtf16.h"

namespace
{
// Hidden and never saved: the mesh belongs to the component.
const int kTextMeshMeshHideFlags = 61;

// Every awoken text mesh, for the refills after an atlas rebuild (main thread).
std::vector<TextMesh*> s_AwokenTextMeshes;
// Set while refill passes run: laying out text can itself rebuild an atlas and call
// RebuildAllTextMeshes again, and this flag turns the nested call into a request instead of a
// recursion.
bool s_RebuildingTextMeshes = false;
bool s_RebuildRequestedAgain = false;

void OnTextMeshDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}
} // namespace

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

// The list holds plain pointers, so an entry left behind here would be called after its death by
// the next refill.
TextMesh::~TextMesh()
{
    s_AwokenTextMeshes.erase(std::remove(s_AwokenTextMeshes.begin(), s_AwokenTextMeshes.end(), this),
                             s_AwokenTextMeshes.end());
}

// Whole passes repeat because a text refilled early may hold glyph positions that a later text's
// atlas growth made stale. A nested call during pass 1 sets the request flag, so pass 2 follows; a
// pass without a request ends the loop, and the fourth is the last in any case.
void RebuildAllTextMeshes()
{
    if (s_RebuildingTextMeshes)
    {
        s_RebuildRequestedAgain = true;
        return;
    }
    s_RebuildingTextMeshes = true;
    // A refill may grow the atlas once more; a few passes settle any text set.
    for (int pass = 0; pass < 4; ++pass)
    {
        s_RebuildRequestedAgain = false;
        // The loop walks a copy, because a text mesh that awakes meanwhile pushes to the list and
        // could invalidate its iterators.
        const std::vector<TextMesh*> textMeshes = s_AwokenTextMeshes;
        for (TextMesh* textMesh : textMeshes)
            textMesh->ApplyToMesh();
        if (!s_RebuildRequestedAgain)
            break;
    }
    s_RebuildingTextMeshes = false;
}

void TextMesh::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(TextMesh), kDidAddComponent, &OnTextMeshDidAddComponent,
                                              ClassID(Component));
}

void TextMesh::MainThreadCleanup()
{
    // The component owns its mesh. The null pointer afterwards makes a later GetMesh create a new
    // one instead of returning the destroyed one.
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
    m_Mesh = nullptr;
    Super::MainThreadCleanup();
}

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_Alignment = 0;
    m_Anchor = 0;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A second entry would refill the same mesh twice per pass. Inactive objects register too, so
    // atlas rebuilds reach them although the block below skips them.
    if (std::find(s_AwokenTextMeshes.begin(), s_AwokenTextMeshes.end(), this) == s_AwokenTextMeshes.end())
        s_AwokenTextMeshes.push_back(this);
    if (m_GameObject != nullptr && m_GameObject->IsActive())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        m_Mesh->SetHideFlags(kTextMeshMeshHideFlags);
    }
    return m_Mesh;
}

Font* TextMesh::GetFont() const
{
    Font* font = m_Font;
    return font != nullptr ? font : GetDefaultFont();
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    // The wrap width of 0 turns wrapping off. The cache owns the generator, so the pointer is for
    // use within this call and must not be kept.
    TextMeshGenerator* generator =
        TextMeshGenerator::Get(TextToUtf16(m_Text), font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing,
                               m_RichText, false, m_Color, m_FontSize, m_FontStyle);
    const TextMeshData& data = generator->GetMesh();
    if (font->IsFontDataDamaged() && !m_ReportedDamagedFont)
    {
        // The font's own message names only the font; this one names the scene object too.
        m_ReportedDamagedFont = true;
        WarningStringObject(Format("TextMesh on '%s' draws font '%s', whose font data is damaged, with its fallback "
                                   "fonts",
                                   GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "", font->GetName()),
                            GetInstanceID());
    }
    // The layout may have added glyphs to the atlas: the font's texture follows it.
    UpdateFontTextureObjects(*font);
    const float w = generator->GetRect().width, h = generator->GetRect().height;
    // Anchors count row by row, so the remainder by 3 picks the column and the quotient the row;
    // values outside 0 to 8 fall back to 0. For a block of 100 by 20 and anchor 5, ox is -100 and
    // oy is 10; right alignment then adds 100, leaving ox at 0.
    const int anchor = m_Anchor >= 0 && m_Anchor <= 8 ? m_Anchor : 0;
    const float columns[] = {0.0f, 0.5f, 1.0f};
    float ox = -w * columns[anchor % 3];
    const float oy = h * columns[anchor / 3];
    // The layout shifted centred and right-aligned lines itself; ox is the block's left edge.
    if (m_Alignment == 1)
        ox += w * 0.5f;
    else if (m_Alignment == 2)
        ox += w;

    // A layout vertex (x, y, z), y down, lands at (k (x + ox), k (oy - y), k z + offset).
    const float k = m_CharacterSize * font->m_PixelScale;
    // Scaling applies before the translation, so ox and oy are multiplied by k here while
    // m_OffsetZ stays unscaled. With k 0.1 and oy 10, layout y 0 lands at 1 and y 20 at -1.
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(k * ox, k * oy, m_OffsetZ));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(k, -k, k));
    matrix *= scale;

    std::vector<Vector3f> positions(data.positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = matrix.MultiplyPoint3(data.positions[i]);
    mesh->Clear(false);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetColors(data.colors.data(), data.colors.size());
    mesh->SetUv(0, data.uvs.data(), data.uvs.size());
    mesh->SetSubMeshCount(std::max<size_t>(data.subMeshes.size(), 1), false);
    for (size_t i = 0; i < data.subMeshes.size(); ++i)
        mesh->SetIndices(data.subMeshes[i].data(), data.subMeshes[i].size(), i, kPrimitiveTriangles);
    AABB layoutBounds;
    layoutBounds.SetCenterAndExtent((data.boundsMin + data.boundsMax) * 0.5f, (data.boundsMax - data.boundsMin) * 0.5f);
    AABB bounds;
    TransformAABB(layoutBounds, matrix, bounds);
    mesh->SetBounds(bounds);

    if (m_GameObject != nullptr)
        if (MeshRenderer* renderer = m_GameObject->QueryComponentExactType<MeshRenderer>())
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

void TextMesh::SetupMeshRenderer()
{
    if (m_GameObject == nullptr || !m_GameObject->IsActive())
        return;
    MeshRenderer* renderer = m_GameObject->QueryComponentExactType<MeshRenderer>();
    if (renderer == nullptr)
        return;
    renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
    UpdateFontTextureObjects(*GetFont());
    // Only an empty first slot gets the font's material, so one that was assigned stays; a
    // renderer without slots is left as it is.
    if (renderer->GetMaterialCount() > 0 && renderer->GetMaterial(0).IsNull())
        renderer->SetMaterial(PPtr<Kavri::Material>(GetFont()->m_DefaultMaterial.GetInstanceID()), 0);
}

// The field is assigned before ApplyToMesh, which reads the fields. Changing several properties in
// a row refills the mesh once for each of them.
#define TEXT_MESH_SETTER(NAME, TYPE, FIELD) \
    void TextMesh::NAME(TYPE value) \
    { \
        if (FIELD == value) \
            return; \
        FIELD = value; \
        ApplyToMesh(); \
    }

TEXT_MESH_SETTER(SetText, const std::string&, m_Text)
TEXT_MESH_SETTER(SetFont, PPtr<Font>, m_Font)
TEXT_MESH_SETTER(SetFontSize, int, m_FontSize)
TEXT_MESH_SETTER(SetFontStyle, int, m_FontStyle)
TEXT_MESH_SETTER(SetOffsetZ, float, m_OffsetZ)
TEXT_MESH_SETTER(SetCharacterSize, float, m_CharacterSize)
TEXT_MESH_SETTER(SetLineSpacing, float, m_LineSpacing)
TEXT_MESH_SETTER(SetTabSize, float, m_TabSize)
TEXT_MESH_SETTER(SetRichText, bool, m_RichText)
TEXT_MESH_SETTER(SetColor, ColorRGBA32, m_Color)

void TextMesh::SetAlignment(int alignment)
{
    if (m_Alignment == alignment)
        return;
    m_Alignment = static_cast<int16_t>(alignment);
    ApplyToMesh();
}

void TextMesh::SetAnchor(int anchor)
{
    if (m_Anchor == anchor)
        return;
    m_Anchor = static_cast<int16_t>(anchor);
    ApplyToMesh();
}

template<class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The names and order of these calls define the stored form. The text and the flag can end off
    // a four-byte boundary, hence the Align after each; the two 16-bit fields, anchor and
    // alignment, fill four bytes together and need none.
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(TextMesh)
IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
