// The texture base: settings sent to the device (anisotropy policy included), consistency
// repair, texture environments, the ID map, the retain count and the class-wide reloads.
#include <gtest/gtest.h>
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"

using namespace TextureTests;

namespace
{
// A texture environment that records what its texture pushes.
struct RecordingEnvironment : TextureEnvironmentLink
{
    void SetMipBias(float bias) override { mipBias = bias; }
    void SetUVScale(float x, float y) override { uvScaleX = x, uvScaleY = y; }
    // The zero defaults let a test tell an environment that was never pushed to from one that was.
    float mipBias = 0.0f;
    float uvScaleX = 0.0f;
    float uvScaleY = 0.0f;
};

using TextureBase = TextureTest;
} // namespace

TEST_F(TextureBase, TheDeviceIsSentAnisotropyByFilterLevelTheClassWideModeAndTheMipChain)
{
    // Without mip maps a texture is filtered at its base level alone: anisotropy 1 whatever the
    // mode (forced anisotropy there cost a software rasterizer some forty times the frame).
    struct Case
    {
        bool mipMaps;
        int mode;
        int filter;
        int aniso;
        int sent;
    };
    // Mode 0 sends 1, mode 1 sends the texture's own level, and mode 2 raises it to at least 9, so
    // 4 becomes 9 while 12 stays 12. A level of 20 is cut to 16. Filter mode 0, or a level of 0 or
    // 1, sends 1, and for filter mode 0 and level 0 that holds in mode 2 as well.
    const Case cases[] = {
        {true, 1, 1, 4, 4},  {true, 2, 1, 4, 9},  {true, 0, 1, 4, 1},   {true, 1, 1, 0, 1},   {true, 2, 1, 0, 1},
        {true, 1, 0, 8, 1},  {true, 2, 0, 8, 1},  {true, 1, 2, 20, 16}, {true, 2, 2, 12, 12}, {true, 1, 1, 1, 1},
        {false, 2, 1, 4, 1}, {false, 2, 1, 1, 1}, {false, 1, 2, 12, 1}, {false, 2, 2, 12, 1},
    };
    ScopedTexture<Texture2D> withMips, withoutMips;
    ASSERT_TRUE(withMips->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMap));
    ASSERT_TRUE(withoutMips->InitTexture(4, 4, kTexFormatRGBA32, 0));
    for (const Case& c : cases)
    {
        Texture2D& texture = c.mipMaps ? *withMips : *withoutMips;
        Texture::SetAnisoLimit(c.mode);
        texture.GetSettings().m_FilterMode = c.filter;
        texture.GetSettings().m_Aniso = c.aniso;
        // Cleared after the mode is set, since a change of mode sends the settings of existing
        // textures again. What remains is the one send made by ApplySettings, which is needed
        // because writing through GetSettings sends nothing.
        device.params.clear();
        texture.ApplySettings();
        ASSERT_EQ(1u, device.params.size());
        EXPECT_EQ(c.sent, device.params[0].aniso)
            << "mip maps " << c.mipMaps << " mode " << c.mode << " filter " << c.filter << " aniso " << c.aniso;
        EXPECT_EQ(c.mipMaps, device.params[0].hasMipMap);
        EXPECT_EQ(texture.GetTextureID(), device.params[0].texture);
    }
}

TEST_F(TextureBase, AnisotropyLimitsReapplyEveryTextureOnlyWhenTheyChange)
{
    ScopedTexture<Texture2D> texture;
    // A limit of -1 asks for the default. These two calls are no-ops only because the test starts
    // from the default limits and mode 1.
    Texture::SetGlobalAnisoLimits(-1, -1);
    Texture::SetAnisoLimit(1);
    EXPECT_TRUE(device.params.empty()) << "the defaults and the current mode change nothing";

    Texture::SetGlobalAnisoLimits(3, 6);
    EXPECT_FALSE(device.params.empty());
    int minimum = 0;
    int maximum = 0;
    GetUserAnisoLimits(minimum, maximum);
    // With mode 1 current the minimum reads back as 1 although 3 was passed, while the maximum of
    // 6 is taken as given.
    EXPECT_EQ(1, minimum);
    EXPECT_EQ(6, maximum);

    // Both values are outside 1 to 16. Each is reported in the log and stored unclamped, so a
    // reader of these limits cannot count on that range.
    SetUserAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    GetUserAnisoLimits(minimum, maximum);
    EXPECT_EQ(0, minimum) << "kept all the same";
    EXPECT_EQ(17, maximum);
}

TEST_F(TextureBase, SettersApplyOnlyChangedValues)
{
    ScopedTexture<Texture2D> texture;
    RecordingEnvironment environment;
    texture->AddTexEnvUser(&environment);
    texture->SetFilterMode(1); // the current value
    texture->SetWrapMode(0);
    texture->SetAnisoLevel(1);
    texture->SetMipMapBias(0.0f);
    EXPECT_TRUE(device.params.empty());
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->SetMipMapBias(-1.5f);
    // Filter, wrap and bias each cause one send. A send carries the settings as a whole, so the
    // last one also shows the filter and wrap modes set by the two calls before it.
    ASSERT_EQ(3u, device.params.size());
    EXPECT_EQ(0, device.params[2].filter);
    EXPECT_EQ(1, device.params[2].wrap);
    EXPECT_EQ(-1.5f, environment.mipBias) << "the mip bias travels through the environments";
    // The environment is declared after the texture and so is destroyed first. Unlinking it here
    // keeps the texture from holding a pointer to a dead environment. The index is the one
    // AddTexEnvUser stored in the link.
    texture->RemoveTexEnvUser(&environment, environment.m_LinkIndex);
}

TEST_F(TextureBase, ConsistencyClampsFilterAndWrapModes)
{
    struct Case
    {
        int filter, wrap, expectedFilter, expectedWrap;
    };
    // Filter modes are held to 0 to 2 and wrap modes to 0 to 1, each value going to the nearer
    // end: 5 becomes 2 and -3 becomes 0. The last row is already in range and must come through
    // unchanged.
    const Case cases[] = {{5, -3, 2, 0}, {-1, 7, 0, 1}, {1, 1, 1, 1}};
    ScopedTexture<Texture2D> texture;
    for (const Case& c : cases)
    {
        texture->GetSettings().m_FilterMode = c.filter;
        texture->GetSettings().m_WrapMode = c.wrap;
        texture->CheckConsistency();
        EXPECT_EQ(c.expectedFilter, texture->GetFilterMode()) << c.filter;
        EXPECT_EQ(c.expectedWrap, texture->GetWrapMode()) << c.wrap;
    }
}

TEST_F(TextureBase, RemovingAnEnvironmentMovesTheLastIntoItsPlace)
{
    ScopedTexture<Texture2D> texture;
    RecordingEnvironment environments[3];
    for (RecordingEnvironment& environment : environments)
        texture->AddTexEnvUser(&environment);
    EXPECT_EQ(2, environments[2].m_LinkIndex);
    // Removal fills the gap with the last user instead of shifting the rest, so environment 2 goes
    // from index 2 to 0 and environment 1 stays at 1. An index copied before a removal may be
    // stale, so it has to be read from the link when it is used.
    texture->RemoveTexEnvUser(&environments[0], environments[0].m_LinkIndex);
    EXPECT_EQ(nullptr, environments[0].m_LinkedTexture);
    EXPECT_EQ(0, environments[2].m_LinkIndex);
    EXPECT_EQ(texture.Get(), environments[2].m_LinkedTexture);
    EXPECT_EQ(2, texture->GetTexEnvUserCount());

    texture->SetUVScale(0.5f, 2.0f);
    EXPECT_EQ(0.5f, environments[1].uvScaleX);
    EXPECT_EQ(2.0f, environments[2].uvScaleY);
    EXPECT_EQ(0.0f, environments[0].uvScaleX) << "no longer a user";

    texture->ClearTexEnvUsers();
    EXPECT_EQ(nullptr, environments[1].m_LinkedTexture);
    EXPECT_EQ(0, texture->GetTexEnvUserCount());
}

TEST_F(TextureBase, TheMapFindsUploadedTexturesUntilTheirCleanupAndTheLastReleaseDestroys)
{
    // Produced without a ScopedTexture because the last Release below destroys the object, and a
    // scoped owner would then destroy it a second time.
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    const TextureID id = texture->GetTextureID();
    EXPECT_NE(0u, id);
    EXPECT_EQ(nullptr, Texture::FindTextureByID(id)) << "entered by the upload";
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    texture->UploadTexture(false);
    EXPECT_EQ(texture, Texture::FindTextureByID(id));
    // Saved while the texture is alive: after the final Release the pointer dangles, and only the
    // two IDs can be used to ask what became of it.
    const int instanceID = texture->GetInstanceID();
    // Producing the object does not count as a reference. Two retains are undone by two releases,
    // and the second of them destroys it.
    texture->Retain();
    texture->Retain();
    texture->Release();
    EXPECT_EQ(texture, Object::IDToPointer(instanceID));
    texture->Release();
    EXPECT_EQ(nullptr, Object::IDToPointer(instanceID));
    EXPECT_EQ(nullptr, Texture::FindTextureByID(id));
}

TEST_F(TextureBase, TheMasterLimitReloadsTexturesOnlyWhenAskedTo)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, kTextureInitMipMap));
    texture->UploadTexture(false);
    // Drops the record of the first upload, so that what follows counts reloads alone.
    device.uploads.clear();
    Texture::SetMasterTextureLimit(1, false);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());
    Texture::SetMasterTextureLimit(2, true);
    ASSERT_EQ(1u, device.uploads.size());
    // A limit of 2 skips the two largest levels, 64 and 32, leaving 16 as the base.
    EXPECT_EQ(16, device.uploads[0].width);
    EXPECT_EQ(3u | 16u, device.uploads[0].flags) << "a reload recreates the device texture";

    device.uploads.clear();
    // Uploads again even though the limit is unchanged. The count of one relies on this being the
    // only uploaded texture alive.
    Texture::ReloadAll();
    EXPECT_EQ(1u, device.uploads.size());
}

TEST_F(TextureBase, WithoutADeviceTexturesGetIDsAndKeepTheirPixelsButCallNoDevice)
{
    // The inner scope ends before the final checks, so the textures are also destroyed without a
    // device and their cleanup is covered by the two empty records.
    SetGfxDevice(nullptr);
    {
        ScopedTexture<Texture2D> texture;
        ScopedTexture<Texture2D> other;
        EXPECT_NE(texture->GetTextureID(), other->GetTextureID());
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMap));
        // Marking the texture unreadable would let Apply drop the pixels once they are on the
        // device. Here they must survive, as they are the only copy.
        texture->SetIsReadable(false);
        texture->Apply(true, false);
        texture->SetFilterMode(0);
        EXPECT_NE(nullptr, texture->GetSharedTextureData()) << "nothing was uploaded, so nothing is dropped";
        EXPECT_FALSE(texture->IsUploaded());
        ScopedTexture<Cubemap> cubemap;
        ASSERT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGBA32, 0));
        cubemap->Apply(false, false);
        ScopedTexture<Texture3D> volume;
        ASSERT_TRUE(volume->InitTexture(2, 2, 2, kTexFormatAlpha8, false));
        volume->Apply(false);
        EXPECT_FALSE(volume->IsUploaded());
        ScopedTexture<SparseTexture> sparse;
        // Unlike the other kinds, a sparse texture cannot even be initialised without a device:
        // the call returns false and logs the reason.
        EXPECT_FALSE(sparse->InitTexture(256, 256, kTexFormatRGBA32, 1, true));
        EXPECT_TRUE(log.Contains("Sparse textures are not supported"));
    }
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(device.params.empty());
}
