#include <gtest/gtest.h>

#include "External/ProceduralKit/ProceduralPackage.h"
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

// A package of one 4 x 4 output (UID 100) showing the colour input "tint" (UID 3, clamped to
// [0, 1]), with the seed and size inputs.
std::vector<uint8_t> TintPackage()
{
    using namespace ProceduralKit;
    Package package;
    InputDecl size{1, kInputInt2, false, "$outputsize", {2, 2, 0, 0}};
    InputDecl seed{2, kInputInt1, false, "$randomseed", {}};
    InputDecl tint{3, kInputFloat4, false, "tint", {1, 0, 0, 1}, 0, 1};
    package.inputs = {size, seed, tint};
    Node node;
    node.kind = NodeKind::Constant;
    for (uint8_t i = 0; i < 4; ++i)
        node.bindings.push_back({i, i, 3});
    package.nodes = {node};
    package.outputs = {{100, 0, "albedo"}};
    return WritePackage(package);
}

SubstanceInput MakeInput(const char* name, int internalType, uint32_t uid, uint32_t index, std::array<float, 4> value)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIdentifier = uid;
    input.internalIndex = index;
    for (size_t i = 0; i < 4; ++i)
        input.value.scalar[i] = value[i];
    input.alteredTexturesUID = {100};
    return input;
}

template<class T> T* Make(int classID)
{
    auto* object = static_cast<T*>(Object::Produce(classID));
    object->Reset();
    return object;
}

// A readable material of one RAW texture generated at load.
class ProceduralGeneration : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndSystem();
        archive = Make<SubstanceArchive>(ClassID(SubstanceArchive));
        archive->SetPackageData(TintPackage());
        texture = Make<ProceduralTexture>(ClassID(ProceduralTexture));
        texture->SetName("albedo");
        texture->SetSubstanceTextureUID(uint64_t(100) << 32);
        texture->SetFormat(kProceduralRawAlpha);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        material = Make<ProceduralMaterial>(ClassID(ProceduralMaterial));
        material->Inputs() = {MakeInput("$outputsize", 8, 1, 0, {2, 2, 0, 0}), MakeInput("$randomseed", 4, 2, 1, {}),
                              MakeInput("tint", 3, 3, 2, {1, 0, 0, 1})};
        material->Inputs()[2].flags |= kInputClamped;
        material->Inputs()[2].maximum = 1;
        material->Inputs()[2].minimum = 0;
        material->SetReadable(true);
        material->SetStoredReferences(archive, {texture}, kSubstanceGenerate);
    }
    void TearDown() override
    {
        DestroySingleObject(material);
        DestroySingleObject(texture);
        DestroySingleObject(archive);
    }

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
    ProceduralMaterial* baked = Make<ProceduralMaterial>(ClassID(ProceduralMaterial));
    baked->SetStoredReferences(nullptr, {texture}, kSubstanceBakeAndDiscard);
    baked->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(baked->GetFlags() & kSubstanceUnusable, 0u);
    DestroySingleObject(baked);
}

TEST_F(ProceduralGeneration, ScriptGettersAndSettersOfInputs)
{
    SubstanceInput choice = MakeInput("choice", 4, 9, 3, {5, 0, 0, 0});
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
