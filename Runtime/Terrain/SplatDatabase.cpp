/*
 * Keeps a terrain's layers and the alphamap textures that weigh them, one colour channel per
 * layer, and decides when the base maps are built from both. SetSplatPrototypes,
 * SetAlphamapResolution and SetBaseMapResolution rebuild at once, while SetAlphamaps only marks
 * the base maps dirty until RecalculateBasemapIfDirty runs. On load, AwakeFromLoadThreaded may
 * build a pending pair of textures; AwakeFromLoad then makes missing alphamaps and either takes
 * that pair over or rebuilds. Finished base maps are held by instance ID and looked up at each
 * use, and Transfer does not store them.
 */
#include "Runtime/Terrain/SplatDatabase.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image.h"

namespace
{

// Hidden, never saved: as the base maps built on the main thread (SplatBaseMap.cpp).
constexpr int kTakenOverBaseMapHideFlags = 61;

// Number of channels of one alphamap that belong to a layer. With four layers per alphamap and a
// depth of 6, texture 0 gives 4, texture 1 gives 2, and texture 2 gives 6 - 8 = -2, clamped to 0,
// so a surplus texture is neither read into nor written from an array sized for depth layers.
int ChannelsOfAlphamap(int depth, int textureIndex)
{
    return std::clamp(depth - SplatDatabase::kLayersPerAlphamap * textureIndex, 0, SplatDatabase::kLayersPerAlphamap);
}

template<class Vector> bool AllFinite(const Vector& value, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(value[i]))
            return false;
    return true;
}

// A layer's tiling and specular values that are not finite take their defaults, each with one
// warning naming the terrain, the layer and the field (the base map is built from them).
void RepairLayerValues(const Object* owner, std::vector<SplatPrototype>& layers)
{
    const SplatPrototype defaults;
    for (size_t i = 0; i < layers.size(); ++i)
    {
        SplatPrototype& layer = layers[i];
        // The field is replaced as a whole: a tileSize with one bad component loses its good one
        // too. The count is passed in because the fields differ in length, two components for
        // tiling and four for specularMetallic.
        const auto repair = [&](auto& field, const auto& fallback, int count, const char* name) {
            if (AllFinite(field, count))
                return;
            field = fallback;
            WarningStringObject(Format("TerrainData '%s': splat layer %zu's %s is not finite; the default is used.",
                                       owner != nullptr ? owner->GetName() : "", i, name)
                                    .c_str(),
                                owner != nullptr ? owner->GetInstanceID() : 0);
        };
        repair(layer.tileSize, defaults.tileSize, 2, "tileSize");
        repair(layer.tileOffset, defaults.tileOffset, 2, "tileOffset");
        repair(layer.specularMetallic, defaults.specularMetallic, 4, "specularMetallic");
    }
}
} // namespace

// Layers divided by layers per alphamap, rounded up: with four to a texture, 4 layers need 1 and 5
// need 2. No layers need none.
size_t SplatDatabase::GetAlphamapTexturesNeeded() const
{
    return (m_Splats.size() + kLayersPerAlphamap - 1) / kLayersPerAlphamap;
}

int SplatDatabase::OwnerID() const { return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0; }

// The order matters: surplus layers are dropped before the layer values are repaired and before
// the needed alphamaps are counted, so neither step works on layers that are about to go.
void SplatDatabase::CheckLoadedData(const Object& owner)
{
    m_AlphamapResolution = CheckLoadedInt(owner, "alphamap resolution", m_AlphamapResolution, kMinimumResolution,
                                          kMaximumResolution, kDefaultResolution);
    m_BaseMapResolution = CheckLoadedInt(owner, "base map resolution", m_BaseMapResolution, kMinimumResolution,
                                         kMaximumResolution, kDefaultResolution);
    if (m_Splats.size() > kMaximumLoadedLayers)
    {
        ErrorStringObject(Format("TerrainData '%s': %zu splat layers are stored, more than the %zu a terrain holds; "
                                 "the layers past %zu are dropped.",
                                 owner.GetName(), m_Splats.size(), kMaximumLoadedLayers, kMaximumLoadedLayers)
                              .c_str(),
                          owner.GetInstanceID());
        m_Splats.resize(kMaximumLoadedLayers);
    }
    RepairLayerValues(&owner, m_Splats);
    const size_t needed = GetAlphamapTexturesNeeded();
    if (m_AlphaTextures.size() >= needed)
        return;
    WarningStringObject(Format("TerrainData '%s': %zu splat layers need %zu alphamap textures but %zu are stored; "
                               "the missing ones weigh their layers 0.",
                               owner.GetName(), m_Splats.size(), needed, m_AlphaTextures.size())
                            .c_str(),
                        owner.GetInstanceID());
    // The added entries refer to no texture yet; AwakeFromLoad finds them null and makes their
    // textures.
    m_AlphaTextures.resize(needed);
}

// Null for an index out of range, an empty entry, or an ID that leads to something other than a
// Texture2D, so callers test the result instead of the index.
Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || index >= GetAlphaTextureCount())
        return nullptr;
    Object* object =
        m_AlphaTextures[index].GetInstanceID() != 0 ? PPtrToObject(m_AlphaTextures[index].GetInstanceID()) : nullptr;
    return object != nullptr && object->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(object) : nullptr;
}

// Gives every texel the same weights. It is const because only the texture passed in changes. A
// fill of (1, 0, 0, 0) becomes the bytes 0, 255, 0, 0: full weight for the first layer of this
// alphamap.
void SplatDatabase::FillAlphamapTexture(Texture2D& texture, const ColorRGBAf& fill) const
{
    ImageReference image;
    if (!texture.GetWriteImageReference(&image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", OwnerID());
        return;
    }
    // ARGB32 bytes: alpha, red, green, blue.
    const uint8_t bytes[4] = {NormalizedFloatToByte(fill.a), NormalizedFloatToByte(fill.r),
                              NormalizedFloatToByte(fill.g), NormalizedFloatToByte(fill.b)};
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x)
            std::copy(bytes, bytes + 4, row + 4 * x);
    }
    texture.UpdateImageData();
}

// Returns null on failure and adds nothing to m_AlphaTextures; the caller stores the result. The
// name is numbered by the current length of m_AlphaTextures, so it must be called before the new
// entry is appended.
Texture2D* SplatDatabase::CreateAlphamapTexture(const ColorRGBAf& fill)
{
    Texture2D* texture = NewTexture2DObject(kDefaultAwakeFromLoad, kMemTerrain);
    if (texture == nullptr)
        return nullptr;
    if (!texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, kTextureInitMipMap))
    {
        // The object exists already at this point, so it is destroyed here; the caller sees only
        // null and could not free it.
        DestroySingleObject(texture);
        return nullptr;
    }
    // Clamping keeps filtering at the terrain's border from blending in weights of the opposite
    // edge.
    texture->SetWrapMode(TextureSettings::kWrapClamp);
    FillAlphamapTexture(*texture, fill);
    texture->SetName(Format("SplatAlpha %u", static_cast<unsigned>(m_AlphaTextures.size())).c_str());
    return texture;
}

// Alphamaps are matched to layers by position alone. Textures that stay keep their texels, so
// inserting or removing a layer in the middle of the list makes the later layers use the weights
// of their new positions.
void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes)
{
    const size_t needed = (prototypes.size() + kLayersPerAlphamap - 1) / kLayersPerAlphamap;
    while (m_AlphaTextures.size() < needed)
    {
        // Only the very first alphamap starts with weight, all of it on layer 0, so a new terrain
        // shows its first layer. Later alphamaps start at zero, which keeps the sum of a texel's
        // weights unchanged when layers are added.
        const ColorRGBAf fill = m_AlphaTextures.empty() ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0);
        Texture2D* texture = CreateAlphamapTexture(fill);
        // A failed texture is still entered, as ID 0: the list has to grow on each pass or the
        // loop would not end, and the index of every later alphamap has to stay right.
        m_AlphaTextures.push_back(PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0));
    }
    // Surplus textures are destroyed before the list is shortened, since their IDs are lost with
    // their entries.
    for (size_t i = needed; i < m_AlphaTextures.size(); ++i)
        if (Texture2D* surplus = GetAlphaTexture(static_cast<int>(i)))
            DestroySingleObject(surplus);
    m_AlphaTextures.resize(needed);
    m_Splats = prototypes;
    RepairLayerValues(m_Owner, m_Splats);
    RecalculateBasemap();
}

// Painted weights do not survive: each alphamap that can be resized is refilled, giving layer 0
// the full weight everywhere. A texture that is missing or fails to resize is skipped.
void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = std::clamp(resolution, kMinimumResolution, kMaximumResolution);
    for (int i = 0; i < GetAlphaTextureCount(); ++i)
    {
        Texture2D* texture = GetAlphaTexture(i);
        if (texture == nullptr || !texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution,
                                                             kTexFormatARGB32, kTextureInitMipMap))
            continue;
        FillAlphamapTexture(*texture, i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
    }
    RecalculateBasemap();
}

// Sets the two numbers only. No alphamap is resized or refilled and no base map is built, unlike
// in the other resolution setters.
void SplatDatabase::SetStoredResolutions(int alphamapResolution, int baseMapResolution)
{
    m_AlphamapResolution = std::clamp(alphamapResolution, kMinimumResolution, kMaximumResolution);
    m_BaseMapResolution = std::clamp(baseMapResolution, kMinimumResolution, kMaximumResolution);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = std::clamp(resolution, kMinimumResolution, kMaximumResolution);
    RecalculateBasemap();
}

// Fills out with width * height * depth floats, the layers of one texel side by side, texels row
// by row. The caller provides that much room; with no layers or an empty rectangle, out is left
// untouched.
void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out) const
{
    const int depth = GetDepth();
    if (width <= 0 || height <= 0 || depth == 0)
        return;
    std::vector<ColorRGBAf> colours(static_cast<size_t>(width) * height);
    for (int i = 0; i < GetAlphaTextureCount(); ++i)
    {
        const Texture2D* texture = GetAlphaTexture(i);
        // Cleared for each texture because the buffer is reused: layers of a null alphamap then
        // read as 0 and not as the weights of the texture before.
        std::fill(colours.begin(), colours.end(), ColorRGBAf(0, 0, 0, 0));
        if (texture == nullptr)
            ErrorStringObject(Format("splatdatabase alphamap %d is null", i).c_str(), OwnerID());
        else
            texture->GetPixels(x, y, width, height, 0, colours.data());
        const int channels = ChannelsOfAlphamap(depth, i);
        for (size_t p = 0; p < colours.size(); ++p)
            for (int c = 0; c < channels; ++c)
                out[p * depth + kLayersPerAlphamap * i + c] = colours[p].GetPtr()[c];
    }
}

// Takes the array layout GetAlphamaps produces. The weights are written as given, without being
// normalized to a sum of 1.
void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* in)
{
    const int depth = GetDepth();
    if (width <= 0 || height <= 0 || depth == 0)
        return;
    std::vector<ColorRGBAf> colours(static_cast<size_t>(width) * height);
    for (int i = 0; i < GetAlphaTextureCount(); ++i)
    {
        // Channels beyond the last layer are therefore written as 0 in the rectangle, and nothing
        // carries over from the previous texture.
        std::fill(colours.begin(), colours.end(), ColorRGBAf(0, 0, 0, 0));
        const int channels = ChannelsOfAlphamap(depth, i);
        for (size_t p = 0; p < colours.size(); ++p)
            for (int c = 0; c < channels; ++c)
                colours[p].GetPtr()[c] = in[p * depth + kLayersPerAlphamap * i + c];
        Texture2D* texture = GetAlphaTexture(i);
        if (texture == nullptr)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is null", i).c_str(), OwnerID());
            continue;
        }
        texture->SetPixels(x, y, width, height, static_cast<int>(colours.size()), colours.data());
        texture->UpdateImageData();
    }
    // The rebuild is put off, so a run of brush strokes costs one build at the next
    // RecalculateBasemapIfDirty and not one per stroke.
    m_BaseMapDirty = true;
}

// Works in two passes. The first settles the resolution, where the first alphamap's width
// overrules the stored setting; the second copies bytes of textures that match it. Since
// m_AlphamapResolution may change here, RecalculateBasemap reads its row length for the weights
// after this call.
void SplatDatabase::ReadAlphamapBytes(std::vector<uint8_t>& weights, bool threaded)
{
    for (int i = 0; i < GetAlphaTextureCount(); ++i)
    {
        const Texture2D* texture = ResolveTexture2D(m_AlphaTextures[i].GetInstanceID(), threaded);
        if (texture == nullptr)
            ErrorStringObject(Format("splatdatabase alphamap %d is null", i).c_str(), OwnerID());
        else if (texture->GetDataWidth() != m_AlphamapResolution && i == 0)
        {
            WarningStringObject(Format("splatdatabase alphamap %d texture size doesn't match alphamap resolution "
                                       "setting: please resave the terrain asset.",
                                       0)
                                    .c_str(),
                                OwnerID());
            // The clamp can leave the setting different from the texture's real width; the second
            // pass then rejects that texture and its layers weigh 0.
            m_AlphamapResolution = std::clamp(texture->GetDataWidth(), kMinimumResolution, kMaximumResolution);
        }
        else if (texture->GetDataWidth() != m_AlphamapResolution)
            ErrorStringObject(
                Format("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", i).c_str(),
                OwnerID());
    }
    const int a = m_AlphamapResolution, depth = GetDepth();
    const size_t texels = static_cast<size_t>(a) * a;
    // Starting from 0 gives every layer of a skipped alphamap no weight, and keeps the array at
    // full size so that the builder can index any layer.
    weights.assign(texels * depth, 0);
    std::vector<ColorRGBA32> colours(texels);
    for (int i = 0; i < GetAlphaTextureCount(); ++i)
    {
        const Texture2D* texture = ResolveTexture2D(m_AlphaTextures[i].GetInstanceID(), threaded);
        const bool valid = texture != nullptr && texture->GetDataWidth() == a && texture->GetDataHeight() == a &&
                           texture->GetPixels32(0, colours.data(), static_cast<int>(texels));
        if (!valid)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is invalid", i).c_str(), OwnerID());
            continue;
        }
        const int channels = ChannelsOfAlphamap(depth, i);
        for (size_t p = 0; p < texels; ++p)
        {
            // The same channel order as in GetAlphamaps and SetAlphamaps, so that a layer keeps
            // its channel whichever way it is read.
            const uint8_t bytes[4] = {colours[p].r, colours[p].g, colours[p].b, colours[p].a};
            for (int c = 0; c < channels; ++c)
                weights[p * depth + kLayersPerAlphamap * i + c] = bytes[c];
        }
    }
}

// Runs on the main thread after loading. Alphamaps come first because the base maps are built from
// them, and one made here rules out the pending build.
void SplatDatabase::AwakeFromLoad()
{
    bool madeAlphamap = false;
    const size_t needed = GetAlphamapTexturesNeeded();
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
    for (size_t i = 0; i < needed; ++i)
    {
        if (GetAlphaTexture(static_cast<int>(i)) != nullptr)
            continue;
        // The texture made stands at index i: its name counts the entries before it.
        const std::vector<PPtr<Texture2D>> kept(m_AlphaTextures);
        // The list is cut to i entries just for the call, so a texture made for index 1 is named
        // "SplatAlpha 1" however long the list is. The saved copy then brings back the later
        // entries.
        m_AlphaTextures.resize(i);
        Texture2D* texture = CreateAlphamapTexture(i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
        m_AlphaTextures = kept;
        m_AlphaTextures[i] = PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0);
        m_BaseMapDirty = true;
        madeAlphamap = true;
    }
    // Base maps the loading thread built are taken over unless a texture made just now or the
    // asset's checks changed what they were built from.
    const bool pendingUsable = m_PendingBaseMap != nullptr && m_PendingSpecularMetallicBaseMap != nullptr &&
                               !madeAlphamap && m_BaseMapID == 0 && m_PendingInputs == CurrentBasemapInputs();
    if (!pendingUsable)
    {
        DestroyPendingBasemaps();
        RecalculateBasemap();
        return;
    }
    Texture2D* const built[] = {m_PendingBaseMap, m_PendingSpecularMetallicBaseMap};
    // Cleared before the handover, so that a later DestroyPendingBasemaps cannot destroy textures
    // that are now in use.
    m_PendingBaseMap = m_PendingSpecularMetallicBaseMap = nullptr;
    for (Texture2D* texture : built)
    {
        // The loading thread made these without an ID, and the two members set after the loop
        // store nothing but IDs, so this has to come before them.
        Object::AllocateAndAssignInstanceID(texture);
        texture->SetHideFlags(kTakenOverBaseMapHideFlags);
        texture->SetWrapMode(TextureSettings::kWrapClamp);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    m_BaseMapID = built[0]->GetInstanceID();
    m_SpecularMetallicBaseMapID = built[1]->GetInstanceID();
}

// May build nothing when CanBuildBasemapThreaded refuses; the pending pointers then stay null and
// AwakeFromLoad builds instead.
void SplatDatabase::AwakeFromLoadThreaded() { RecalculateBasemap(true); }

// Frees only textures still pending. Base maps that already have an instance ID are released by
// Cleanup.
SplatDatabase::~SplatDatabase() { DestroyPendingBasemaps(); }

void SplatDatabase::DestroyPendingBasemaps()
{
    for (Texture2D** texture : {&m_PendingBaseMap, &m_PendingSpecularMetallicBaseMap})
    {
        DestroySingleObject(*texture);
        *texture = nullptr;
    }
}

bool SplatDatabase::BasemapInputs::operator==(const BasemapInputs& other) const
{
    return depth == other.depth && alphamapResolution == other.alphamapResolution &&
           baseMapResolution == other.baseMapResolution && size == other.size;
}

// Taken once at the end of a threaded build and again in AwakeFromLoad to see whether anything
// compared has changed. The unit size used without a heightmap must stay the same as in
// RecalculateBasemap, or the record would not describe the build.
SplatDatabase::BasemapInputs SplatDatabase::CurrentBasemapInputs() const
{
    BasemapInputs inputs;
    inputs.depth = GetDepth();
    inputs.alphamapResolution = m_AlphamapResolution;
    inputs.baseMapResolution = m_BaseMapResolution;
    inputs.size = m_Heightmap != nullptr ? m_Heightmap->GetSize() : Vector3f(1, 1, 1);
    return inputs;
}

bool SplatDatabase::CanBuildBasemapThreaded() const
{
    // Loaded values are checked (and repaired) only on the main thread, at AwakeFromLoad: here
    // anything that needs a repair leaves the build to it.
    const auto inRange = [](int resolution) {
        return resolution >= kMinimumResolution && resolution <= kMaximumResolution;
    };
    // Existing base maps also rule out a threaded build, as AwakeFromLoad takes a pending pair
    // over only while m_BaseMapID is 0.
    if (m_BaseMapID != 0 || m_SpecularMetallicBaseMapID != 0 || !inRange(m_AlphamapResolution) ||
        !inRange(m_BaseMapResolution) || m_Splats.size() > kMaximumLoadedLayers ||
        m_AlphaTextures.size() < GetAlphamapTexturesNeeded())
        return false;
    // The terrain size comes from the grid's sample counts: a damaged count is left to the checks.
    const auto usableSamples = [](int samples) {
        return samples >= 2 && samples <= TerrainPatches::kMaximumResolutionRequest;
    };
    if (m_Heightmap == nullptr || !usableSamples(m_Heightmap->GetWidth()) || !usableSamples(m_Heightmap->GetHeight()))
        return false;
    // A layer without a texture is refused here too; the main thread's build reports it and uses
    // white in its place.
    for (const SplatPrototype& layer : m_Splats)
        if (ResolveTexture2D(layer.texture.GetInstanceID(), true) == nullptr)
            return false;
    for (const PPtr<Texture2D>& alphamap : m_AlphaTextures)
        if (ResolveTexture2D(alphamap.GetInstanceID(), true) == nullptr)
            return false;
    return true;
}

// The type is checked before the cast because a stored reference may lead to an object of another
// class. ID 0 gives null without a lookup.
Texture2D* SplatDatabase::ResolveTexture2D(int instanceID, bool threaded)
{
    Object* object = instanceID != 0 ? InstanceIDToObjectPartiallyLoadedThreadSafe(instanceID, threaded) : nullptr;
    return object != nullptr && object->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(object) : nullptr;
}

Texture2D* SplatDatabase::OwnedTexture(int instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(object) : nullptr;
}

// Releases the base maps, pending and finished, and leaves the alphamaps alone. With the IDs back
// at 0, the next build makes new textures.
void SplatDatabase::Cleanup()
{
    DestroyPendingBasemaps();
    for (int* id : {&m_BaseMapID, &m_SpecularMetallicBaseMapID})
    {
        if (Texture2D* texture = OwnedTexture(*id))
            DestroySingleObject(texture);
        *id = 0;
    }
}

Texture2D* SplatDatabase::GetBasemap() const { return OwnedTexture(m_BaseMapID); }

Texture2D* SplatDatabase::GetSpecularMetallicBasemap() const { return OwnedTexture(m_SpecularMetallicBaseMapID); }

// RecalculateBasemap clears the flag at its end, so a build that could not create its textures
// leaves it set and the next call tries again.
void SplatDatabase::RecalculateBasemapIfDirty()
{
    if (m_BaseMapDirty)
        RecalculateBasemap();
}

template<class TransferFunction> void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
}

INSTANTIATE_OBJECT_TRANSFER(SplatDatabase)
