// Grab passes through the camera layer's hooks on a recording device: which grabs copy the
// screen (a "GrabIntoRenderTexture" line), which texture each name then holds, and what goes back
// to the temporary pool.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
using RenderingTests::RecordingDeviceFixture;

// Passes 0 and 1 grab under "_Behind", 2 and 3 under the default name; 4 draws.
const char* const kGrabShader = R"(Shader "Test/Grabs" {
    SubShader {
        GrabPass { "_Behind" }
        GrabPass { Name "again" "_Behind" }
        GrabPass { }
        GrabPass { }
        Pass { Color (1, 1, 1, 1) }
    }
})";

class GrabPasses : public RecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        caps.maxRenderTextureSize = 4096;
        caps.npotRT = 1;
        RecordingDeviceFixture::SetUp();
        RenderTexture::SetEnabled(true);
        CreateTempRenderTexturePool();
        camera = &MakeCamera();
        GetRenderManager().SetCurrentCamera(camera);
        material = materials.Make("grabs", kGrabShader);
        device.TakeCalls();
    }
    void TearDown() override
    {
        ReleaseGrabPassTextures();
        GetRenderManager().SetCurrentCamera(nullptr);
        GetTempRenderTexturePool()->DestroyAll();
        DeleteTempRenderTexturePool();
        RecordingDeviceFixture::TearDown();
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Applies the pass the way scripts and the render loops do; answers the channels.
    const ChannelAssigns* Apply(int pass)
    {
        return SetPassWithShader(*material, pass, *material->GetRuntimeShader(), GetDefaultPassContext(), 0);
    }

    std::vector<std::string> Grabs() const { return device.CallsOf({"GrabIntoRenderTexture"}); }

    // The texture the global sheet binds under the name.
    static Texture* Bound(const char* name)
    {
        const Tintral::PropertySheet* global = GetDefaultPassContext().properties;
        const Tintral::TexEnv* env = global != nullptr ? global->GetTexEnv(Tintral::FastPropertyName(name)) : nullptr;
        return env != nullptr ? env->GetTexture() : nullptr;
    }

    static size_t InUse() { return GetTempRenderTexturePool()->GetInUseCount(); }

    Camera* camera = nullptr;
    Kavri::Material* material = nullptr;
    RenderingTests::TestMaterials materials;

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(GrabPasses, ANamedGrabCopiesTheScreenOnceAndServesEveryPassOfItsName)
{
    EXPECT_EQ(nullptr, Apply(0)); // a grab draws nothing itself
    Texture* first = Bound("_Behind");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, Apply(1));
    EXPECT_EQ(first, Bound("_Behind"));
    EXPECT_EQ(1u, Grabs().size());
    EXPECT_EQ(1u, InUse());
    EXPECT_STREQ("GrabPass Temp", first->GetName());
    EXPECT_EQ(1, first->GetFilterMode()); // bilinear
}

TEST_F(GrabPasses, TheUnnamedGrabCopiesEveryTimeAndGivesItsPreviousTextureBackFirst)
{
    Apply(2);
    Apply(3);
    Apply(2);
    EXPECT_EQ(3u, Grabs().size());
    EXPECT_EQ(1u, InUse());
    ASSERT_NE(nullptr, Bound("_GrabTexture"));
    EXPECT_EQ(1u, GetGrabPassTextureCount());
}

TEST_F(GrabPasses, ReleasingGivesEveryGrabBackAndTheNextNamedGrabCopiesAgain)
{
    Apply(0);
    Apply(2);
    EXPECT_EQ(2u, InUse());
    ReleaseGrabPassTextures();
    EXPECT_EQ(0u, InUse());
    EXPECT_EQ(0u, GetGrabPassTextureCount());
    Apply(1);
    EXPECT_EQ(3u, Grabs().size());
}

TEST_F(GrabPasses, ATextureDestroyedMeanwhileIsNeitherReusedNorTouched)
{
    Apply(0);
    Texture* first = Bound("_Behind");
    ASSERT_NE(nullptr, first);
    GetTempRenderTexturePool()->DestroyAll(); // a scene unload destroys what the pool holds
    ReleaseGrabPassTextures();
    Apply(0);
    EXPECT_EQ(2u, Grabs().size());
}

TEST_F(GrabPasses, WithoutACurrentCameraNothingIsGrabbedAndTheNameKeepsItsTexture)
{
    Apply(2);
    Texture* before = Bound("_GrabTexture");
    GetRenderManager().SetCurrentCamera(nullptr);
    Apply(2);
    Apply(0);
    EXPECT_EQ(1u, Grabs().size());
    EXPECT_EQ(before, Bound("_GrabTexture"));
    EXPECT_EQ(1u, InUse()); // the unnamed grab's texture stays until the release
}

// The copy is the camera's render rectangle of the 100 x 100 window, into a texture of the
// camera's pixel size.
TEST_F(GrabPasses, TheGrabCopiesTheCameraRectangleIntoATextureOfItsSize)
{
    struct Case
    {
        Rectf normalized;
        const char* rectangle; // x y width height of the copy
        int width, height;     // of the texture
    };
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), "0 0 100 100", 100, 100},
        {Rectf(0.5f, 0, 0.5f, 1), "50 0 50 100", 50, 100},
        {Rectf(0.25f, 0.5f, 0.5f, 0.25f), "25 50 50 25", 50, 25},
    };
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.normalized);
        Apply(2);
        const std::vector<std::string> grabs = device.CallsOf({"GrabIntoRenderTexture"});
        ASSERT_FALSE(grabs.empty());
        const std::string& line = grabs.back();
        EXPECT_EQ(std::string(c.rectangle), line.substr(line.size() - std::string(c.rectangle).size())) << line;
        const RenderTexture* texture = dynamic_cast<RenderTexture*>(Bound("_GrabTexture"));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.width, texture->GetWidth());
        EXPECT_EQ(c.height, texture->GetHeight());
        device.TakeCalls();
    }
}

// A camera that renders in high dynamic range grabs into the pool's default HDR format.
TEST_F(GrabPasses, AnHDRCameraGrabsIntoTheDefaultHDRFormat)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* plain = pool.GetTempBuffer(100, 100, 2, kRTFormatDefault, 0, kTempBufferReadWriteDefault, 1);
    RenderTexture* hdr = pool.GetTempBuffer(100, 100, 2, kRTFormatDefaultHdr, 0, kTempBufferReadWriteDefault, 1);
    ASSERT_TRUE(plain != nullptr && hdr != nullptr);
    const int plainFormat = plain->GetColorFormat(), hdrFormat = hdr->GetColorFormat();
    pool.ReleaseTempBuffer(plain);
    pool.ReleaseTempBuffer(hdr);
    ASSERT_NE(plainFormat, hdrFormat);
    for (const bool usingHDR : {false, true})
    {
        camera->SetUsingHDR(usingHDR);
        Apply(2);
        const RenderTexture* texture = dynamic_cast<RenderTexture*>(Bound("_GrabTexture"));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(usingHDR ? hdrFormat : plainFormat, texture->GetColorFormat()) << "HDR " << usingHDR;
    }
}

// Material::SetPass (the shader layer's own path) grabs through the same rule.
TEST_F(GrabPasses, TheMaterialsOwnPassSetUpGrabsToo)
{
    EXPECT_EQ(nullptr, material->SetPass(0, GetDefaultPassContext(), 0));
    EXPECT_EQ(nullptr, material->SetPass(1, GetDefaultPassContext(), 0));
    EXPECT_EQ(1u, Grabs().size());
    EXPECT_NE(nullptr, Bound("_Behind"));
}

// Whether a shader of the text can run on the device now.
bool ShaderTextIsSupported(const char* text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->Reset();
    const bool supported = shader->SetSourceText(text);
    DestroySingleObject(shader);
    return supported;
}

// A device whose render textures must be powers of two, or with them switched off, cannot run
// a grab pass: the shader falls back to the error shader.
TEST_F(GrabPasses, GrabPassesNeedRenderTexturesOfAnySize)
{
    GetGraphicsCaps().npotRT = 0;
    EXPECT_FALSE(ShaderTextIsSupported(kGrabShader));
    GetGraphicsCaps().npotRT = 1;
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(ShaderTextIsSupported(kGrabShader));
    RenderTexture::SetEnabled(true);
    EXPECT_TRUE(ShaderTextIsSupported(kGrabShader));
}
} // namespace
