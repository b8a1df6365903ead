#pragma once
// Helpers of the halo and flare drawing tests: the hidden shaders halos and flares draw with, and
// a fixture with a recording device and the render manager's current camera.
#include <utility>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace RenderingTests
{
// The hidden shaders halos and flares look up by name, made once when a test asks for them and
// kept for the process (the materials made from them are kept too).
inline bool& GlowShadersMade()
{
    static bool s_Made = false;
    return s_Made;
}

inline void EnsureGlowShaders()
{
    if (GlowShadersMade())
        return;
    GlowShadersMade() = true;
    const char* const texts[] = {
        "Shader \"Hidden/Internal-Halo\" { SubShader { Pass { ZWrite Off Blend One One BindChannels { Bind "
        "\"vertex\", vertex Bind \"color\", color Bind \"texcoord\", texcoord0 } SetTexture [_HaloFalloff] { "
        "combine primary * texture alpha } } } }",
        "Shader \"Hidden/Internal-Flare\" { SubShader { Pass { ZTest Always ZWrite Off Blend One One BindChannels { "
        "Bind \"vertex\", vertex Bind \"color\", color Bind \"texcoord\", texcoord0 } SetTexture [_FlareTexture] "
        "{ combine texture * primary } } } }",
    };
    for (const char* text : texts)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->Reset();
        EXPECT_TRUE(shader->SetSourceText(text));
    }
}

// A recording device with the shader layer on it and a camera at the origin looking along +z,
// the render manager's current camera.
class GlowDrawTest : public RenderingTests::RecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        RecordingDeviceFixture::SetUp();
        GetGraphicsCaps().ResetToDefaults();
        camera = &MakeCamera();
        GetRenderManager().SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        RecordingDeviceFixture::TearDown();
    }

    // A flare of one 8x8 texture (both destroyed by the test).
    static std::pair<Texture2D*, Flare*> MakeTexturedFlare()
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        texture->Reset();
        texture->InitTexture(8, 8, kTexFormatRGBA32, 0);
        Flare* flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
        flare->Reset();
        flare->SetTexture(texture);
        return {texture, flare};
    }

    Camera* camera = nullptr;
};
} // namespace RenderingTests
