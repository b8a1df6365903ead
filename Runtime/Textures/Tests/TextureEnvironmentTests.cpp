// Textures seen through material texture properties: a property sheet binds real textures
// through the hooks the texture classes fill, stays in their user lists, and receives their UV
// scale; a texture of another dimension is reported with both dimension names.
#include <gtest/gtest.h>
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using TextureTests::ScopedTexture;
using TextureTests::TextureTest;

class TextureEnvironmentSheets : public TextureTest
{
};

TEST_F(TextureEnvironmentSheets, SheetsLinkToTheTexturesTheyShow)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0));
    const Tintral::FastPropertyName name("_EnvironmentMainTex");
    {
        // The sheet lives in an inner scope so that it is destroyed while the texture still
        // exists, which lets the last check read the user count afterwards.
        Tintral::PropertySheet sheet;
        sheet.SetTexture(name, texture.Get());
        EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
        EXPECT_EQ(sheet.GetTexEnv(name)->GetAssignedTextureID(), texture->GetTextureID());
        EXPECT_EQ(sheet.GetTexEnv(name)->GetDimension(), kTexDim2D);
        // Binding also fills a companion vector, the property name with _TexelSize added: texel
        // width and height first, then the texture's width and height.
        EXPECT_EQ(*sheet.GetVector(Tintral::FastPropertyName("_EnvironmentMainTex_TexelSize")),
                  Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                           float(texture->GetGLHeight())));

        // The scale changes after binding and SetTexture is not called again, so the sheet can
        // only learn it through the link. The _ST vector holds the scale in x and y and the
        // offset, here 0, in z and w.
        texture->SetUVScale(0.5f, 0.25f);
        EXPECT_EQ(*sheet.GetVector(Tintral::FastPropertyName("_EnvironmentMainTex_ST")),
                  Vector4f(0.5f, 0.25f, 0.0f, 0.0f));
    }
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0) << "a destroyed sheet leaves the user list";
}

TEST_F(TextureEnvironmentSheets, ACubemapOnAFlatPropertyIsReportedAndBound)
{
    ScopedTexture<Cubemap> cube;
    const Tintral::FastPropertyName name("_EnvironmentFlat");
    Tintral::PropertySheet sheet;
    // Declares the property as 2D with no texture, so the cubemap bound next meets a dimension
    // other than its own.
    sheet.AddTexEnv(name, Tintral::TexEnv(nullptr, kTexDim2D));
    sheet.SetTexture(name, cube.Get());
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property '_EnvironmentFlat': Dimensions "
                             "must match"));
    // The mismatch is only logged: the binding goes through and the property takes over the cube
    // dimension.
    EXPECT_EQ(sheet.GetTexEnv(name)->GetDimension(), kTexDimCube);
    EXPECT_EQ(cube->GetTexEnvUserCount(), 1);
}
}
