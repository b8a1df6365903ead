// The base maps: the splat layers blended by their weights over the whole terrain into one
// low-resolution texture (and the layers' specular/metallic values into another), which patches
// beyond the base map distance are drawn with. Integer only: each layer's texture is read at the
// mip level whose texel size is closest to a base-map texel, nearest texel, 16.16 fixed-point
// positions wrapped to the level's size.
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
constexpr int kBaseMapHideFlags = 61;

// One layer's texture as the base map reads it.
struct BaseMapSampler
{
    uint32_t xMask = 0, yMask = 0, xStep = 0, yStep = 0;
    uint32_t x = 0, y = 0, xStart = 0;
    uint32_t rowOffset = 0;
    uint32_t width = 1;
    std::vector<uint32_t> pixels;
};

uint32_t PackColor(const ColorRGBA32& c) { return c.r | (c.g << 8) | (c.b << 16) | (static_cast<uint32_t>(c.a) << 24); }

// Every 8-bit channel of c times weight / 256, two channels per multiply.
inline uint32_t WeighColor(uint32_t c, uint32_t weight)
{
    return (((c & 0x00FF00FFu) * weight >> 8) & 0x00FF00FFu) | ((((c >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u);
}

// Makes the texture (or brings it) to size x size RGBA32 with mip maps; false on failure. On the
// loading thread (threaded) a new texture gets no instance ID, hide flags or wrap mode: those are
// given on the main thread when the asset awakes.
bool PrepareBaseMapTexture(Texture2D*& texture, int size, bool threaded)
{
    if (texture == nullptr && threaded)
    {
        texture = static_cast<Texture2D*>(
            ObjectProducer<Texture2D, false>::Produce(kMemBaseObject, kCreationFromLoadingThread));
        if (texture == nullptr)
            return false;
        texture->Reset();
        return texture->InitTexture(size, size, kTexFormatRGBA32, kTextureInitMipMap, 1, 0);
    }
    if (texture == nullptr)
    {
        // Run-time only: never stored, hidden, clamped at the terrain's borders.
        texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject));
        if (texture == nullptr)
            return false;
        texture->Reset();
        texture->SetHideFlags(kBaseMapHideFlags);
        texture->SetWrapMode(TextureSettings::kWrapClamp);
        return texture->InitTexture(size, size, kTexFormatRGBA32, kTextureInitMipMap, 1, 0);
    }
    if (texture->GetDataWidth() == size && texture->GetDataHeight() == size && texture->CheckHasPixelData() &&
        texture->GetTextureFormat() == kTexFormatRGBA32 && texture->HasMipMap())
        return true;
    return texture->ResizeWithFormat(size, size, kTexFormatRGBA32, kTextureInitMipMap);
}

} // namespace

void SplatDatabase::RecalculateBasemap(bool threaded)
{
    // The loading thread builds only from data that needs no repair and textures already loaded;
    // anything else is left to the main thread's AwakeFromLoad.
    if (threaded && !CanBuildBasemapThreaded())
        return;
    // A build on the main thread replaces any the loading thread left.
    if (!threaded)
        DestroyPendingBasemaps();
    const int res = m_BaseMapResolution, depth = GetDepth();
    Texture2D* baseMap = threaded ? m_PendingBaseMap : OwnedTexture(m_BaseMapID);
    const bool baseMapReady = PrepareBaseMapTexture(baseMap, res, threaded);
    if (threaded)
        m_PendingBaseMap = baseMap;
    else
        m_BaseMapID = baseMap != nullptr ? baseMap->GetInstanceID() : 0;
    if (!baseMapReady)
    {
        ErrorStringObject("Unable to create base map", OwnerID());
        return;
    }
    const int specularSize = std::min(m_AlphamapResolution, res / 4);
    Texture2D* specularMap = threaded ? m_PendingSpecularMetallicBaseMap : OwnedTexture(m_SpecularMetallicBaseMapID);
    const bool specularMapReady = PrepareBaseMapTexture(specularMap, specularSize, threaded);
    if (threaded)
        m_PendingSpecularMetallicBaseMap = specularMap;
    else
        m_SpecularMetallicBaseMapID = specularMap != nullptr ? specularMap->GetInstanceID() : 0;
    if (!specularMapReady)
    {
        ErrorStringObject("Unable to create base map", OwnerID());
        return;
    }
    const Vector3f size = m_Heightmap != nullptr ? m_Heightmap->GetSize() : Vector3f(1, 1, 1);

    std::vector<BaseMapSampler> samplers(depth);
    bool sRGB = false;
    for (int i = 0; i < depth; ++i)
    {
        BaseMapSampler& sampler = samplers[i];
        const SplatPrototype& layer = m_Splats[i];
        const Texture2D* resolved = ResolveTexture2D(layer.texture.GetInstanceID(), threaded);
        if (resolved == nullptr)
        {
            ErrorStringObject(Format("Terrain splat %d is null.", i).c_str(), OwnerID());
            sampler.pixels.assign(1, 0xFFFFFFFFu);
            continue;
        }
        const Texture2D& texture = *resolved;
        sRGB = sRGB || texture.GetStoredColorSpace() != 0;
        const int W = texture.GetDataWidth(), H = texture.GetDataHeight();
        const float tilesX = static_cast<float>(static_cast<double>(size.x) / layer.tileSize.x);
        const float tilesZ = static_cast<float>(static_cast<double>(size.z) / layer.tileSize.y);
        // Not-a-number or unbounded tiling (a zero tile size) reads the texture once over the terrain.
        const auto usable = [](float value) { return std::isfinite(value) && value > 0 ? value : 1.0f; };
        const double repeatsX = usable(tilesX), repeatsZ = usable(tilesZ);
        const int pxX = std::max(1, static_cast<int>(std::min(res / repeatsX, 1e9)));
        const int pxZ = std::max(1, static_cast<int>(std::min(res / repeatsZ, 1e9)));
        // An offset that is no number, or a terrain without extent, starts the tiles at the corner.
        const auto offset = [](double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; };
        const float offX = offset(static_cast<double>(layer.tileOffset.x) / size.x * repeatsX);
        const float offZ = offset(static_cast<double>(layer.tileOffset.y) / size.z * repeatsZ);
        const int64_t ratio = static_cast<int64_t>(W) * H / (static_cast<int64_t>(pxX) * pxZ);
        int level = ratio > 0
                        ? static_cast<int>(0.5f * static_cast<float>(std::log(static_cast<double>(ratio)) / 0.6931472))
                        : 0;
        level = level < 0 ? 0 : std::min(level, std::max(0, texture.CountDataMipmaps() - 1));
        const int format = texture.CheckHasPixelData() ? texture.GetTextureFormat() : kTexFormatARGB32;
        const int minimum = std::max(1, TextureSizeAlignmentForFormat(format));
        const int w = std::max(W >> level, minimum), h = std::max(H >> level, minimum);
        std::vector<ColorRGBA32> colours(static_cast<size_t>(w) * h);
        if (!texture.GetPixels32(level, colours.data(), static_cast<int>(colours.size())))
        {
            std::fill(colours.begin(), colours.end(), ColorRGBA32(0, 0, 0, 0));
            ErrorStringObject("Failed to get pixels of splat texture", OwnerID());
        }
        sampler.pixels.resize(colours.size());
        std::transform(colours.begin(), colours.end(), sampler.pixels.begin(), PackColor);
        // 16.16 fixed point, kept within the 64-bit range before it wraps into 32 bits (huge
        // tilings and offsets of hostile layers included).
        const auto fixed = [](double value) {
            return std::isfinite(value)
                       ? static_cast<uint32_t>(static_cast<int64_t>(std::clamp(value, -9.0e18, 9.0e18)))
                       : 0u;
        };
        sampler.width = static_cast<uint32_t>(w);
        sampler.xStep = fixed(static_cast<float>(w * repeatsX / res) * 65536.0);
        sampler.yStep = fixed(static_cast<float>(h * repeatsZ / res) * 65536.0);
        sampler.xMask = static_cast<uint32_t>(w) * 65536u - 1;
        sampler.yMask = static_cast<uint32_t>(h) * 65536u - 1;
        sampler.xStart = fixed(static_cast<double>(offX) * w * 65536.0);
        sampler.y = (static_cast<uint32_t>(static_cast<int32_t>(sampler.yStep) / 2) +
                     fixed(static_cast<double>(offZ) * h * 65536.0)) &
                    sampler.yMask;
    }
    baseMap->SetStoredColorSpaceNoDirtyNoApply(sRGB ? 1 : 0);

    std::vector<uint8_t> weights;
    ReadAlphamapBytes(weights, threaded);
    const int a = m_AlphamapResolution;

    baseMap->UnshareTextureData();
    ImageReference image;
    if (baseMap->GetWriteImageReference(&image, 0, 0))
    {
        const uint32_t step = static_cast<uint32_t>((static_cast<int64_t>(a) * 65536) / res);
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            uint32_t* row = reinterpret_cast<uint32_t*>(image.GetRowPtr(y));
            for (BaseMapSampler& sampler : samplers)
            {
                sampler.rowOffset = (sampler.y >> 16) * sampler.width;
                sampler.x = (sampler.xStep / 2 + sampler.xStart) & sampler.xMask;
            }
            const size_t alphaRow = static_cast<size_t>((static_cast<uint64_t>(y) * step) >> 16) * a;
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                const size_t texel = (alphaRow + ((static_cast<uint64_t>(x) * step) >> 16)) * depth;
                uint32_t sum = 0;
                for (int i = 0; i < depth; ++i)
                {
                    BaseMapSampler& sampler = samplers[i];
                    const size_t at =
                        std::min<size_t>((sampler.x >> 16) + sampler.rowOffset, sampler.pixels.size() - 1);
                    sum += WeighColor(sampler.pixels[at], weights[texel + i]);
                    sampler.x = (sampler.x + sampler.xStep) & sampler.xMask;
                }
                row[x] = depth == 0 ? 0xFFFFFFFFu : sum;
            }
            for (BaseMapSampler& sampler : samplers)
                sampler.y = (sampler.y + sampler.yStep) & sampler.yMask;
        }
    }

    std::vector<uint32_t> specular(depth);
    for (int i = 0; i < depth; ++i)
    {
        const Vector4f& value = m_Splats[i].specularMetallic;
        specular[i] = PackColor(ColorRGBA32(NormalizedFloatToByte(value.x), NormalizedFloatToByte(value.y),
                                            NormalizedFloatToByte(value.z), NormalizedFloatToByte(value.w)));
    }
    specularMap->UnshareTextureData();
    if (specularMap->GetWriteImageReference(&image, 0, 0))
    {
        const uint32_t step = static_cast<uint32_t>((static_cast<int64_t>(a) * 65536) / std::max(1, specularSize));
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            uint32_t* row = reinterpret_cast<uint32_t*>(image.GetRowPtr(y));
            const size_t alphaRow = static_cast<size_t>((static_cast<uint64_t>(y) * step) >> 16) * a;
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                const size_t texel = (alphaRow + ((static_cast<uint64_t>(x) * step) >> 16)) * depth;
                uint32_t sum = 0;
                for (int i = 0; i < depth; ++i)
                    sum += WeighColor(specular[i], weights[texel + i]);
                row[x] = sum;
            }
        }
    }

    baseMap->RebuildMipMap();
    specularMap->RebuildMipMap();
    // Uploaded when awoken: on the main thread now, or when AwakeFromLoad takes a thread's build.
    if (threaded)
        m_PendingInputs = CurrentBasemapInputs();
    else
    {
        baseMap->AwakeFromLoad(kDefaultAwakeFromLoad);
        specularMap->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    m_BaseMapDirty = false;
}
