/*
 * Builds the environment cube for realtime GI as one flat array of linear colours, the six faces
 * one after another. FillGIEnvironment takes one of two routes: a single ambient colour spread
 * over the whole array, or a sky drawn into six images that CopySkyFaceToGIEnvironment converts
 * one by one. The flat route scales the colour by the intensity before making it linear, while the
 * sky route makes the intensity linear on its own and multiplies afterwards. A failure at any step
 * leaves the array empty.
 */
#include "Runtime/GI/GIEnvironment.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Sky/SkyAmbientProbe.h"
#include "Runtime/Textures/Image.h"

namespace
{
// The render settings' ambient mode of a sky that lights the scene.
constexpr int kAmbientSkybox = 0;
} // namespace

bool CopySkyFaceToGIEnvironment(const ImageReference& face, int resolution, bool linearColorSpace,
                                float ambientIntensity, GIKit::Rgb* texels)
{
    const int format = face.GetFormat();
    // The size has to match exactly, because the loops below index both the source rows and the
    // output by resolution.
    if ((format != kTexFormatRGBAFloat && format != kTexFormatARGB32) || !face.HasPixels() ||
        face.GetWidth() != resolution || face.GetHeight() != resolution)
        return false;
    const bool floats = format == kTexFormatRGBAFloat;
    const float scale = floats ? 1.0f : 1.0f / 255.0f;
    const float multiplier = GammaToLinearSpace(ambientIntensity);
    const bool asRead = floats && linearColorSpace;
    for (int row = 0; row < resolution; ++row)
    {
        const uint8_t* line = face.GetRowPtr(row);
        for (int column = 0; column < resolution; ++column)
        {
            float rgb[3];
            if (floats)
            {
                const float* texel = reinterpret_cast<const float*>(line) + size_t(column) * 4;
                rgb[0] = texel[0], rgb[1] = texel[1], rgb[2] = texel[2];
            }
            else
            {
                const uint8_t* texel = line + size_t(column) * 4; // A, R, G, B
                rgb[0] = texel[1], rgb[1] = texel[2], rgb[2] = texel[3];
            }
            // Bytes are scaled to 0..1 before the conversion; the multiplier is already linear, so
            // it is applied after it.
            for (float& c : rgb)
                c = (asRead ? c * scale : GammaToLinearSpace(c * scale)) * multiplier;
            texels[size_t(row) * size_t(resolution) + size_t(column)] = {rgb[0], rgb[1], rgb[2]};
        }
    }
    return true;
}

bool FillGIEnvironment(int resolution, std::vector<GIKit::Rgb>& texels)
{
    texels.clear();
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr || resolution < 2)
        return false;
    const size_t faceTexels = size_t(resolution) * size_t(resolution);
    Kavri::Material* sky = settings->GetSkyboxMaterial();
    if (settings->GetAmbientMode() != kAmbientSkybox || sky == nullptr)
    {
        const ColorRGBAf linear =
            GammaToLinearSpaceColor(settings->GetAmbientSkyColor() * settings->GetAmbientIntensity());
        texels.assign(faceTexels * 6, {linear.r, linear.g, linear.b});
        return true;
    }
    SkyCubeFaceImages faces;
    if (!RenderSkyboxCubeFaces(sky, resolution, settings->GetSunLight().direction, faces))
        return false;
    texels.resize(faceTexels * 6);
    const bool linearColorSpace = GetActiveColorSpace() == kLinearColorSpace;
    // Face f starts at faceTexels * f: at resolution 8 a face has 64 texels, so face 2 starts at
    // texel 128. One bad face discards those already copied.
    for (int face = 0; face < 6; ++face)
        if (!CopySkyFaceToGIEnvironment(faces.GetFace(face), resolution, linearColorSpace,
                                        settings->GetAmbientIntensity(), texels.data() + faceTexels * size_t(face)))
        {
            texels.clear();
            return false;
        }
    return true;
}
