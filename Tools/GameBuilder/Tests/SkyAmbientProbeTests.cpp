// The ambient probe the builder bakes from a scene's six-sided sky: a sky of one colour gives
// that colour in every direction (the probe of a flat ambient), a warm up face lights normals
// pointing up more than those pointing down, and scenes that do not take their ambient from
// such a sky keep zeros; a face whose texture has no 8-bit colours to average is a fault naming
// the scene, the field and the texture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Tools/GameBuilder/SkyAmbientProbe.h"

namespace
{
// A game of one scene in the skybox ambient mode whose sky, "Materials/Sky", has the given
// tint, its up face the texture "Sky/Up" of one colour (RGBA32, 2 x 2) when up is given.
GameDescription SkyGame(std::array<float, 4> tint, const uint8_t* up = nullptr, int upFormat = 4)
{
    GameDescription game;
    MaterialAssetDescription sky;
    sky.path = "Materials/Sky";
    sky.shader = "Kavri/Skybox 6 Sided";
    sky.colors.push_back({"_Tint", tint});
    if (up != nullptr)
    {
        TextureAssetDescription texture;
        texture.path = "Sky/Up";
        texture.format = upFormat;
        texture.width = texture.height = 2;
        for (int pixel = 0; pixel < 4; ++pixel)
            texture.pixels.insert(texture.pixels.end(), {up[0], up[1], up[2], 255});
        game.textures.push_back(texture);
        MaterialTextureDescription slot;
        slot.texture = "Sky/Up";
        sky.textures.push_back({"_UpTex", slot});
    }
    game.materials.push_back(sky);
    SceneDescription scene;
    scene.name = "Main";
    scene.hasRenderSettings = true;
    scene.renderSettings.ambientMode = 0;
    scene.renderSettings.skybox = "Materials/Sky";
    game.scenes.push_back(scene);
    return game;
}

// The probe's diffuse light at a normal, as the built-in shaders evaluate the stored coefficients.
float Evaluate(const float* probe, int channel, const Vector3f& n)
{
    const float* s = probe + channel * SphericalHarmonicsL2::kCoefficientCount;
    return s[3] * n.x + s[1] * n.y + s[2] * n.z + s[0] - s[6] + s[4] * n.x * n.y + s[5] * n.y * n.z +
           3.0f * s[6] * n.z * n.z + s[7] * n.z * n.x + s[8] * (n.x * n.x - n.y * n.y);
}
} // namespace

TEST(SkyAmbientProbe, ASkyOfOneColourGivesThatColourAsAFlatAmbient)
{
    GameDescription game = SkyGame({0.2f, 0.3f, 0.4f, 1});
    std::string error;
    ASSERT_TRUE(BakeSkyAmbientProbes("game.json", game, error)) << error;
    // The faces are white (no textures) times the tint, doubled.
    SphericalHarmonicsL2 flat, flatLinear;
    flat.SetZero();
    flatLinear.SetZero();
    flat.AddAmbient(ColorRGBAf(0.4f, 0.6f, 0.8f, 1));
    flatLinear.AddAmbient(ColorRGBAf(GammaToLinearSpace(0.4f), GammaToLinearSpace(0.6f), GammaToLinearSpace(0.8f), 1));
    const RenderSettingsDescription& settings = game.scenes[0].renderSettings;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        EXPECT_NEAR(flat.sh[i], settings.ambientProbeInGamma[i], 1e-4) << "coefficient " << i;
        EXPECT_NEAR(flatLinear.sh[i], settings.ambientProbe[i], 1e-4) << "coefficient " << i;
    }
}

TEST(SkyAmbientProbe, AWarmUpFaceLightsTheTopMoreThanTheSidesAndTheBottom)
{
    const uint8_t white[3] = {255, 255, 255};
    // Black faces but the white up face (tint 0.5: the texture as it is).
    GameDescription game = SkyGame({0.5f, 0.5f, 0.5f, 0.5f}, white);
    for (const char* face : {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_DownTex"})
    {
        TextureAssetDescription black;
        black.path = std::string("Sky/") + face;
        black.width = black.height = 1;
        black.pixels = {0, 0, 0, 255};
        game.textures.push_back(black);
        MaterialTextureDescription slot;
        slot.texture = black.path;
        game.materials[0].textures.push_back({face, slot});
    }
    std::string error;
    ASSERT_TRUE(BakeSkyAmbientProbes("game.json", game, error)) << error;
    const float* probe = game.scenes[0].renderSettings.ambientProbeInGamma;
    // The up face's share at the top, a side and the bottom: 0.5586, 0.1092 and 0.0045 (worked
    // in the SkyboxAmbient frame's comment).
    EXPECT_NEAR(0.5586f, Evaluate(probe, 0, Vector3f(0, 1, 0)), 2e-3);
    EXPECT_NEAR(0.1092f, Evaluate(probe, 1, Vector3f(0, 0, -1)), 2e-3);
    EXPECT_NEAR(0.1092f, Evaluate(probe, 2, Vector3f(1, 0, 0)), 2e-3);
    EXPECT_NEAR(0.0045f, Evaluate(probe, 0, Vector3f(0, -1, 0)), 2e-3);
}

TEST(SkyAmbientProbe, ScenesNotLitByASixSidedSkyKeepZeros)
{
    struct Case
    {
        const char* what;
        int ambientMode;
        const char* skybox;
        const char* shader;
    };
    const Case cases[] = {{"trilight ambient", 1, "Materials/Sky", "Kavri/Skybox 6 Sided"},
                          {"no sky", 0, "", "Kavri/Skybox 6 Sided"},
                          {"a sky of another shader", 0, "Materials/Sky", "Kavri/Unlit Color"}};
    for (const Case& c : cases)
    {
        GameDescription game = SkyGame({0.5f, 0.5f, 0.5f, 0.5f});
        game.scenes[0].renderSettings.ambientMode = c.ambientMode;
        game.scenes[0].renderSettings.skybox = c.skybox;
        game.materials[0].shader = c.shader;
        std::string error;
        ASSERT_TRUE(BakeSkyAmbientProbes("game.json", game, error)) << c.what << ": " << error;
        for (float coefficient : game.scenes[0].renderSettings.ambientProbe)
            EXPECT_EQ(0.0f, coefficient) << c.what;
    }
}

TEST(SkyAmbientProbe, AFaceWithoutEightBitColoursIsAFaultNamingTheSceneFieldAndTexture)
{
    const uint8_t grey[3] = {128, 128, 128};
    GameDescription game = SkyGame({0.5f, 0.5f, 0.5f, 0.5f}, grey, 10); // DXT1
    std::string error;
    EXPECT_FALSE(BakeSkyAmbientProbes("game.json", game, error));
    EXPECT_EQ("game.json: scene 'Main', renderSettings: field 'skybox' names 'Materials/Sky', whose _UpTex "
              "'Sky/Up' is of a format without 8-bit colours; the sky's ambient light is baked from its faces' mean "
              "colours, so its textures must be RGBA32, ARGB32 or RGB24",
              error);
}
