#include "Runtime/IMGUI/GUIDrawList.h"

#include <algorithm>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/IMGUI/GUIClipTextureMatrix.h"
#include "Runtime/Rendering/Drawing/GUIMaterials.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// The rectangle that entries appended now are cut to.
Rectf& CurrentClipTextureRect()
{
    static Rectf s_Rect(0.0f, 0.0f, 0.0f, 0.0f);
    return s_Rect;
}

// A batch's indices are 16-bit, counted from its first vertex.
const uint32_t kMaxBatchVertices = 0x10000;
const int kMaxQuadVertices = 16, kMaxQuadIndices = 54;

// How a batch's material takes its texture.
enum class BatchKind : uint8_t
{
    kQuad, // "_MainTex" with the texture's scale (SetGUITextureMaterialTexture)
    kText  // "_MainTex", the colour white
};

struct Batch
{
    Kavri::Material* material;
    Texture* texture;
    Rectf clip;
    BatchKind kind;
    bool merges; // a one-pass material: later entries may join
    uint32_t firstVertex, vertexCount;
    uint32_t firstIndex, indexCount;
};

struct DrawList
{
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;
};

DrawList& TheDrawList()
{
    static DrawList s_List;
    return s_List;
}

const Tintral::FastPropertyName& MainTex()
{
    static const Tintral::FastPropertyName s_MainTex("_MainTex");
    return s_MainTex;
}

void BindText(Kavri::Material& material, Texture& fontTexture)
{
    static const Tintral::FastPropertyName kColor("_Color");
    // Labels mostly share one font: the material's texture is set again only when it changes.
    static Kavri::Material* s_BoundMaterial = nullptr;
    static Texture* s_BoundTexture = nullptr;
    if (s_BoundMaterial != &material || s_BoundTexture != &fontTexture ||
        material.GetTexture(MainTex()) != &fontTexture)
    {
        material.SetTexture(MainTex(), &fontTexture);
        material.SetColor(kColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        s_BoundMaterial = &material;
        s_BoundTexture = &fontTexture;
    }
}

void Bind(const Batch& batch)
{
    if (batch.kind == BatchKind::kQuad)
        SetGUITextureMaterialTexture(*batch.material, *batch.texture);
    else
        BindText(*batch.material, *batch.texture);
}

bool HasOnePass(Kavri::Material& material)
{
    const RuntimeShader* shader = GetMaterialRuntimeShader(material);
    if (shader == nullptr || shader->activeSubShader < 0 ||
        size_t(shader->activeSubShader) >= shader->subShaders.size())
        return false;
    return shader->subShaders[size_t(shader->activeSubShader)].passes.size() == 1;
}

// The batch an entry of vertexCount vertices joins: the last one when it may, else a new one whose
// material takes its texture at once, as a direct draw's would.
Batch& BatchFor(BatchKind kind, Kavri::Material& material, Texture& texture, uint32_t vertexCount)
{
    DrawList& list = TheDrawList();
    const Rectf& clip = GetGUIClipTextureRect();
    if (!list.batches.empty())
    {
        Batch& last = list.batches.back();
        if (last.merges && last.kind == kind && last.material == &material && last.texture == &texture &&
            last.clip == clip && last.vertexCount + vertexCount <= kMaxBatchVertices)
            return last;
    }
    Batch batch{&material, &texture, clip, kind, HasOnePass(material), 0, 0, 0, 0};
    // Setting the material may reach the device and send what the list holds: the new batch
    // starts from the list as it is afterwards.
    Bind(batch);
    batch.firstVertex = uint32_t(list.vertices.size());
    batch.firstIndex = uint32_t(list.indices.size());
    if (list.batches.empty())
        SetGfxDeviceHeldDrawsSender(&SendGUIDrawList);
    list.batches.push_back(batch);
    return list.batches.back();
}

// Moves the indices the entry just appended to count from its batch's first vertex.
void EndEntry(Batch& batch, uint32_t vertexCount, uint32_t indexCount)
{
    DrawList& list = TheDrawList();
    uint16_t* indices = list.indices.data() + batch.firstIndex + batch.indexCount;
    const uint16_t shift = uint16_t(batch.vertexCount);
    for (uint32_t i = 0; i < indexCount; ++i)
        indices[i] = uint16_t(indices[i] + shift);
    batch.vertexCount += vertexCount;
    batch.indexCount += indexCount;
}

// A material's texture as the list found it when sending began.
struct HeldTexture
{
    Kavri::Material* material;
    Texture* texture;
    Vector2f scale, offset;
};

std::vector<HeldTexture> RecordMaterialTextures(const std::vector<Batch>& batches)
{
    std::vector<HeldTexture> held;
    for (const Batch& batch : batches)
    {
        Kavri::Material& material = *batch.material;
        if (std::none_of(held.begin(), held.end(), [&](const HeldTexture& h) { return h.material == &material; }))
            held.push_back(HeldTexture{&material, material.GetTexture(MainTex()), material.GetTextureScale(MainTex()),
                                       material.GetTextureOffset(MainTex())});
    }
    return held;
}

// Puts back what a script set on a material since the last entry (without one, the last batch's
// texture is what the material held already).
void RestoreMaterialTextures(const std::vector<HeldTexture>& held)
{
    for (const HeldTexture& h : held)
    {
        if (h.material->GetTexture(MainTex()) != h.texture)
            h.material->SetTexture(MainTex(), h.texture);
        if (h.material->GetTextureScale(MainTex()) != h.scale)
            h.material->SetTextureScale(MainTex(), h.scale);
        if (h.material->GetTextureOffset(MainTex()) != h.offset)
            h.material->SetTextureOffset(MainTex(), h.offset);
    }
}

void DrawBatches(const DrawList& list)
{
    const std::vector<HeldTexture> held = RecordMaterialTextures(list.batches);
    const Rectf* written = nullptr;
    for (const Batch& batch : list.batches)
    {
        if (written == nullptr || !(*written == batch.clip))
        {
            WriteGUIClipTextureMatrix(batch.clip);
            written = &batch.clip;
        }
        Bind(batch);
        DrawGUITriangles(list.vertices.data() + batch.firstVertex, int(batch.vertexCount),
                         list.indices.data() + batch.firstIndex, int(batch.indexCount), *batch.material);
    }
    WriteGUIClipTextureMatrix(GetGUIClipTextureRect());
    RestoreMaterialTextures(held);
}
} // namespace

void AppendGUITextureQuad(const Rectf& screen, Texture* texture, const GUITextureBorders& borders, ColorRGBA32 color)
{
    Kavri::Material* material = GetGUIClipMaterial();
    if (material == nullptr)
        material = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        // Logs the error as a direct draw does, from where it does.
        DrawGUITexture(screen, nullptr, Rectf(0.0f, 0.0f, 1.0f, 1.0f), borders, color, material);
        return;
    }
    if (material == nullptr)
        return;
    // A device that reads vertex colours in the other byte order gets red and blue exchanged.
    if (GetGraphicsCaps().needsToSwizzleVertexColors)
        std::swap(color.r, color.b);
    Batch& batch = BatchFor(BatchKind::kQuad, *material, *texture, borders.Any() ? 16u : 4u);
    DrawList& list = TheDrawList();
    const size_t firstVertex = list.vertices.size(), firstIndex = list.indices.size();
    list.vertices.resize(firstVertex + kMaxQuadVertices);
    list.indices.resize(firstIndex + kMaxQuadIndices);
    int indexCount = 0;
    const int vertexCount = BuildGUITextureQuad(screen, Rectf(0.0f, 0.0f, 1.0f, 1.0f), borders, texture->GetDataWidth(),
                                                texture->GetDataHeight(), color, list.vertices.data() + firstVertex,
                                                list.indices.data() + firstIndex, indexCount);
    list.vertices.resize(firstVertex + size_t(vertexCount));
    list.indices.resize(firstIndex + size_t(indexCount));
    EndEntry(batch, uint32_t(vertexCount), uint32_t(indexCount));
}

void AppendGUIText(GUIVertexWriter write, const void* context, int vertexCount, const uint16_t* indices, int indexCount,
                   Texture& fontTexture, Kavri::Material& material)
{
    if (vertexCount <= 0 || indexCount <= 0)
        return;
    Batch& batch = BatchFor(BatchKind::kText, material, fontTexture, uint32_t(vertexCount));
    DrawList& list = TheDrawList();
    const size_t firstVertex = list.vertices.size();
    list.vertices.resize(firstVertex + size_t(vertexCount));
    write(list.vertices.data() + firstVertex, vertexCount, context);
    list.indices.insert(list.indices.end(), indices, indices + indexCount);
    EndEntry(batch, uint32_t(vertexCount), uint32_t(indexCount));
}

void SetGUIClipTextureRect(const Rectf& rect)
{
    CurrentClipTextureRect() = rect;
    // Held draws carry their own rectangles; the device gets this one when they are sent.
    if (!IsGUIDrawListHolding())
        WriteGUIClipTextureMatrix(rect);
}

const Rectf& GetGUIClipTextureRect() { return CurrentClipTextureRect(); }

bool IsGUIDrawListHolding() { return !TheDrawList().batches.empty(); }

void SendGUIDrawList()
{
    // Cleared first: drawing reaches the device, which must not send the list again.
    SetGfxDeviceHeldDrawsSender(nullptr);
    DrawList& list = TheDrawList();
    if (list.batches.empty())
        return;
    if (IsGfxDevice())
        DrawBatches(list);
    list.vertices.clear();
    list.indices.clear();
    list.batches.clear();
}
