#include "Tools/GameBuilder/SkyAmbientProbe.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace
{
constexpr const char* kSixSidedSky = "Kavri/Skybox 6 Sided";
// The sky shader's faces in its pass order (+z, -z, +x, -x, +y, -y): the texture, the axis and
// the sign of the direction through the face's centre.
struct SkyFace
{
    const char* texture;
    int axis;
    float sign;
};
constexpr SkyFace kFaces[6] = {{"_FrontTex", 2, 1.0f},  {"_BackTex", 2, -1.0f}, {"_LeftTex", 0, 1.0f},
                               {"_RightTex", 0, -1.0f}, {"_UpTex", 1, 1.0f},    {"_DownTex", 1, -1.0f}};
// Directions a face is sampled along, per side: the face's colour is constant, so the grid only
// has to weigh the face's solid angle finely enough for the nine coefficients.
constexpr int kSamplesPerSide = 64;

// The mean colour of a texture's first image, or false for a format without 8-bit colours.
bool MeanColour(const TextureAssetDescription& texture, std::array<float, 3>& mean)
{
    int size = 0, red = 0;
    if (texture.format == 4) // RGBA32
        size = 4;
    else if (texture.format == 5) // ARGB32
        size = 4, red = 1;
    else if (texture.format == 3) // RGB24
        size = 3;
    else
        return false;
    const size_t pixels = size_t(texture.width) * size_t(texture.height);
    double sums[3] = {0, 0, 0};
    for (size_t pixel = 0; pixel < pixels && (pixel + 1) * size_t(size) <= texture.pixels.size(); ++pixel)
        for (int channel = 0; channel < 3; ++channel)
            sums[channel] += texture.pixels[pixel * size_t(size) + size_t(red + channel)];
    for (int channel = 0; channel < 3; ++channel)
        mean[size_t(channel)] = pixels == 0 ? 1.0f : float(sums[channel] / (255.0 * double(pixels)));
    return true;
}

const TextureAssetDescription* FindTexture(const GameDescription& game, const std::string& path)
{
    for (const TextureAssetDescription& texture : game.textures)
        if (texture.path == path)
            return &texture;
    return nullptr;
}

// Adds a face of one colour: each sample direction is a directional light of the colour times
// its solid angle over pi (its share of the diffuse light), undoing the 16/17 the directional
// lights are scaled by, so the sum is the sky's own projection.
void AddFace(const SkyFace& face, const std::array<float, 3>& colour, SphericalHarmonicsL2& probe)
{
    const float step = 2.0f / float(kSamplesPerSide);
    const float scale = 17.0f / (16.0f * 3.14159265f);
    for (int row = 0; row < kSamplesPerSide; ++row)
        for (int column = 0; column < kSamplesPerSide; ++column)
        {
            const float u = -1.0f + step * (float(column) + 0.5f), v = -1.0f + step * (float(row) + 0.5f);
            float direction[3] = {0.0f, 0.0f, 0.0f};
            direction[face.axis] = face.sign;
            direction[(face.axis + 1) % 3] = u;
            direction[(face.axis + 2) % 3] = v;
            const float lengthSquared = 1.0f + u * u + v * v;
            const float length = std::sqrt(lengthSquared);
            const float solidAngle = step * step / (lengthSquared * length);
            const float weight = solidAngle * scale;
            probe.AddDirectionalLight(Vector3f(direction[0] / length, direction[1] / length, direction[2] / length),
                                      ColorRGBAf(colour[0] * weight, colour[1] * weight, colour[2] * weight, 0.0f));
        }
}
} // namespace

bool BakeSkyAmbientProbes(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    for (SceneDescription& scene : game.scenes)
    {
        RenderSettingsDescription& settings = scene.renderSettings;
        if (!scene.hasRenderSettings || settings.ambientMode != 0 || settings.skybox.empty())
            continue;
        const MaterialAssetDescription* sky = nullptr;
        for (const MaterialAssetDescription& material : game.materials)
            if (material.path == settings.skybox)
                sky = &material;
        if (sky == nullptr || sky->shader != kSixSidedSky)
            continue;
        std::array<float, 4> tint = {0.5f, 0.5f, 0.5f, 0.5f};
        for (const auto& [name, value] : sky->colors)
            if (name == "_Tint")
                tint = value;
        SphericalHarmonicsL2 gamma, linear;
        gamma.SetZero();
        linear.SetZero();
        for (const SkyFace& face : kFaces)
        {
            std::array<float, 3> colour = {1.0f, 1.0f, 1.0f};
            for (const auto& [name, slot] : sky->textures)
            {
                const TextureAssetDescription* texture =
                    name == face.texture && !slot.texture.empty() ? FindTexture(game, slot.texture) : nullptr;
                if (texture != nullptr && !MeanColour(*texture, colour))
                {
                    error = descriptionPath + ": scene '" + scene.name + "', renderSettings: field 'skybox' names '" +
                            settings.skybox + "', whose " + face.texture + " '" + slot.texture +
                            "' is of a format without 8-bit colours; the sky's ambient light is baked from its "
                            "faces' mean colours, so its textures must be RGBA32, ARGB32 or RGB24";
                    return false;
                }
            }
            std::array<float, 3> linearColour{};
            for (size_t channel = 0; channel < 3; ++channel)
            {
                colour[channel] *= 2.0f * tint[channel];
                linearColour[channel] = GammaToLinearSpace(colour[channel]);
            }
            AddFace(face, colour, gamma);
            AddFace(face, linearColour, linear);
        }
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        {
            settings.ambientProbe[i] = linear.sh[i];
            settings.ambientProbeInGamma[i] = gamma.sh[i];
        }
    }
    return true;
}
