#include <gtest/gtest.h>

#include <memory>
#include "Runtime/ProceduralMaterials/Tests/TintMaterial.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterialsClasses.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/StandInClasses/StandInClasses.h"

namespace
{
void EnsureClassesAndSystem()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterProceduralMaterialsClasses();
        RegisterTextureClasses();
        RegisterShaderClasses();
        FillEmptyClassRowsWithStandIns();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
        Kavri::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Kavri::GameObject::InitializeMessageHandlers();
        Object::CallPostInitializeClass();
    }
    ASSERT_NE(GetSubstanceSystem(), nullptr);
}

// A readable material of one RAW texture generated at load.
class ProceduralGeneration : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndSystem();
        tint = std::make_unique<ProceduralTests::TintMaterial>();
        archive = tint->archive;
        texture = tint->texture;
        material = tint->material;
    }
    void TearDown() override { tint.reset(); }

    void Generate()
    {
        GetSubstanceSystem()->WaitForAll();
        GetSubstanceSystem()->WaitForMaterial(material);
        GetSubstanceSystem()->Update(false);
    }

    ColorRGBA32 FirstPixel()
    {
        int width = std::max(1, texture->GetDataWidth()), height = std::max(1, texture->GetDataHeight());
        std::vector<ColorRGBA32> pixels(size_t(width * height));
        EXPECT_TRUE(texture->GetPixels32(0, 0, width, height, pixels.data()));
        EXPECT_FALSE(texture->GetPixels32(0, 0, width - 1, height, pixels.data()));
        return pixels[0];
    }

    std::unique_ptr<ProceduralTests::TintMaterial> tint;
    SubstanceArchive* archive = nullptr;
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* material = nullptr;
};

TEST_F(ProceduralGeneration, GeneratesAtLoadAndAgainAfterAnInputChange)
{
    EXPECT_EQ(texture->GetUploadState(), kProceduralPlaceholderUploaded);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Generate();
    ASSERT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    ColorRGBA32 red = FirstPixel();
    EXPECT_EQ((std::array<int, 4>{red.r, red.g, red.b, red.a}), (std::array<int, 4>{255, 0, 0, 255}));

    // A value outside the declared range is clamped when the generation applies it.
    float green[4] = {0, 2, 0, 1};
    material->SetProceduralVector("tint", green);
    material->RebuildTextures();
    Generate();
    // The alpha channel is the output's red (a grey alpha source), so it follows the red too.
    ColorRGBA32 now = FirstPixel();
    EXPECT_EQ((std::array<int, 4>{now.r, now.g, now.b, now.a}), (std::array<int, 4>{0, 255, 0, 0}));
    float stored[4];
    material->GetProceduralVector("tint", stored);
    EXPECT_EQ(stored[1], 1.0f);
}

TEST_F(ProceduralGeneration, DropsAnEditThatNoRebuildTook)
{
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Generate();
    float blue[4] = {0, 0, 1, 1};
    material->SetProceduralVector("tint", blue);
    GetSubstanceSystem()->Update(false);
    material->RebuildTextures();
    Generate();
    float stored[4];
    material->GetProceduralVector("tint", stored);
    EXPECT_EQ(stored[2], 0.0f);
    EXPECT_EQ(FirstPixel().r, 255);
}

TEST_F(ProceduralGeneration, AMaterialWithoutItsPackageIsUnusable)
{
    material->SetStoredReferences(nullptr, {texture}, kSubstanceGenerate);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(material->GetFlags() & kSubstanceUnusable, 0u);
    EXPECT_FALSE(GetSubstanceSystem()->IsMaterialBusy(material));
    // A material that bakes and discards keeps working without one.
    ProceduralMaterial* baked = ProceduralTests::MakeObject<ProceduralMaterial>();
    baked->SetStoredReferences(nullptr, {texture}, kSubstanceBakeAndDiscard);
    baked->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(baked->GetFlags() & kSubstanceUnusable, 0u);
    DestroySingleObject(baked);
}

TEST_F(ProceduralGeneration, ScriptGettersAndSettersOfInputs)
{
    SubstanceInput choice = ProceduralTests::MakeInput("choice", 4, 9, 3, {5, 0, 0, 0});
    choice.type = kPropertyEnumeration;
    choice.enumValues = {{2, "two"}, {5, "five"}};
    material->Inputs().push_back(choice);
    EXPECT_TRUE(material->HasProceduralProperty("tint"));
    EXPECT_FALSE(material->HasProceduralProperty("Tint"));
    EXPECT_EQ(material->GetProceduralEnum("choice"), 1);
    EXPECT_EQ(material->GetProceduralEnum("missing"), -1);
    EXPECT_EQ(material->GetProceduralFloat("missing"), 0.0f);
    EXPECT_FALSE(material->GetProceduralBoolean("missing"));
    // Not linked yet: a change is applied at once.
    material->SetProceduralEnum("choice", 0);
    EXPECT_EQ(material->GetProceduralEnum("choice"), 0);
    material->SetProceduralEnum("choice", 2);
    EXPECT_EQ(material->GetProceduralEnum("choice"), 0);
    material->SetCacheSize(0);
    EXPECT_EQ(material->GetBudgetLevel(), 1);
    material->CacheProceduralProperty("tint", true);
    EXPECT_TRUE(material->IsProceduralPropertyCached("tint"));
}
} // namespace
