// The detail prototypes' run-time meshes and the atlas of their textures: a grass texture becomes
// a unit quad standing on its bottom edge, a prefab gives its renderer's mesh; every prototype's
// uvs are then moved into the rectangle its texture got in the atlas, so one material per render
// mode draws all of them.
#include <algorithm>
#include <string>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"

namespace
{
constexpr int kDetailAtlasHideFlags = 61;
// Size limit handed to the packer by both the loading thread and RefreshPrototypes.
constexpr int kDetailAtlasMaximumSize = 2048;

// A preparation can fail after filling some arrays. Emptying them makes DrawsInMode reject the
// prototype and leaves no uvs for the atlas remapping.
void ClearPrototypeMesh(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// The grass quad: bottom edge on the ground, darker and transparent at the bottom.
void MakeGrassQuad(DetailPrototype& prototype)
{
    // One unit wide and high, centred on x = 0, so scaling by width and height gives the final
    // size directly. The billboard corners in BuildDetailPatch rely on this vertex order.
    prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
    prototype.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                        ColorRGBA32(160, 160, 160, 0)};
    prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}

// Resolves an instance ID to an object of type T, giving null for ID 0, for an object that is not
// found and for one of another class.
template<class T> T* DetailObject(int instanceID)
{
    Object* object = instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}

// A prefab's mesh copied into the prototype; the reason it cannot be drawn otherwise. Failures are
// not reported: such a layer simply draws nothing.
std::string PrepareMeshPrototype(DetailPrototype& prototype, Texture2D*& texture)
{
    Kavri::GameObject* gameObject = DetailObject<Kavri::GameObject>(prototype.prototype.GetInstanceID());
    if (gameObject == nullptr)
        return "Missing prototype";
    const std::string name = gameObject->GetName();
    Renderer* renderer = gameObject->QueryComponent<Renderer>();
    if (renderer == nullptr)
        return "Missing renderer " + name;
    // A prototype contributes one texture to the atlas, so a mesh with several materials cannot be
    // represented.
    if (renderer->GetMaterialCount() != 1)
        return name + " must have exactly one material.";
    Kavri::Material* material = DetailObject<Kavri::Material>(renderer->GetMaterial(0).GetInstanceID());
    if (material == nullptr)
        return "Missing material " + name;
    MeshFilter* filter = gameObject->QueryComponent<MeshFilter>();
    if (filter == nullptr)
        return "Missing mesh filter " + name;
    Mesh* mesh = DetailObject<Mesh>(filter->GetSharedMesh().GetInstanceID());
    if (mesh == nullptr)
        return "Missing mesh " + name;
    const size_t count = mesh->GetVertexCount();
    if (count == 0 || !mesh->HasChannel(kShaderChannelVertex))
        return "No vertices available " + name;
    // The arrays are sized before each extraction because the mesh writes through a raw pointer.
    prototype.vertices.resize(count);
    mesh->ExtractVertexArray(prototype.vertices.data());
    // White is neutral under the tint, so a mesh without colours shows just the dry to healthy
    // blend.
    prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    if (mesh->HasChannel(kShaderChannelColor))
        mesh->ExtractColorArray(prototype.colors.data());
    prototype.normals.assign(count, Vector3f(0, 1, 0));
    if (mesh->HasChannel(kShaderChannelNormal))
        mesh->ExtractNormalArray(prototype.normals.data());
    if (!mesh->HasChannel(kShaderChannelTexCoord0))
        return "No uvs available " + name;
    prototype.uvs.resize(count);
    // Writes two floats per vertex straight into the vector, which relies on Vector2f being a
    // packed x, y pair.
    mesh->ExtractUvArray(0, &prototype.uvs[0].x, 2);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return "No triangles available " + name;
    prototype.triangles.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        // An index past the vertices would make the patch builder read outside them.
        if (triangles[i] >= count)
            return "No triangles available " + name;
        // The narrowing matters only for meshes above 65536 vertices. Those exceed
        // kMaximumDetailPatchVertices, so the walk gives them no objects and their indices are not
        // used.
        prototype.triangles[i] = static_cast<uint16_t>(triangles[i]);
    }
    // A material without a 2D main texture is not a failure: the mesh is kept and texture stays
    // null. That null also stops RefreshPrototypes from adopting the loading thread's atlas.
    Texture* mainTexture = material->GetTexture(Tintral::FastPropertyName("_MainTex"));
    texture = mainTexture != nullptr && mainTexture->IsDerivedFrom(ClassID(Texture2D))
                  ? static_cast<Texture2D*>(mainTexture)
                  : nullptr;
    return std::string();
}

std::string PrepareGrassPrototype(DetailPrototype& prototype, Texture2D*& texture)
{
    texture = DetailObject<Texture2D>(prototype.prototypeTexture.GetInstanceID());
    if (texture == nullptr)
    {
        // The prefab reference is looked up only to put a name in the message; a grass prototype
        // draws from its texture alone.
        Object* named = DetailObject<Kavri::GameObject>(prototype.prototype.GetInstanceID());
        return named != nullptr ? std::string("Missing prototype ") + named->GetName() : "Missing prototype";
    }
    MakeGrassQuad(prototype);
    return std::string();
}
} // namespace

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    // Meshes and atlas are rebuilt before the owner's users are told to flush, so that they
    // rebuild from the new prototypes.
    RefreshPrototypes();
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(kTerrainChangedFlushAll);
}

Texture2D* DetailDatabase::GetAtlasTexture() const { return DetailObject<Texture2D>(m_AtlasTextureID); }

// Releases only an atlas that was never adopted. The one behind m_AtlasTextureID is destroyed by
// Cleanup.
DetailDatabase::~DetailDatabase() { DestroyPendingAtlas(); }

// Drops the pending atlas with its texture IDs and rectangles, so the three stay in step. A caller
// that wants to keep the atlas must null m_PendingAtlas first, as RefreshPrototypes does.
void DetailDatabase::DestroyPendingAtlas()
{
    if (m_PendingAtlas != nullptr)
        DestroySingleObject(m_PendingAtlas);
    m_PendingAtlas = nullptr;
    m_PendingAtlasTextures.clear();
    m_AtlasRects.clear();
}

// Packs the preloaded textures into an atlas ahead of time and parks it in m_PendingAtlas for
// RefreshPrototypes to adopt or discard. Nothing is packed when there is no preload list or an
// atlas ID already exists.
void DetailDatabase::AwakeFromLoadThreaded()
{
    // No prototype meshes are built here, so the flag is set on every path and stays until
    // RefreshPrototypes clears it.
    m_IsPrototypesDirty = true;
    DestroyPendingAtlas();
    if (m_PreloadTextureAtlasData.empty() || m_AtlasTextureID != 0)
        return;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& reference : m_PreloadTextureAtlasData)
    {
        const int id = reference.GetInstanceID();
        Object* object = id != 0 ? InstanceIDToObjectPartiallyLoadedThreadSafe(id, true) : nullptr;
        // One unavailable texture abandons the whole pack, since RefreshPrototypes adopts only an
        // atlas that covers every prototype.
        if (object == nullptr || !object->IsDerivedFrom(ClassID(Texture2D)))
            return; // not loaded yet: the main thread packs
        textures.push_back(static_cast<Texture2D*>(object));
    }
    Texture2D* atlas =
        static_cast<Texture2D*>(ObjectProducer<Texture2D, false>::Produce(kMemBaseObject, kCreationFromLoadingThread));
    if (atlas == nullptr)
        return;
    atlas->Reset();
    atlas->InitTexture(2, 2, kTexFormatARGB32, kTextureInitMipMap, 1);
    // One texture with a non-zero stored colour space is enough to mark the whole atlas that way.
    const bool srgb = std::any_of(textures.begin(), textures.end(),
                                  [](const Texture2D* texture) { return texture->GetStoredColorSpace() != 0; });
    atlas->SetStoredColorSpaceNoDirtyNoApply(srgb ? 1 : 0);
    std::vector<Rectf> rects(textures.size(), Rectf(0, 0, 0, 0));
    if (!PackTextureAtlasSimple(atlas, kDetailAtlasMaximumSize, static_cast<int>(textures.size()), textures.data(),
                                rects.data(), 0, false, false))
    {
        DestroySingleObject(atlas);
        return;
    }
    // Stored only after packing succeeded, so a failure leaves no pending state. The textures are
    // remembered by ID and in order, because rectangle i belongs to texture i.
    m_PendingAtlas = atlas;
    m_AtlasRects = std::move(rects);
    for (const Texture2D* texture : textures)
        m_PendingAtlasTextures.push_back(texture->GetInstanceID());
}

// Destroys both the pending and the adopted atlas. Zeroing the ID makes the next RefreshPrototypes
// create a new one.
void DetailDatabase::Cleanup()
{
    DestroyPendingAtlas();
    if (Texture2D* atlas = GetAtlasTexture())
        DestroySingleObject(atlas);
    m_AtlasTextureID = 0;
}

// Rebuilds every prototype's mesh, obtains an atlas for their textures, then moves the uvs into
// it. The atlas is either the one packed while loading or one packed here.
void DetailDatabase::RefreshPrototypes()
{
    std::vector<Texture2D*> textures(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        const std::string failure = prototype.usePrototypeMesh != 0 ? PrepareMeshPrototype(prototype, textures[i])
                                                                    : PrepareGrassPrototype(prototype, textures[i]);
        if (!failure.empty())
        {
            ClearPrototypeMesh(prototype);
            textures[i] = nullptr;
        }
    }
    // The loading thread's atlas serves when it packed exactly the textures collected now.
    bool pendingUsable = m_PendingAtlas != nullptr && GetAtlasTexture() == nullptr &&
                         m_PendingAtlasTextures.size() == textures.size() && m_AtlasRects.size() == textures.size();
    // Position counts as well as identity: an atlas packed for A, B is refused when the prototypes
    // now give B, A, because the rectangles would be swapped. A missing texture also refuses it.
    for (size_t i = 0; pendingUsable && i < textures.size(); ++i)
        pendingUsable = textures[i] != nullptr && textures[i]->GetInstanceID() == m_PendingAtlasTextures[i];
    std::vector<Rectf> rects(textures.size(), Rectf(0, 0, 0, 0));
    if (pendingUsable)
    {
        Texture2D* atlas = m_PendingAtlas;
        // The pointer is nulled and the rectangles copied before DestroyPendingAtlas, which would
        // otherwise destroy the atlas being adopted and clear its rectangles.
        m_PendingAtlas = nullptr;
        rects = m_AtlasRects;
        DestroyPendingAtlas();
        // The atlas was produced on the loading thread; it gets its instance ID here, before
        // m_AtlasTextureID takes it below.
        Object::AllocateAndAssignInstanceID(atlas);
        atlas->SetHideFlags(kDetailAtlasHideFlags);
        atlas->SetName("Detail Atlas");
        atlas->SetWrapMode(TextureSettings::kWrapClamp);
        ApplyPackedTexture(*atlas, false); // mip maps, then the upload
        m_AtlasTextureID = atlas->GetInstanceID();
    }
    else
    {
        DestroyPendingAtlas();
        // An existing atlas is packed again in place, so its instance ID stays the same across
        // refreshes.
        Texture2D* atlas = GetAtlasTexture();
        if (atlas == nullptr)
        {
            atlas = NewTexture2DObject(kCreatedFromCodeAwakeFromLoad, kMemBaseObject);
            atlas->InitTexture(2, 2, kTexFormatARGB32, kTextureInitMipMap, 1);
            atlas->SetHideFlags(kDetailAtlasHideFlags);
            atlas->SetName("Detail Atlas");
            m_AtlasTextureID = atlas->GetInstanceID();
        }
        atlas->SetWrapMode(TextureSettings::kWrapClamp);
        const bool srgb = std::any_of(textures.begin(), textures.end(), [](const Texture2D* texture) {
            return texture != nullptr && texture->GetStoredColorSpace() != 0;
        });
        atlas->SetStoredColorSpaceNoDirtyNoApply(srgb ? 1 : 0);
        if (!textures.empty())
            PackTextureAtlasSimple(atlas, kDetailAtlasMaximumSize, static_cast<int>(textures.size()), textures.data(),
                                   rects.data(), 0, true, false);
    }
    // Remaps in place: a rectangle with x = 0.5 and width 0.25 moves u = 0.4 to 0.6. This is
    // correct only once per preparation, which holds because the loop above rewrites or clears the
    // uvs on each refresh.
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(uv.x * rects[i].width + rects[i].x, uv.y * rects[i].height + rects[i].y);
    m_IsPrototypesDirty = false;
}

void DetailDatabase::RemoveDetailPrototype(int) { ErrorString("only implemented in editor"); }

// Removes layer entries that refer to no prototype, with their count blocks, and reports each such
// layer once however many patches held it.
void DetailDatabase::RemoveInvalidLayers(const Object& owner)
{
    // This runs before loaded sizes are checked: a sample count out of range removes the layer
    // entries only, and the check that follows drops the counts of a patch left inconsistent.
    const bool samplesInRange = m_PatchSamples >= kMinimumPatchSamples && m_PatchSamples <= kMaximumPatchSamples;
    const size_t block = samplesInRange ? static_cast<size_t>(m_PatchSamples) * m_PatchSamples : 0;
    // Layer indices are bytes, so 256 flags cover every value.
    bool invalid[256] = {};
    // Entries are checked from last to first, so an erase moves only entries already handled and
    // the block offsets of the rest stay valid.
    for (DetailPatch& patch : m_Patches)
        for (size_t entry = patch.layerIndices.size(); entry-- > 0;)
        {
            const uint8_t layer = patch.layerIndices[entry];
            if (layer < m_DetailPrototypes.size())
                continue;
            invalid[layer] = true;
            // The block goes with its entry; leaving it would shift every later layer onto the
            // wrong counts.
            if (block != 0 && patch.numberOfObjects.size() >= (entry + 1) * block)
                patch.numberOfObjects.erase(patch.numberOfObjects.begin() + entry * block,
                                            patch.numberOfObjects.begin() + (entry + 1) * block);
            patch.layerIndices.erase(patch.layerIndices.begin() + entry);
        }
    for (int layer = 0; layer < 256; ++layer)
        if (invalid[layer])
            ErrorStringObject(Format("Detail removed: invalid detail layer %d", layer).c_str(), owner.GetInstanceID());
}

// A patch outside the grid counts as empty. The index may wrap for negative coordinates, but it is
// used only after the range tests have passed.
bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    const size_t index = static_cast<size_t>(y) * m_PatchCount + x;
    return x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount || m_Patches[index].numberOfObjects.empty();
}

// Outside the grid the answer is false. SetLayer clears the flags before returning, so its changes
// show here only while it is notifying the owner's users.
bool DetailDatabase::IsPatchDirty(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return false;
    return m_Patches[static_cast<size_t>(y) * m_PatchCount + x].dirty;
}
