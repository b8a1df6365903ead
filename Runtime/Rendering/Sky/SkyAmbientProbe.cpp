/*
 * Draws a sky into six cube faces, reads them back and sums their texels into spherical harmonics.
 * The face renderer picks a target format and may try a second one; the projection then runs twice
 * over each face, once for linear and once for gamma coefficients. Both halves share the face
 * table: the axes that build a face's view also turn its texels back into directions, so a change
 * to an entry affects drawing and projection alike.
 */
#include "Runtime/Rendering/Sky/SkyAmbientProbe.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The first entry has back (-1, 0, 0), so it looks along +X and names pass 2, the +x pass of a
// six-pass sky. The axes and the pass number of an entry must stay matched.
const SkyCubeFace kFaces[6] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0), 2},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0), 3},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), 4},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0), 5},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1), 0},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), 1},
};

// What a face's first texel holds before its read: no sky writes it (floats or bytes).
constexpr float kUnread = -12345.0f;
// Four floats are one float texel, or the first four texels of a byte image, so one pattern serves
// both formats.
constexpr float kUnreadTexel[4] = {kUnread, kUnread, kUnread, kUnread};

// Render-texture formats: four bytes, four half floats.
constexpr int kRenderTextureARGB32 = 0;
constexpr int kRenderTextureARGBHalf = 2;

// The red, green and blue of texel (x, y) before scaling.
void ReadTexel(const ImageReference& image, int x, int y, float rgb[3])
{
    const uint8_t* row = image.GetRowPtr(y);
    if (image.GetFormat() == kTexFormatRGBAFloat)
    {
        const float* texel = reinterpret_cast<const float*>(row) + size_t(x) * 4;
        rgb[0] = texel[0], rgb[1] = texel[1], rgb[2] = texel[2];
    }
    else
    {
        // ARGB32 keeps alpha in byte 0, so the colour starts at byte 1.
        const uint8_t* texel = row + size_t(x) * 4;
        rgb[0] = texel[1], rgb[1] = texel[2], rgb[2] = texel[3];
    }
}

// The camera-facing state the faces change: the target, viewport, matrices, sRGB writes and the
// back-face mode, put back when the scope ends.
class SkyFaceRenderState
{
public:
    // Reads the current state as it is built, so it has to exist before the first change to the
    // target, viewport or matrices.
    explicit SkyFaceRenderState(GfxDevice& device)
        : m_Device(device), m_Matrices(device), m_Target(RenderTexture::GetActive()),
          m_SRGBWrite(device.GetSRGBWrite()), m_BackfaceMode(device.GetUserBackfaceMode())
    {
        device.GetViewport(m_Viewport);
    }
    ~SkyFaceRenderState()
    {
        // The viewport goes back after the target, so anything the target switch does to it is
        // overwritten. m_Matrices is a member and is destroyed after this body has run.
        m_Device.SetUserBackfaceMode(m_BackfaceMode);
        RenderTexture::SetActive(m_Target);
        m_Device.SetSRGBWrite(m_SRGBWrite);
        m_Device.SetViewport(m_Viewport);
    }
    SkyFaceRenderState(const SkyFaceRenderState&) = delete;
    SkyFaceRenderState& operator=(const SkyFaceRenderState&) = delete;

private:
    GfxDevice& m_Device;
    DeviceMVPMatrices m_Matrices;
    RenderTexture* m_Target;
    bool m_SRGBWrite;
    bool m_BackfaceMode;
    RectInt m_Viewport;
};

// The caller owns the returned target and must destroy it. When creation fails the object is
// destroyed here and null comes back.
RenderTexture* MakeFaceTarget(int size, int format)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    texture->Reset();
    texture->SetHideFlags(kHideFlagsAll);
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(1);
    // In linear colour space a byte target then stores sRGB-encoded values, which is why the
    // projection treats bytes as gamma-encoded in either colour space.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    if (texture->Create())
        return texture;
    DestroySingleObject(texture);
    return nullptr;
}
} // namespace

const SkyCubeFace& GetSkyCubeFace(int face) { return kFaces[face]; }

void ProjectCubeFace(const ImageReference& image, const SkyCubeFace& face, bool linearCoefficients,
                     bool linearColorSpace, SphericalHarmonicsL2& probe)
{
    const int format = image.GetFormat();
    const int n = image.GetWidth();
    // A rejected image leaves the probe as it was. Fewer than two texels a side must not get
    // through, since step divides by n - 1.
    if ((format != kTexFormatRGBAFloat && format != kTexFormatARGB32) || !image.HasPixels() || n < 2 ||
        image.GetHeight() != n)
        return;
    const bool isFloat = format == kTexFormatRGBAFloat;
    // For linear coefficients a byte of 128 becomes (128 / 255)^2.2, about 0.22; for gamma ones it
    // stays about 0.5.
    float exponent = linearCoefficients ? 2.2f : 1.0f;
    if (isFloat && linearColorSpace)
        exponent = linearCoefficients ? 1.0f : 0.45454547f;
    const float scale = isFloat ? 1.0f : 1.0f / 255.0f;
    const Vector3f forward = -face.back;
    // Samples sit at texel centres on a face spanning -1 to 1: for n = 4 the step is 2 * 0.75 / 3
    // = 0.5 and u runs -0.75, -0.25, 0.25, 0.75.
    const float step = 2.0f * (1.0f - 1.0f / float(n)) / float(n - 1);
    SphericalHarmonicsL2 sums;
    sums.SetZero();
    double weightSum = 0.0;
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
        {
            const float u = (1.0f / float(n) - 1.0f) + float(column) * step;
            const float v = (1.0f / float(n) - 1.0f) + float(row) * step;
            const Vector3f direction = Normalize(forward + face.right * u + face.down * v);
            const float q = u * u + v * v + 1.0f;
            // Texels near a corner cover less of the sphere: the weight is 4 at the centre, where
            // q = 1, and nears 4 / (3 * sqrt 3), about 0.77, at the corner, where q = 3.
            const float weight = 4.0f / (q * std::sqrt(q));
            float basis[9];
            EvaluateSHBasis(direction, basis);
            float rgb[3];
            ReadTexel(image, column, row, rgb);
            for (int channel = 0; channel < 3; ++channel)
            {
                const float value = std::pow(scale * rgb[channel], exponent) * weight;
                for (int j = 0; j < 9; ++j)
                    sums.GetCoefficient(channel, j) += value * basis[j];
            }
            weightSum += weight;
        }
    // The constants depend only on the coefficient, so they are applied once to the sums and not
    // for each texel.
    for (int channel = 0; channel < 3; ++channel)
        for (int j = 0; j < 9; ++j)
            sums.GetCoefficient(channel, j) *= kSHNormalization[j];
    // Dividing by the weights really summed gives each face exactly a sixth of the full sphere's 4
    // pi, whatever n is, so a small face size does not brighten or darken the probe.
    probe.AddWeighted(sums, float(12.566371 / weightSum / 6.0));
}

ImageReference SkyCubeFaceImages::GetFace(int face) const
{
    // The returned image points into this object's vector, so it must not be used after that
    // vector is reassigned or destroyed. The const_cast lets the same view serve as a read-back
    // destination.
    float* pixels = const_cast<float*>(this->pixels[face].data());
    return ImageReference(faceSize, faceSize, faceSize * (floats ? 16 : 4),
                          floats ? kTexFormatRGBAFloat : kTexFormatARGB32, pixels);
}

namespace
{
// The six faces drawn into a target of the render-texture format and read back; false when the
// target cannot be made or a face cannot be read back.
bool RenderSkyThroughTarget(GfxDevice& device, Kavri::Material& sky, int faceSize, int targetFormat,
                            const Vector3f& sunDirection, SkyCubeFaceImages& faces)
{
    RenderTexture* target = MakeFaceTarget(faceSize, targetFormat);
    if (target == nullptr)
        return false;
    // The size and the float flag are set before the loop because GetFace derives the format and
    // row length from them: 8 texels make 128-byte rows as floats and 32-byte rows as bytes.
    faces.faceSize = faceSize;
    faces.floats = targetFormat == kRenderTextureARGBHalf;
    bool read = true;
    {
        // The inner scope makes the previous target active again before this one is destroyed
        // below.
        SkyFaceRenderState saved(device);
        RenderTexture::SetActive(target);
        device.SetViewport(RectInt(0, 0, faceSize, faceSize));
        // The faces' views mirror the handedness of the sky's faces.
        device.SetUserBackfaceMode(true);
        Matrix4x4f projection;
        // Ninety degrees at aspect 1 makes the picture span exactly -1 to 1 in u and v, the range
        // ProjectCubeFace assumes.
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
        device.SetProjectionMatrix(projection);
        static const BuiltinName kLightColor0("_LightColor0"), kLightPos0("_WorldSpaceLightPos0");
        SetBuiltinVector(device, kLightPos0, Vector4f(sunDirection.x, sunDirection.y, sunDirection.z, 0));
        SetBuiltinVector(device, kLightColor0, Vector4f(0, 0, 0, 0));
        for (int i = 0; i < 6 && read; ++i)
        {
            const SkyCubeFace& face = kFaces[i];
            Matrix4x4f view;
            // The view has no translation and the world matrix is the identity, so the sky mesh is
            // seen from its own centre.
            view.SetBasisTransposed(face.right, face.down, face.back);
            device.SetViewMatrix(view);
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            DrawSkyboxMesh(sky, face.skyPass);
            std::vector<float>& pixels = faces.pixels[i];
            // The buffer holds four floats a texel even for bytes, which then fill only its first
            // quarter.
            pixels.assign(size_t(faceSize) * size_t(faceSize) * 4, 0.0f);
            ImageReference image = faces.GetFace(i);
            // A read that leaves the first texel as it was failed, whatever the device said (an
            // ES 2.0 context refuses float reads without a word).
            std::fill(pixels.begin(), pixels.begin() + 4, kUnread);
            // The first failed face ends the loop, and the faces after it are not drawn.
            read = device.ReadbackImage(image, 0, 0, faceSize, faceSize, 0, 0) &&
                   !std::equal(pixels.begin(), pixels.begin() + 4, kUnreadTexel);
        }
    }
    DestroySingleObject(target);
    return read;
}
} // namespace

bool RenderSkyboxCubeFaces(Kavri::Material* sky, int faceSize, const Vector3f& sunDirection, SkyCubeFaceImages& faces)
{
    if (sky == nullptr || !IsGfxDevice() || !RenderTexture::IsEnabled() || faceSize < 2)
        return false;
    GfxDevice& device = GetGfxDevice();
    AutoGfxDeviceBeginEndFrame frame(device);
    if (!frame.GetSuccess())
        return false;
    // Half floats keep a bright sky's light. OpenGL ES reads bytes: an ES 2.0 context cannot read
    // floats back, and on ES 3.0 a float read now and then leaves the read-backs after it empty.
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool es = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30;
    // When the half-float attempt fails, the byte attempt draws all six faces again and resets the
    // size, format flag and pixels, so nothing of the first attempt survives in a successful
    // result.
    if (!es && GetGraphicsCaps().supportsRenderTextureFormat[kRenderTextureARGBHalf] &&
        RenderSkyThroughTarget(device, *sky, faceSize, kRenderTextureARGBHalf, sunDirection, faces))
        return true;
    return RenderSkyThroughTarget(device, *sky, faceSize, kRenderTextureARGB32, sunDirection, faces);
}

bool RenderSkyboxToSphericalHarmonics(Kavri::Material* sky, int faceSize, const Vector3f& sunDirection,
                                      SphericalHarmonicsL2& linear, SphericalHarmonicsL2& gamma)
{
    // ProjectCubeFace adds to its probe, so both must start from zero; doing it before the draw
    // also covers the failure return.
    linear.SetZero();
    gamma.SetZero();
    SkyCubeFaceImages faces;
    if (!RenderSkyboxCubeFaces(sky, faceSize, sunDirection, faces))
        return false;
    const bool linearColorSpace = GetActiveColorSpace() == kLinearColorSpace;
    for (int i = 0; i < 6; ++i)
    {
        const ImageReference image = faces.GetFace(i);
        ProjectCubeFace(image, kFaces[i], true, linearColorSpace, linear);
        ProjectCubeFace(image, kFaces[i], false, linearColorSpace, gamma);
    }
    return true;
}
