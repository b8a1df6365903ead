/*
 * Generates a set of small textures pixel by pixel, remembers them by instance ID in one static
 * record, and points the device's built-in shader properties at them. CreateBuiltinTextures drives
 * the work: a maker allocates and configures an object, its pixels are written and uploaded, and
 * its ID goes into the record. Binding runs last because its table finds the objects through those
 * IDs. The texture getters repeat that lookup on each call, while the defaults for unbound slots
 * come from texture IDs cached at creation. DestroyBuiltinTextures empties the record, after which
 * creation can run again.
 */
#include "Runtime/Textures/BuiltinTextures.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
// Engine objects: hidden, never saved, never unloaded as unused (61).
const int kBuiltinHideFlags =
    kHideInHierarchy | kDontSaveInEditor | kNotEditable | kDontSaveInBuild | kDontUnloadUnusedAsset;

// Holds instance IDs instead of pointers, so a texture destroyed elsewhere is not reached through
// a stale address. An ID of 0 means not made, which is how the 3D entries stay on a device without
// 3D textures.
struct BuiltinTextureState
{
    bool created = false;
    int normalMap = 0, white = 0, black = 0, randomRotation = 0, red = 0, grey = 0, grayscaleRamp = 0, halo = 0,
        attenuation = 0, blackCube = 0, default2D = 0, default3D = 0, defaultCube = 0, ditherMask2D = 0,
        ditherMask3D = 0, nhxRoughness = 0;
    TextureID defaultIDs[4] = {}; // 2D, 3D, cube, any
};

BuiltinTextureState& State()
{
    static BuiltinTextureState state;
    return state;
}

template<class T> T* FindBuiltin(int instanceID)
{
    // 0 is tested first, so a texture that was not made gives null without an object lookup.
    return instanceID != 0 ? dynamic_pptr_cast<T>(Object::IDToPointer(instanceID)) : nullptr;
}

// Calls generate(pixel, x, y, width, height) for each pixel of image 0's top level, rows outer.
template<class Generator> void FillTexture2D(Texture2D& texture, int bytesPerPixel, Generator generate)
{
    uint8_t* data = texture.GetWriteTextureData();
    if (data == nullptr)
        return;
    const int width = texture.GetGLWidth(), height = texture.GetGLHeight();
    // Pixels are tightly packed: in a texture 16 wide with 4 bytes a pixel, (3, 2) starts at byte
    // (2 x 16 + 3) x 4 = 140. The caller must pass the pixel size of the texture's real format,
    // since it is not checked here.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            generate(data + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerPixel), x, y, width, height);
}

// Writes four bytes a pixel in the order red, green, blue, alpha, so the texture must be RGBA32.
void FillSolid(Texture2D& texture, ColorRGBA32 colour)
{
    FillTexture2D(texture, 4, [colour](uint8_t* p, int, int, int, int) {
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
        p[3] = colour.a;
    });
}

// A 2D built-in: made, initialised, named, filled by fill(texture) and uploaded.
template<class Fill>
Texture2D* MakeTexture2D(const char* name, int width, int height, int format, bool mipMap, int colorSpace, Fill fill,
                         bool clamp = false, int filterMode = -1)
{
    Texture2D* texture = NewTexture2DObject(kCreatedFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->InitTexture(width, height, format, mipMap ? kTextureInitMipMap : 0, 1);
    // A negative colour space keeps whatever InitTexture left, and a negative filter mode below
    // does the same for filtering. In this file the flat colours pass 1, the normal map and the
    // lookup tables pass 0, and the dither masks pass -1.
    if (colorSpace >= 0)
        texture->SetStoredColorSpaceNoDirtyNoApply(colorSpace);
    texture->SetName(name);
    texture->GetSettings().m_Aniso = 0;
    if (filterMode >= 0)
        texture->GetSettings().m_FilterMode = filterMode;
    fill(*texture);
    // The fill has written only the top level, so a texture with a mip chain needs the full
    // update, while one without it takes the variant that leaves mipmaps alone.
    if (mipMap)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    if (clamp)
    {
        // The wrap mode changes after the upload, so it has to be applied explicitly.
        texture->GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
        texture->ApplySettings();
    }
    return texture;
}

// One texel per face is enough for a constant colour. The cube has six images, one for each face,
// and a face whose image cannot be written is skipped.
Cubemap* MakeSolidCube(const char* name, ColorRGBA32 colour)
{
    Cubemap* cube = NewCubemapObject(kCreatedFromCodeAwakeFromLoad, kMemBaseObject);
    cube->SetHideFlags(kBuiltinHideFlags);
    cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6);
    cube->SetStoredColorSpaceNoDirtyNoApply(1);
    cube->SetName(name);
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        if (cube->GetWriteImageReference(&image, face, 0))
            image.ClearImage(colour);
    }
    cube->UpdateImageDataDontTouchMipmap();
    cube->GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    cube->ApplySettings();
    return cube;
}

// Takes one float colour per texel, so the vector must hold width x height x depth entries: 4 x 4
// x 16 = 256 for the dither mask. Without pointFilter the filter and anisotropy settings stay as
// the new object has them.
Texture3D* MakeTexture3D(const char* name, int width, int height, int depth, int format, int colorSpace,
                         const std::vector<ColorRGBAf>& colours, bool pointFilter)
{
    Texture3D* texture = NewTexture3DObject(kCreatedFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->InitTexture(width, height, depth, format, false);
    if (colorSpace >= 0)
        texture->SetStoredColorSpaceNoDirtyNoApply(colorSpace);
    texture->SetName(name);
    if (pointFilter)
    {
        texture->GetSettings().m_FilterMode = TextureSettings::kFilterPoint;
        texture->GetSettings().m_Aniso = 0;
    }
    texture->SetPixels(colours.data(), int(colours.size()), 0);
    texture->Apply(false);
    return texture;
}

// The 16 dither levels of the level-of-detail cross-fade: 16 blocks of 4x4 bytes.
std::vector<uint8_t> MakeDitherMask()
{
    // The values 0 to 7 occur once each and 9 fills the other eight cells. Block i (0 to 7)
    // therefore has exactly i pixels set, and block 15 - i is its complement with 16 - i. For i =
    // 3 the cells holding 0, 1 and 2 are set in block 3, and the other 13 in block 12. Block 0 is
    // empty, block 15 is full, and no block has exactly 8 pixels set.
    static const int kPattern[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    std::vector<uint8_t> bytes(256, 0);
    for (int i = 0; i < 8; ++i)
        for (int p = 0; p < 16; ++p)
        {
            bytes[i * 16 + p] = kPattern[p] < i ? 255 : 0;
            bytes[(15 - i) * 16 + p] = kPattern[p] >= i ? 255 : 0;
        }
    return bytes;
}

// Evaluates a normalised power lobe: x gives the base and y the exponent n, which falls as y
// grows. The result is scaled down, clamped to [0, 1] and gamma encoded, so dark values get more
// of the stored steps. The width must exceed 1, because the base is x / (width - 1).
float NHxRoughnessValue(int x, int y, int width, int height)
{
    // Dividing by height - 0.5 keeps r below 1 on the last row: 63 / 63.5 is about 0.992 for 64
    // rows.
    const float r = float(y) / (float(height) - 0.5f);
    const float s = (1.0f - r) * 0.968f + 0.03f;
    // s runs from 0.998 down to about 0.038 over 64 rows. Staying below 1 keeps the logarithm away
    // from zero, and squaring the ratio removes its negative sign. n goes from roughly 3 million
    // on row 0 to about 1.1 on row 63.
    const float ratio = 10.0f / std::log2(s);
    const float n = ratio * ratio * 0.25f;
    const float g = float(x) / float(width - 1);
    float v = std::pow(std::pow(g, 0.25f), n) * (n + 2.0f) / 6.2831854820251465f;
    v /= std::pow(16.0f, 2.2f);
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    v = LinearToGammaSpace(v);
    // In the last column the base is 1, so the power does not shrink there however large n is, and
    // the sharpest rows would end in a bright edge. This fades them out: of 64 rows, row 0 becomes
    // 0, row 1 keeps about 0.31 of its value, row 3 about 0.94, and row 4 onwards is untouched.
    if (x >= width - 1 && r <= 0.05f)
        v *= r / 0.05f;
    return v;
}

// Writes a lookup value in [0, 1] into an R16 or Alpha8 pixel.
void StoreLookup(uint8_t* pixel, bool sixteenBits, float value)
{
    // Both branches round to the nearest step, so 0.5 is stored as 32768 or 128. There is no
    // clamping here; a value outside [0, 1] would not fit the integer. The 16-bit value is copied
    // bytewise because the pixel pointer is only a byte pointer.
    if (sixteenBits)
    {
        const uint16_t stored = uint16_t(std::floor(value * 65535.0f + 0.5f));
        std::memcpy(pixel, &stored, 2);
    }
    else
        *pixel = uint8_t(std::floor(value * 255.0f + 0.5f));
}

// Binds a texture (or none) to a built-in texture property of the device, with its texel size
// and decode vectors.
void BindBuiltin(GfxDevice& device, const char* property, const Texture* texture, const char* texelName,
                 const char* hdrName)
{
    // All three names must resolve to indices within the device's tables before anything is
    // written, so an unknown name leaves the device unchanged.
    int textureIndex = 0, texelIndex = 0, hdrIndex = 0;
    if (!FindBuiltinTexture(property, textureIndex) || !FindBuiltinVector(texelName, texelIndex) ||
        !FindBuiltinVector(hdrName, hdrIndex) || textureIndex >= kBuiltinTexEnvCount ||
        texelIndex >= kBuiltinVectorCount || hdrIndex >= kBuiltinVectorCount)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    BuiltinTexEnv& environment = values.texEnvs[textureIndex];
    // The entry is cleared before the null test, so a missing texture also removes an earlier
    // binding. The two vectors keep their values in that case.
    environment = BuiltinTexEnv();
    if (texture == nullptr)
        return;
    const float width = float(texture->GetGLWidth()), height = float(texture->GetGLHeight());
    environment.texture = texture->GetTextureID();
    environment.dimension = texture->GetDimension();
    environment.texelSize[0] = 1.0f / width;
    environment.texelSize[1] = 1.0f / height;
    // Reciprocal size first, then the size: a 4 x 4 texture gives (0.25, 0.25, 4, 4).
    values.SetVector(texelIndex, Vector4f(1.0f / width, 1.0f / height, width, height));
    values.SetVector(hdrIndex, GetTextureDecodeValues(texture->GetUsageMode(), GetActiveColorSpace() == 1, 1.0f));
}

void BindBuiltinTextures(GfxDevice& device)
{
    const BuiltinTextureState& s = State();
    const Texture* white = FindBuiltin<Texture>(s.white);
    const Texture* black = FindBuiltin<Texture>(s.black);
    const Texture* blackCube = FindBuiltin<Texture>(s.blackCube);
    struct Row
    {
        const char* property;
        const Texture* texture;
        const char* texel;
        const char* hdr;
    };
    // Several properties share one texture: both spellings of grey, and the lightmap slots, which
    // read black until something else is bound. A row whose texture was not made carries null and
    // so clears its entry. The halo, the attenuation table and the default textures have no row
    // here.
    const Row rows[] = {
        {"white", white, "white_TexelSize", "white_HDR"},
        {"black", black, "black_TexelSize", "black_HDR"},
        {"red", FindBuiltin<Texture>(s.red), "red_TexelSize", "red_HDR"},
        {"gray", FindBuiltin<Texture>(s.grey), "gray_TexelSize", "gray_HDR"},
        {"grey", FindBuiltin<Texture>(s.grey), "grey_TexelSize", "grey_HDR"},
        {"grayscaleRamp", FindBuiltin<Texture>(s.grayscaleRamp), "grayscaleRamp_TexelSize", "grayscaleRamp_HDR"},
        {"greyscaleRamp", FindBuiltin<Texture>(s.grayscaleRamp), "greyscaleRamp_TexelSize", "greyscaleRamp_HDR"},
        {"bump", FindBuiltin<Texture>(s.normalMap), "bump_TexelSize", "bump_HDR"},
        {"blackCube", blackCube, "blackCube_TexelSize", "blackCube_HDR"},
        {"lightmap", black, "lightmap_TexelSize", "lightmap_HDR"},
        {"kavri_Lightmap", black, "kavri_Lightmap_TexelSize", "kavri_Lightmap_HDR"},
        {"kavri_LightmapInd", black, "kavri_LightmapInd_TexelSize", "kavri_LightmapInd_HDR"},
        {"kavri_DynamicLightmap", black, "kavri_DynamicLightmap_TexelSize", "kavri_DynamicLightmap_HDR"},
        {"kavri_DynamicDirectionality", black, "kavri_DynamicLightmapDirectionality_TexelSize",
         "kavri_DynamicLightmapDirectionality_HDR"},
        {"kavri_DynamicNormal", black, "kavri_DynamicLightmapDirectionality_TexelSize",
         "kavri_DynamicLightmapDirectionality_HDR"},
        {"_DitherMaskLOD", FindBuiltin<Texture>(s.ditherMask3D), "_DitherMaskLOD_TexelSize", "_DitherMaskLOD_HDR"},
        {"_DitherMaskLOD2D", FindBuiltin<Texture>(s.ditherMask2D), "_DitherMaskLOD2D_TexelSize",
         "_DitherMaskLOD2D_HDR"},
        {"kavri_RandomRotation16", FindBuiltin<Texture>(s.randomRotation), "kavri_RandomRotation16_TexelSize",
         "kavri_RandomRotation16_HDR"},
        {"kavri_NHxRoughness", FindBuiltin<Texture>(s.nhxRoughness), "kavri_NHxRoughness_TexelSize",
         "kavri_NHxRoughness_HDR"},
        {"kavri_SpecCube0", blackCube, "kavri_SpecCube_TexelSize", "kavri_SpecCube0_HDR"},
    };
    for (const Row& row : rows)
        BindBuiltin(device, row.property, row.texture, row.texel, row.hdr);
}
} // namespace

// The mask keeps 23 bits, which a float holds exactly. The factor is 1 / 8388607 as a float, so
// the largest masked value gives 1, and 1 is included in the range. Each call takes one step of
// the generator, so the order of calls decides the sequence.
float Random01(Rand& random) { return float(random.Get() & 8388607u) * 1.1920930376163597e-07f; }

float LightAttenuateNormalized(float distanceSqr)
{
    if (distanceSqr >= 1.0f)
        return 0.0f;
    const float attenuation = 1.0f / (1.0f + 25.0f * distanceSqr);
    const float kFadeStart = 0.64f;
    if (distanceSqr <= kFadeStart)
        return attenuation;
    // The fade factor is 1 at 0.64 and 0 at 1, so the curve joins both neighbouring cases without
    // a jump. At 0.82 the attenuation 1 / 21.5 is halved, giving about 0.023.
    return attenuation * (1.0f - (distanceSqr - kFadeStart) / (1.0f - kFadeStart));
}

// Reset comes before AwakeFromLoad, so the object wakes from its reset state; the 3D and cube
// versions below keep the same order. The makers set name, size and pixels only afterwards.
Texture2D* NewTexture2DObject(AwakeFromLoadMode mode, MemLabelId label)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, label));
    texture->Reset();
    texture->AwakeFromLoad(mode);
    return texture;
}

Texture3D* NewTexture3DObject(AwakeFromLoadMode mode, MemLabelId label)
{
    Texture3D* texture = static_cast<Texture3D*>(Object::Produce(ClassID(Texture3D), 0, label));
    texture->Reset();
    texture->AwakeFromLoad(mode);
    return texture;
}

Cubemap* NewCubemapObject(AwakeFromLoadMode mode, MemLabelId label)
{
    Cubemap* texture = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap), 0, label));
    texture->Reset();
    texture->AwakeFromLoad(mode);
    return texture;
}

void CreateBuiltinTextures()
{
    BuiltinTextureState& s = State();
    if (s.created)
        return;
    // Set before any texture is made, so a call that arrives while this one is still running
    // returns at once.
    s.created = true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The lookup tables use 16 bits a pixel where the device supports it and fall back to 8.
    // Format and byte count must change together, because the fill computes its offsets from the
    // byte count.
    const bool r16 = caps.supportsTextureFormat[kTexFormatR16];
    const int lookupFormat = r16 ? kTexFormatR16 : kTexFormatAlpha8;
    const int lookupBytes = r16 ? 2 : 1;
    // Returns a fill function for one colour. The inner lambda copies the colour, since it runs
    // after the outer call has returned.
    const auto solid = [](ColorRGBA32 colour) { return [colour](Texture2D& t) { FillSolid(t, colour); }; };

    // A flat normal: 127 maps to about -0.004 under 2 x v / 255 - 1, and 255 maps to 1.
    s.normalMap =
        MakeTexture2D("KavriNormalMap", 4, 4, kTexFormatRGBA32, false, 0, solid(ColorRGBA32(127, 127, 255, 127)))
            ->GetInstanceID();
    s.white = MakeTexture2D("KavriWhite", 4, 4, kTexFormatRGBA32, false, 1, solid(ColorRGBA32(255, 255, 255, 255)))
                  ->GetInstanceID();
    s.black =
        MakeTexture2D("KavriBlack", 4, 4, kTexFormatRGBA32, false, 1, solid(ColorRGBA32(0, 0, 0, 0)))->GetInstanceID();
    s.randomRotation = MakeTexture2D("KavriRandomRotation", 16, 16, kTexFormatRGBA32, false, 0, [](Texture2D& t) {
                           Rand random(0);
                           // The fixed seed gives the same texture on every run, and the generator
                           // is captured by reference so that each pixel draws a new angle. The
                           // channels hold the rotation matrix (cos, -sin, sin, cos), moved from
                           // [-1, 1] to [0, 1]; an angle of 0 gives 1, 0.5, 0.5, 1 before
                           // conversion to bytes.
                           FillTexture2D(t, 4, [&random](uint8_t* p, int, int, int, int) {
                               const float angle = Random01(random) * 6.2831854820251465f;
                               const float c = std::cos(angle), sn = std::sin(angle);
                               p[0] = NormalizedFloatToByte(c * 0.5f + 0.5f);
                               p[1] = NormalizedFloatToByte(0.5f - sn * 0.5f);
                               p[2] = NormalizedFloatToByte(sn * 0.5f + 0.5f);
                               p[3] = p[0];
                           });
                       })->GetInstanceID();
    // The one built-in made with a mip chain. Its alpha is 0, like that of black.
    s.red =
        MakeTexture2D("KavriRed", 4, 4, kTexFormatRGBA32, true, 1, solid(ColorRGBA32(255, 0, 0, 0)))->GetInstanceID();
    s.grey = MakeTexture2D("KavriGrey", 4, 4, kTexFormatRGBA32, false, 1, solid(ColorRGBA32(127, 127, 127, 127)))
                 ->GetInstanceID();
    // The width of 256 makes x equal to the byte stored, from 0 to 255; a wider ramp would wrap
    // around. Clamping keeps filtering at one end from blending in the other.
    s.grayscaleRamp =
        MakeTexture2D(
            "KavriGrayscaleRamp", 256, 2, kTexFormatRGBA32, false, 0,
            [](Texture2D& t) {
                FillTexture2D(t, 4, [](uint8_t* p, int x, int, int, int) { p[0] = p[1] = p[2] = p[3] = uint8_t(x); });
            },
            true)
            ->GetInstanceID();
    s.halo = MakeTexture2D(
                 "KavriHalo", 64, 64, kTexFormatAlpha8, false, 0,
                 [](Texture2D& t) {
                     // d is the squared distance from pixel (32, 32), capped at 1 so the corners
                     // do not go negative. The centre stores 255, column 0 stores 0, and the pixel
                     // at (63, 32) still stores 16, because the centre lies half a pixel off the
                     // middle.
                     FillTexture2D(t, 1, [](uint8_t* p, int x, int y, int w, int h) {
                         const float dx = float(x - w / 2) / float(w / 2);
                         const float dy = float(y - h / 2) / float(h / 2);
                         const float d = std::min(1.0f, dx * dx + dy * dy);
                         *p = uint8_t(std::floor((1.0f - d) * 255.0f + 0.5f));
                     });
                 },
                 true)
                 ->GetInstanceID();
    s.attenuation = MakeTexture2D(
                        "KavriAttenuation", 1024, 1, lookupFormat, false, 0,
                        [r16, lookupBytes](Texture2D& t) {
                            // Column x stands for the squared distance x / 1024, so a lookup needs
                            // no square root. The last column is 1023 / 1024, just short of the
                            // cut-off, and stores 7 in 16 bits.
                            FillTexture2D(t, lookupBytes, [r16](uint8_t* p, int x, int, int w, int) {
                                StoreLookup(p, r16, LightAttenuateNormalized(float(x) / float(w)));
                            });
                        },
                        true)
                        ->GetInstanceID();
    Cubemap* blackCube = MakeSolidCube("KavriBlackCube", ColorRGBA32(0, 0, 0, 0));
    s.blackCube = blackCube->GetInstanceID();
    Texture2D* default2D =
        MakeTexture2D("KavriDefault2D", 16, 16, kTexFormatRGBA32, false, 1, solid(ColorRGBA32(128, 128, 128, 128)));
    s.default2D = default2D->GetInstanceID();
    // The 2D texture also serves the "any" dimension in slot 3.
    s.defaultIDs[0] = default2D->GetTextureID();
    s.defaultIDs[3] = default2D->GetTextureID();
    if (caps.has3DTexture)
    {
        // Matches the byte 128 used by the 2D and cube defaults.
        const float half = 128.0f / 255.0f;
        Texture3D* default3D = MakeTexture3D("KavriDefault3D", 1, 1, 1, kTexFormatRGBA32, 1,
                                             std::vector<ColorRGBAf>(1, ColorRGBAf(half, half, half, half)), false);
        s.default3D = default3D->GetInstanceID();
        s.defaultIDs[1] = default3D->GetTextureID();
    }
    Cubemap* defaultCube = MakeSolidCube("KavriDefaultCube", ColorRGBA32(128, 128, 128, 128));
    s.defaultCube = defaultCube->GetInstanceID();
    s.defaultIDs[2] = defaultCube->GetTextureID();
    // Material texture properties left without a texture (and without a built-in default name
    // that fits) bind these from now on instead of no texture.
    GetTextureEnvironmentHooks().getDefaultTextureID = &GetDefaultTextureID;

    // The 3D mask is made (and uploaded) before the 2D one, which holds the same bytes.
    const std::vector<uint8_t> dither = MakeDitherMask();
    if (caps.has3DTexture)
    {
        // SetPixels takes float colours, so each mask byte becomes an alpha of 0 or 1, the channel
        // an Alpha8 texture keeps.
        std::vector<ColorRGBAf> alpha(dither.size());
        for (size_t i = 0; i < dither.size(); ++i)
            alpha[i] = ColorRGBAf(1.0f, 1.0f, 1.0f, float(dither[i]) / 255.0f);
        s.ditherMask3D =
            MakeTexture3D("KavriDitherMask3D", 4, 4, 16, kTexFormatAlpha8, -1, alpha, true)->GetInstanceID();
    }
    // The 16 blocks are stacked vertically, so level L occupies rows 4L to 4L + 3; level 3 is rows
    // 12 to 15. Point filtering keeps neighbouring levels and cells from blending.
    s.ditherMask2D = MakeTexture2D(
                         "KavriDitherMask2D", 4, 64, kTexFormatAlpha8, false, -1,
                         [&dither](Texture2D& t) {
                             FillTexture2D(t, 1, [&dither](uint8_t* p, int x, int y, int, int) {
                                 *p = dither[size_t(y) * 4 + size_t(x)];
                             });
                         },
                         false, TextureSettings::kFilterPoint)
                         ->GetInstanceID();
    s.nhxRoughness = MakeTexture2D(
                         "KavriNHxRoughness", 256, 64, lookupFormat, false, 0,
                         [r16, lookupBytes](Texture2D& t) {
                             FillTexture2D(t, lookupBytes, [r16](uint8_t* p, int x, int y, int w, int h) {
                                 StoreLookup(p, r16, NHxRoughnessValue(x, y, w, h));
                             });
                         },
                         true)
                         ->GetInstanceID();
    if (IsGfxDevice())
        BindBuiltinTextures(GetGfxDevice());
}

void DestroyBuiltinTextures()
{
    BuiltinTextureState& s = State();
    // A texture added to the state must be listed here too, or it outlives the reset below with
    // its ID forgotten. IDs of 0 and objects already gone are skipped.
    const int ids[] = {s.normalMap,     s.white,        s.black,        s.randomRotation, s.red,       s.grey,
                       s.grayscaleRamp, s.halo,         s.attenuation,  s.blackCube,      s.default2D, s.default3D,
                       s.defaultCube,   s.ditherMask2D, s.ditherMask3D, s.nhxRoughness};
    for (int id : ids)
        if (Object* object = id != 0 ? Object::IDToPointer(id) : nullptr)
            DestroySingleObject(object);
    // Also clears the created flag and the cached default IDs, so the hook installed at creation
    // returns 0 from here on.
    s = BuiltinTextureState();
}

Texture2D* GetWhiteTexture() { return FindBuiltin<Texture2D>(State().white); }
Texture2D* GetBlackTexture() { return FindBuiltin<Texture2D>(State().black); }
Texture2D* GetAttenuationTexture() { return FindBuiltin<Texture2D>(State().attenuation); }
Texture2D* GetHaloTexture() { return FindBuiltin<Texture2D>(State().halo); }
Cubemap* GetBlackCubeTexture() { return FindBuiltin<Cubemap>(State().blackCube); }

TextureID GetBlackTextureID()
{
    const Texture2D* texture = GetBlackTexture();
    return texture != nullptr ? texture->GetTextureID() : 0;
}

TextureID GetBlackCubeTextureID()
{
    const Cubemap* texture = GetBlackCubeTexture();
    return texture != nullptr ? texture->GetTextureID() : 0;
}

// Reads the cached IDs without touching the texture objects. Slot 1 stays empty when the device
// has no 3D textures.
TextureID GetDefaultTextureID(int dimension)
{
    switch (dimension)
    {
        case kTexDim2D: return State().defaultIDs[0];
        case kTexDim3D: return State().defaultIDs[1];
        case kTexDimCube: return State().defaultIDs[2];
        case kTexDimAny: return State().defaultIDs[3];
        default: return 0;
    }
}
