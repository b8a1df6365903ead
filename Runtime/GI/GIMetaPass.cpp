/*
 * Draws renderers and terrain chunks with their materials' meta pass into a lightmap-shaped image
 * of albedo or emission for GI. RenderGIAlbedo and RenderGIEmission both go through RenderGIImage,
 * which has RenderMetaPassToImage fill an image and then copies it to the output or dilates and
 * downsamples it on the way. RenderMetaPassToImage handles the temporary target and the device
 * state, while DrawMetaPass sets the shader properties and walks the entries. ConvertARGBToRGBA
 * has to run before the dilation, which reads coverage from the fourth byte of a pixel.
 */
#include "Runtime/GI/GIMetaPass.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr float kMetaMaxOutputValue = 0.97f;
constexpr int kMetaRenderTextureARGB32 = 0;

// The property names the meta pass reads, interned once.
struct MetaPropertyNames
{
    Tintral::FastPropertyName vertexControl{"kavri_MetaVertexControl"};
    Tintral::FastPropertyName fragmentControl{"kavri_MetaFragmentControl"};
    Tintral::FastPropertyName oneOverOutputBoost{"kavri_OneOverOutputBoost"};
    Tintral::FastPropertyName maxOutputValue{"kavri_MaxOutputValue"};
    Tintral::FastPropertyName useLinearSpace{"kavri_UseLinearSpace"};
};

const MetaPropertyNames& GetMetaPropertyNames()
{
    // The names are interned on the first call, not at program start.
    static const MetaPropertyNames names;
    return names;
}

bool HasRenderingDevice() { return IsGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull; }

// A target of the image's size; null when render textures are off or it cannot be made.
RenderTexture* MakeMetaTarget(int width, int height, bool sRGB)
{
    if (!RenderTexture::IsEnabled())
        return nullptr;
    auto* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    texture->Reset();
    texture->SetHideFlags(kHideFlagsAll);
    // Size, formats and the sRGB flag have to be in place before Create, which makes the surface
    // from them.
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(kMetaRenderTextureARGB32);
    texture->SetDepthFormat(0);
    texture->SetSRGBReadWrite(sRGB);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    if (texture->Create())
        return texture;
    // The object exists even when its surface could not be made, so it is destroyed here. On
    // success the caller takes it over and has to destroy it.
    DestroySingleObject(texture);
    return nullptr;
}

bool RenderGIImage(int mode, int width, int height, const std::vector<GIMetaRendererEntry>& renderers, uint8_t* output,
                   int downsamplePasses, int dilationPasses, int metaFlags, bool postProcess, const int* texelIDs)
{
    if (width <= 0 || height <= 0 || output == nullptr)
        return false;
    Image image(width, height, kTexFormatARGB32);
    if (!image.HasPixels())
        return false;
    if (!RenderMetaPassToImage(mode, renderers, metaFlags, image))
        return false;
    // The number of bytes written depends on the path. The plain copy writes width x height x 4;
    // the processed one shrinks with each halving, so 64 x 64 with two downsample passes gives 16
    // x 16 pixels, or 1024 bytes.
    if (postProcess)
        DilateAndDownsampleImage(image.GetImageData(), width, height, downsamplePasses, dilationPasses, output,
                                 texelIDs);
    else
        std::memcpy(output, image.GetImageData(), size_t(width) * size_t(height) * 4);
    return true;
}
} // namespace

GIMetaGlobals ComputeGIMetaGlobals(int metaFlags, int mode, float albedoBoost, bool linearColorSpace)
{
    GIMetaGlobals globals;
    // Exactly one of the first two components is 1: x for the baked lightmap coordinates, y
    // otherwise.
    globals.vertexControl = (metaFlags & kGIMetaBakedLightmapUV) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0);
    // Albedo is switched on by its flag or by the mode, emission by flags alone. The emission mode
    // without an emissive flag therefore leaves both controls at 0.
    const bool albedo = (metaFlags & kGIMetaAlbedo) != 0 || mode == kGIMetaModeAlbedo;
    const bool emission = (metaFlags & (kGIMetaRealtimeEmissive | kGIMetaBakedEmissive)) != 0;
    globals.fragmentControl = Vector4f(albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0, 0);
    // A boost of 0 (or less) would divide by zero: the output then stays as the material gives it.
    globals.oneOverOutputBoost = albedoBoost > 0.0f ? 1.0f / albedoBoost : 1.0f;
    globals.maxOutputValue = kMetaMaxOutputValue;
    globals.useLinearSpace = linearColorSpace ? 1.0f : 0.0f;
    return globals;
}

bool GIMetaEmissionDrawsMaterial(uint32_t materialFlags, int metaFlags)
{
    // The black flag overrides the two emissive bits tested below.
    if ((materialFlags & kGIMaterialEmissiveIsBlack) != 0)
        return false;
    // Bit 1 of the material goes with the realtime flag and bit 2 with the baked one: a material
    // with flags 2 is skipped when only realtime emission is asked for.
    return ((metaFlags & kGIMetaRealtimeEmissive) != 0 && (materialFlags & 1u) != 0) ||
           ((metaFlags & kGIMetaBakedEmissive) != 0 && (materialFlags & 2u) != 0);
}

bool RenderGIAlbedo(int width, int height, const std::vector<GIMetaRendererEntry>& renderers, uint8_t* output,
                    int downsamplePasses, int dilationPasses, int metaFlags, bool postProcess, const int* texelIDs)
{
    if (!HasRenderingDevice())
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderGIImage(kGIMetaModeAlbedo, width, height, renderers, output, downsamplePasses, dilationPasses,
                         metaFlags, postProcess, texelIDs);
}

bool RenderGIEmission(int width, int height, const std::vector<GIMetaRendererEntry>& renderers, uint8_t* output,
                      int downsamplePasses, int dilationPasses, int metaFlags, bool postProcess, const int* texelIDs)
{
    // Unlike for albedo, a null renderer passes this check, and a missing device is not logged.
    if (!IsGfxDevice())
        return false;
    return RenderGIImage(kGIMetaModeEmission, width, height, renderers, output, downsamplePasses, dilationPasses,
                         metaFlags, postProcess, texelIDs);
}

int FindMetaPass(Kavri::Material* material)
{
    if (material == nullptr || material->GetShader() == nullptr)
        return -1;
    const RuntimeShader* shader = GetMaterialRuntimeShader(*material);
    // The active subshader index can be negative or past the end, so it is checked before it is
    // used. The pass index returned counts within that subshader.
    if (shader == nullptr || shader->activeSubShader < 0 || shader->activeSubShader >= int(shader->subShaders.size()))
        return -1;
    const RuntimeSubShader& sub = shader->subShaders[size_t(shader->activeSubShader)];
    // Searched from the back, so the last meta pass wins where a subshader has several.
    for (int pass = int(sub.passes.size()) - 1; pass >= 0; --pass)
        if (sub.passes[size_t(pass)] != nullptr && sub.passes[size_t(pass)]->lightMode == kLightModeMeta)
            return pass;
    return -1;
}

bool RenderMetaPassToImage(int mode, const std::vector<GIMetaRendererEntry>& renderers, int metaFlags,
                           ImageReference& image)
{
    if (!IsGfxDevice() || !image.HasPixels() || image.GetFormat() != kTexFormatARGB32)
        return false;
    GfxDevice& device = GetGfxDevice();
    const int width = image.GetWidth(), height = image.GetHeight();
    AutoGfxDeviceBeginEndFrame frame(device);
    if (!frame.GetSuccess())
        return false;
    // In linear colour space the target is an sRGB one, so its 8-bit channels hold gamma-encoded
    // values when sRGB write is on.
    RenderTexture* target = MakeMetaTarget(width, height, GetActiveColorSpace() == kLinearColorSpace);
    if (target == nullptr)
        return false;
    // The sRGB write state and the viewport are saved by hand, as both change below; they are put
    // back once the target is gone.
    const bool sRGBWrite = device.GetSRGBWrite();
    RectInt viewport;
    device.GetViewport(viewport);
    bool read = false;
    {
        // The inner braces end the life of savedMatrices before the target is released.
        DeviceMVPMatrices savedMatrices(device);
        RenderTexture::SetActive(target);
        RenderTexture::FindAndSetSRGBWrite(target);
        device.SetViewport(RectInt(0, 0, width, height));
        // Alpha is cleared to 0, so a texel that no draw touches keeps alpha 0. The dilation takes
        // that as its sign of an empty texel.
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        Matrix4x4f projection;
        // With identity view and world matrices, x and y from 0 to 1 span the whole target, which
        // is the range of lightmap coordinates.
        projection.SetOrtho(0, 1, 0, 1, -1, 1);
        device.SetProjectionMatrix(projection);
        device.SetInvertProjectionMatrix(false);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        DrawMetaPass(metaFlags, renderers, mode);
        // Drawn again as lines: a triangle thinner than a pixel still covers the texels it
        // crosses.
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(true);
        DrawMetaPass(metaFlags, renderers, mode);
        device.SetWireframe(wireframe);
        // The readback has to come while the target is still the active one.
        read = device.ReadbackImage(image, 0, 0, width, height, 0, 0);
    }
    RenderTexture::SetActive(nullptr);
    DestroySingleObject(target);
    frame.End();
    // The bytes are reordered even after a failed readback, so the image's content means nothing
    // when this function returns false.
    ConvertARGBToRGBA(image.GetImageData(), width, height);
    device.SetSRGBWrite(sRGBWrite);
    device.SetViewport(viewport);
    return read;
}

void DrawMetaPass(int metaFlags, const std::vector<GIMetaRendererEntry>& renderers, int mode)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Kavri::Material* fallback = Kavri::Material::GetDefaultDiffuseMaterial();
    // This is -1 when the default material has no meta pass either; drawPair then prints a message
    // and skips the pair.
    const int fallbackPass = FindMetaPass(fallback);

    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    const GIMetaGlobals globals =
        ComputeGIMetaGlobals(metaFlags, mode, boost, GetActiveColorSpace() == kLinearColorSpace);
    // Set before the loop, because SetPassWithShader is given this same context for each pair
    // drawn.
    if (context.properties != nullptr)
    {
        const MetaPropertyNames& names = GetMetaPropertyNames();
        context.properties->SetVector(names.vertexControl, globals.vertexControl);
        context.properties->SetVector(names.fragmentControl, globals.fragmentControl);
        context.properties->SetFloat(names.oneOverOutputBoost, globals.oneOverOutputBoost);
        context.properties->SetFloat(names.maxOutputValue, globals.maxOutputValue);
        context.properties->SetFloat(names.useLinearSpace, globals.useLinearSpace);
    }

    static const BuiltinName kLightmapST("kavri_LightmapST"), kDynamicLightmapST("kavri_DynamicLightmapST");
    // One (material, submesh) pair of an object drawn with its meta pass (or the fallback's);
    // false when nothing was drawn.
    const auto drawPair = [&](Kavri::Material* material, const std::function<void(const ChannelAssigns&)>& draw) {
        // A null material also gives -1 here, so an empty slot is drawn with the fallback.
        int pass = FindMetaPass(material);
        if (pass < 0)
        {
            // Material and pass change together, since a pass index means something only for its
            // own material's shader.
            material = fallback;
            pass = fallbackPass;
        }
        if (material == nullptr || pass < 0)
        {
            printf_console("GI: material does not have Meta pass, and could not find default material. Object "
                           "will not be affecting GI.\n");
            return;
        }
        // Tested after the fallback has stepped in, so for a material without a meta pass it is
        // the fallback's flags that decide.
        if (mode == kGIMetaModeEmission &&
            !GIMetaEmissionDrawsMaterial(material->GetGlobalIlluminationFlags(), metaFlags))
            return;
        const RuntimeShader* shader = GetMaterialRuntimeShader(*material);
        if (shader == nullptr)
            return;
        const ChannelAssigns* channels = SetPassWithShader(*material, pass, *shader, context, shader->activeSubShader);
        if (channels != nullptr)
            draw(*channels);
    };
    for (const GIMetaRendererEntry& entry : renderers)
    {
        // Entries hold instance IDs, so an object that no longer exists comes back as null and is
        // passed over.
        Object* object = Object::IDToPointer(entry.instanceID);
        if (object == nullptr)
            continue;
        if (object->GetClassID() == ClassID(MeshRenderer))
        {
            auto* renderer = dynamic_cast<BaseRenderer*>(object);
            if (renderer == nullptr)
                continue;
            // Both vectors get the same value, so the transform is the same whichever set of
            // coordinates the vertex control selects.
            SetBuiltinVector(device, kLightmapST, entry.lightmapST);
            SetBuiltinVector(device, kDynamicLightmapST, entry.lightmapST);
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
                drawPair(static_cast<Kavri::Material*>(renderer->GetMaterial(slot)),
                         [&](const ChannelAssigns& channels) {
                             renderer->Render(renderer->GetSubsetIndex(slot), channels);
                         });
            continue;
        }
        // A terrain draws its GI mesh with the material the terrain manager gives, the chunk's
        // part of the terrain picked out of the material's texture.
        ITerrainManager* terrains = GetITerrainManager();
        if (object->GetClassID() != kGITerrainClassID || terrains == nullptr)
            continue;
        Kavri::Material* material = terrains->GetTerrainGIMaterial(*object);
        // The mesh is asked for only once there is a material, so the one null test below covers
        // both.
        Mesh* mesh = material != nullptr ? terrains->GetTerrainGIMesh(*object) : nullptr;
        if (mesh == nullptr)
            continue;
        const Tintral::FastPropertyName property(terrains->GetTerrainGITextureProperty());
        // The x and y of the chunk vector are the scale, z and w the offset: (0.5, 0.5, 0.5, 0)
        // maps coordinate u to 0.5u + 0.5 and v to 0.5v.
        material->SetTextureScale(property, Vector2f(entry.terrainChunkST.x, entry.terrainChunkST.y));
        material->SetTextureOffset(property, Vector2f(entry.terrainChunkST.z, entry.terrainChunkST.w));
        SetBuiltinVector(device, kLightmapST, entry.lightmapST);
        SetBuiltinVector(device, kDynamicLightmapST, entry.lightmapST);
        drawPair(material,
                 [&](const ChannelAssigns& channels) { DrawMeshSubMesh(device, channels, *mesh, 0, nullptr); });
        // The scale and offset were written to the material itself. Without this reset, a later
        // draw with it would still show this chunk's part.
        material->SetTextureScale(property, Vector2f(1, 1));
        material->SetTextureOffset(property, Vector2f(0, 0));
    }
}

void ConvertARGBToRGBA(uint8_t* pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        // Alpha is kept aside because the first move overwrites it: bytes 255, 10, 20, 30 become
        // 10, 20, 30, 255.
        const uint8_t a = p[0];
        p[0] = p[1];
        p[1] = p[2];
        p[2] = p[3];
        p[3] = a;
    }
}

namespace
{
// One dilation pass from `from` into `to` (see DilateAndDownsampleImage).
void DilateOnce(const uint8_t* from, uint8_t* to, int width, int height, const int* texelIDs)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t centre = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* source = from + centre * 4;
            uint8_t* destination = to + centre * 4;
            // Covered texels are copied unchanged, however low their alpha; only those with alpha
            // 0 are filled from their neighbours.
            if (source[3] != 0)
            {
                std::memcpy(destination, source, 4);
                continue;
            }
            float weightSum = 0.0f, colorSum[3] = {0, 0, 0};
            int counted = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    // Neighbours beyond the border are left out; the image does not wrap around.
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const size_t neighbour = size_t(ny) * size_t(width) + size_t(nx);
                    const uint8_t* n = from + neighbour * 4;
                    // With texel IDs given, colour spreads only between texels of the same ID. The
                    // centre drops out by itself, as its alpha is 0 here.
                    if (n[3] == 0 || (texelIDs != nullptr && texelIDs[neighbour] != texelIDs[centre]))
                        continue;
                    const float coverage = float(n[3]) / 255.0f;
                    for (int c = 0; c < 3; ++c)
                        colorSum[c] += coverage * float(n[c]) / 255.0f;
                    weightSum += coverage;
                    ++counted;
                }
            // With nothing to average, the skip avoids dividing by a zero weight below and leaves
            // the destination texel as it was.
            if (counted == 0)
                continue;
            // Colour is weighted by coverage: neighbours with red 200 at alpha 255 and red 100 at
            // alpha 51 weigh 1 and 0.2, so red becomes (200 + 20) / 1.2, cut to 183.
            for (int c = 0; c < 3; ++c)
                destination[c] = uint8_t(std::min(255.0f, 255.0f * colorSum[c] / weightSum));
            // Alpha is the mean coverage of the neighbours counted, not of all eight: weights 1
            // and 0.2 give 0.6, or 153.
            destination[3] = uint8_t(std::min(255.0f, 255.0f * weightSum / float(counted)));
        }
}
} // namespace

void DilateAndDownsampleImage(const uint8_t* image, int width, int height, int downsamplePasses, int dilationPasses,
                              uint8_t* output, const int* texelIDs)
{
    if (image == nullptr || output == nullptr || width <= 0 || height <= 0)
        return;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Two buffers, so that a pass reads only the result of the one before. In a single buffer, a
    // texel just filled would feed the next one, and colour would run along the scan instead of
    // growing by one texel a pass.
    std::vector<uint8_t> current(image, image + bytes), other(bytes, 0);
    for (int pass = 0; pass < dilationPasses; ++pass)
    {
        DilateOnce(current.data(), other.data(), width, height, texelIDs);
        current.swap(other);
    }
    int w = width, h = height;
    // Halving stops early once a side is below 2, so the result can be larger than the pass count
    // suggests. An odd size loses its last row or column: a width of 5 becomes 2, and column 4 is
    // not read.
    for (int pass = 0; pass < downsamplePasses && w >= 2 && h >= 2; ++pass)
    {
        const int halfW = w / 2, halfH = h / 2;
        for (int y = 0; y < halfH; ++y)
            for (int x = 0; x < halfW; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const auto at = [&](int sx, int sy) {
                        return int(current[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(c)]);
                    };
                    // Each channel, alpha included, is the mean of a 2 x 2 block rounded down: 10,
                    // 11, 12 and 14 add up to 47, and 47 >> 2 is 11.
                    const int sum =
                        at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    // In place: the written pixel lies at or before every source pixel still to read.
                    current[(size_t(y) * size_t(halfW) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum >> 2);
                }
        w = halfW;
        h = halfH;
    }
    // The output is packed at the final size, with no gaps between rows.
    std::memcpy(output, current.data(), size_t(w) * size_t(h) * 4);
}
