/*
 * Drives a small tinted material through loading, editing, rebuilding, instancing and texture
 * reloads, judging each step by the texture's upload state and its first pixel. Waking the
 * material queues its first generation, and the fixture's Generate then carries the work through
 * to the upload. Later changes follow a fixed order: set the input, request a rebuild, generate.
 * Each test builds its own material, while the generator system is one shared object that teardown
 * leaves running.
 */
#include <gtest/gtest.h>

#include <memory>
#include "Runtime/ProceduralMaterials/Tests/TintMaterial.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Serialization/Preload/LoadBatchHooks.h"
#include "Runtime/Textures/Texture.h"

namespace
{
using ProceduralTests::Channels;
using ProceduralTests::EnsureClassesAndSystem;
using ProceduralTests::FirstPixelOf;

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

    // Null stands for the fixture's own material, because a default argument cannot name a
    // non-static member.
    void Generate(ProceduralMaterial* which = nullptr)
    {
        ProceduralTests::GenerateNow(which != nullptr ? which : material);
    }

    ColorRGBA32 FirstPixel() { return FirstPixelOf(texture); }

    // Owns the objects; the three raw pointers below are shortcuts into it and dangle once
    // teardown resets it.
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
    // Reading the input back shows that the clamp changes the stored value too, not just the
    // picture: 2 went in and 1 comes out.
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
    // The edit is still only pending here, and an update with no rebuild request before it
    // discards pending edits. The later rebuild therefore runs with the old tint: blue stays 0 and
    // the pixel's red stays 255, where the lost edit would have given 1 and 0.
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
    // The null archive replaces the good one set up by the fixture. The material must be flagged
    // and also not count as busy, or code waiting for it could wait for work that cannot be done.
    material->SetStoredReferences(nullptr, {texture}, kSubstanceGenerate);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(material->GetFlags() & kSubstanceUnusable, 0u);
    EXPECT_FALSE(GetSubstanceSystem()->IsMaterialBusy(material));
    // A material that bakes and discards keeps working without one.
    ProceduralMaterial* baked = ProceduralTests::MakeObject<ProceduralMaterial>();
    baked->SetStoredReferences(nullptr, {texture}, kSubstanceBakeAndDiscard);
    baked->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(baked->GetFlags() & kSubstanceUnusable, 0u);
    // The fixture knows nothing of this extra material, so the test destroys it. It merely refers
    // to the fixture's texture.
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
    // Enumerations are read and set by position in the value list, not by the stored number: the
    // stored 5 is the second entry, so the answer is 1. An unknown name gives -1, since 0 is a
    // valid position.
    EXPECT_EQ(material->GetProceduralEnum("choice"), 1);
    EXPECT_EQ(material->GetProceduralEnum("missing"), -1);
    EXPECT_EQ(material->GetProceduralFloat("missing"), 0.0f);
    EXPECT_FALSE(material->GetProceduralBoolean("missing"));
    // Not linked yet: a change is applied at once.
    material->SetProceduralEnum("choice", 0);
    EXPECT_EQ(material->GetProceduralEnum("choice"), 0);
    // Position 2 lies past the two entries, so the call is ignored and the earlier choice stays.
    material->SetProceduralEnum("choice", 2);
    EXPECT_EQ(material->GetProceduralEnum("choice"), 0);
    material->SetCacheSize(0);
    EXPECT_EQ(material->GetBudgetLevel(), 1);
    material->CacheProceduralProperty("tint", true);
    EXPECT_TRUE(material->IsProceduralPropertyCached("tint"));
}

TEST_F(ProceduralGeneration, AnAsynchronousLoadIsDoneOnlyOnceItsMaterialsAreGenerated)
{
    // Queued but not yet woken for: the generator thread runs only once an update wakes it.
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(IsLoadBatchDone());
    // A new load's batch is not held up by the materials of earlier ones.
    BeginLoadBatch();
    // The fixture's material is still waiting at this point, so a done answer proves that only the
    // current batch is counted.
    EXPECT_TRUE(IsLoadBatchDone());
    ProceduralTests::TintMaterial loaded;
    loaded.material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(IsLoadBatchDone());
    // The limit of 20000 one-millisecond sleeps makes a stuck generation fail the test after at
    // least 20 seconds instead of hanging it. The update inside the loop is essential, as it wakes
    // the generator thread and uploads finished jobs; sleeping alone would never end the batch.
    for (int step = 0; step < 20000 && !IsLoadBatchDone(); ++step)
    {
        UpdateLoadBatchWhileNotDone(false);
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(IsLoadBatchDone());
    EXPECT_EQ(loaded.texture->GetUploadState(), kProceduralGeneratedUploaded) << "uploaded before the load is done";
}

TEST_F(ProceduralGeneration, AnInstanceGetsTexturesOfItsOwnOnItsFirstRebuild)
{
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Generate();
    // Set on the source so that the flag check below can show the instance does not inherit it:
    // three flags are masked and only two may remain.
    material->Flags() |= kSubstanceFixedSizeAndSeed;
    material->SetHash(Hash128(7, 8));
    Kavri::Material* made = Kavri::Material::GetInstantiatedMaterial(material, archive, true);
    // Guards the downcast that follows, as instantiation returns the base material type.
    ASSERT_EQ(made->GetClassID(), ClassID(ProceduralMaterial));
    auto* instance = static_cast<ProceduralMaterial*>(made);
    EXPECT_EQ(instance->GetFlags() & (kSubstanceSharesSourceTextures | kSubstanceInstance | kSubstanceFixedSizeAndSeed),
              uint32_t(kSubstanceSharesSourceTextures | kSubstanceInstance));
    EXPECT_EQ(instance->GeneratedTextures(), std::vector<ProceduralTexture*>{texture}) << "shared until rebuilt";
    EXPECT_EQ(instance->GetHash(), material->GetHash()) << "the source's cache folder";

    float green[4] = {0, 1, 0, 1};
    instance->SetProceduralVector("tint", green);
    // The first rebuild is where sharing ends: the instance receives a clone that names it as its
    // material, and generation writes there. Without the clone, the green result would overwrite
    // the source's red texture.
    instance->RebuildTextures();
    Generate(instance);
    ASSERT_EQ(instance->GeneratedTextures().size(), 1u);
    ProceduralTexture* clone = instance->GeneratedTextures()[0];
    ASSERT_NE(clone, texture);
    EXPECT_EQ(clone->GetSubstanceMaterial(), instance);
    EXPECT_EQ(clone->GetUploadState(), kProceduralGeneratedUploaded);
    EXPECT_EQ(Channels(FirstPixelOf(clone)), (std::array<int, 4>{0, 255, 0, 0}));
    EXPECT_EQ(Channels(FirstPixel()), (std::array<int, 4>{255, 0, 0, 255})) << "the source keeps its texture";
    // Neither object belongs to the fixture, and the clone is destroyed separately from the
    // instance that used it.
    DestroySingleObject(instance);
    DestroySingleObject(clone);
}

TEST_F(ProceduralGeneration, TextureReloadsUnloadAndRegenerateProceduralTextures)
{
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Generate();
    ASSERT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded);
    // The first call only unloads, dropping the texture's size to 0 along with its upload state.
    // The second only reloads, and since no Generate follows it, the texture must already be
    // generated and uploaded when that call returns.
    Texture::ReloadAll(true, false);
    EXPECT_EQ(texture->GetUploadState(), kProceduralNothingUploaded);
    EXPECT_EQ(texture->GetDataWidth(), 0);
    Texture::ReloadAll(false, true);
    EXPECT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded);
    EXPECT_EQ(Channels(FirstPixel()), (std::array<int, 4>{255, 0, 0, 255}));
}
} // namespace
